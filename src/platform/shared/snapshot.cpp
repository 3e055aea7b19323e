/*
 * Renders the screen as text and as an indexed picture, and writes both as a snapshot's two files.
 * SnapshotText and DrawPicture each branch on the video mode and read the screen without changing
 * it. WriteSnapshot hands each result to WriteInPlace, which fills a temporary file and renames it
 * over the target. The text file comes first, and a failure there means that no picture is tried.
 */
#include "platform/shared/snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include "platform/machine/code_page.h"
#include "platform/machine/font.h"

namespace ragy {

std::string SnapshotText(const Video& video) {
  std::string out;
  if (video.mode == Video::Mode::kText) {
    const TextScreen& t = video.text;
    out += "mode text\n";
    out += "cursor " + std::to_string(t.CursorRow()) + " " + std::to_string(t.CursorColumn()) + "\n";
    out += "screen\n";
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int col = 1; col <= TextScreen::kColumns; ++col)
        out += EncodeUtf8(CodePageToUnicode(t.At(row, col)));
      out += '\n';
    }
    return out;
  }
  const GraphicsScreen& g = video.graphics;
  out += "mode graphics\n";
  out += "foreground " + std::to_string(g.Foreground()) + "\n";
  out += "background " + std::to_string(g.Background()) + "\n";
  out += "cursor " + std::to_string(g.CursorRow()) + " " + std::to_string(g.CursorColumn()) + "\n";
  if (const auto& clip = g.Clip()) {
    out += "clip " + std::to_string(clip->x1) + " " + std::to_string(clip->y1) + " " +
           std::to_string(clip->x2) + " " + std::to_string(clip->y2) + "\n";
  } else {
    out += "clip none\n";
  }
  out += "pixels\n";
  // Each row takes one digit per pixel and a line feed, so the loops below do not make the string
  // grow again.
  out.reserve(out.size() + GraphicsScreen::kHeight * (GraphicsScreen::kWidth + 1));
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    // The pixel's value is the index into the sixteen digits, so it must lie in 0 to 15.
    for (int x = 0; x < GraphicsScreen::kWidth; ++x) out += "0123456789abcdef"[g.At(x, y)];
    out += '\n';
  }
  return out;
}

IndexedPicture PictureOf(const Video& video, Palette palette) {
  IndexedPicture pic;
  DrawPicture(video, pic, palette);
  return pic;
}

void DrawPicture(const Video& video, IndexedPicture& pic, Palette palette) {
  if (video.mode == Video::Mode::kText) {
    pic.width = TextScreen::kColumns * 8;
    pic.height = TextScreen::kRows * 8;
    pic.palette = {0x000000, kEgaPalette[7]};
    // Everything starts as background and the loops set only the lit pixels. The vector's storage
    // is reused when it is large enough.
    pic.indices.assign(static_cast<std::size_t>(pic.width * pic.height), 0);
    for (int row = 0; row < TextScreen::kRows; ++row) {
      for (int col = 0; col < TextScreen::kColumns; ++col) {
        // The text screen counts its rows and columns from 1, the picture from 0.
        const auto byte = video.text.At(row + 1, col + 1);
        // A cell holding byte 0 is drawn as a space, whatever glyph the font has for 0.
        const Glyph& glyph = GlyphOf(byte == 0 ? ' ' : byte);
        for (int j = 0; j < 8; ++j) {
          for (int i = 0; i < 8; ++i) {
            // The top bit is the leftmost pixel. Row 1, column 2, j = 3, i = 4 sets the pixel at y
            // = 11, x = 20.
            if (glyph[j] & (0x80 >> i)) pic.indices[(row * 8 + j) * pic.width + col * 8 + i] = 1;
          }
        }
      }
    }
    return;
  }
  const GraphicsScreen& g = video.graphics;
  pic.width = GraphicsScreen::kWidth;
  pic.height = GraphicsScreen::kHeight;
  const auto colours = GraphicsPalette(g, palette);
  pic.palette.assign(colours.begin(), colours.end());
  pic.indices.assign(g.Pixels(), g.Pixels() + pic.width * pic.height);
}

std::array<std::uint32_t, 16> GraphicsPalette(const GraphicsScreen& screen, Palette palette) {
  std::array<std::uint32_t, 16> colours = ColoursOf(palette);
  // Only the colour changes; the pixels keep the value 0. With background 1 in the contrast
  // palette, value 0 shows as 0x7878FF.
  colours[0] = colours[screen.Background()];
  return colours;
}

namespace {

// A new file of a name no other file has, in `dir`, made the ordinary way (0666 less the umask,
// which the system applies: the node build's C library keeps a umask of its own, 0777, that
// its files never get). Gives its descriptor, or -1 with errno.
int CreateTemporary(const std::filesystem::path& dir, std::string& path) {
  std::random_device entropy;
  std::uniform_int_distribution<int> letter(0, 35);
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = (dir / ".snapshot-").string();
    for (int i = 0; i < 8; ++i) {
      const int l = letter(entropy);
      // 0 to 9 give digits and 10 to 35 give letters: 12 becomes 'c'.
      path += static_cast<char>(l < 10 ? '0' + l : 'a' + l - 10);
    }
    // O_EXCL makes the open fail if the name is taken, and only then is another name tried. Any
    // other error would come again with every name, so it is returned at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the file `name` of `dir` by way of a temporary file beside it that is renamed into
// place: a link or file already standing at the name is replaced, never written through, and a
// failed write leaves nothing behind.
bool WriteInPlace(const std::filesystem::path& dir, const std::string& name,
                  const std::function<bool(FILE*)>& write, std::string& error) {
  const std::filesystem::path target = dir / name;
  const auto failed = [&](int why) {
    error = "cannot write " + target.string() + ": " + std::strerror(why);
    return false;
  };
  std::string temp;
  const int fd = CreateTemporary(dir, temp);
  if (fd < 0) return failed(errno);
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    // The descriptor is still ours when fdopen fails. The reason is saved first because close and
    // unlink may change errno.
    const int why = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return failed(why);
  }
  // Cleared so that an old value is not reported as the reason; a failure that sets no errno is
  // told as EIO below.
  errno = 0;
  const bool written = write(file);
  int why = errno;
  // fclose writes out what is still buffered, so a full disk may show only here. It runs after a
  // failed write too, as it also releases the descriptor, but the write's own reason is then kept.
  const bool closed = std::fclose(file) == 0;
  if (written && !closed) why = errno;
  // The rename waits for a successful close, so the target's name never stands for a half-written
  // file. The temporary file lies in the same directory because a rename cannot cross file
  // systems.
  const bool renamed = written && closed && ::rename(temp.c_str(), target.c_str()) == 0;
  if (written && closed && !renamed) why = errno;
  if (!renamed) {
    ::unlink(temp.c_str());
    return failed(why != 0 ? why : EIO);
  }
  error.clear();
  return true;
}

}  // namespace

bool WriteSnapshot(const std::filesystem::path& dir, const std::string& name, const Video& video,
                   std::string& error) {
  std::error_code ec;
  // An error here is not reported by itself: if the directory is missing, creating the file in it
  // fails and names the path.
  std::filesystem::create_directories(dir, ec);
  const std::string text = SnapshotText(video);
  const auto writeText = [&](FILE* file) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  };
  if (!WriteInPlace(dir, name + ".txt", writeText, error)) return false;
  // The default palette is used whatever the player has chosen, so the same screen gives the same
  // picture.
  const IndexedPicture picture = PictureOf(video);
  // The message names the file, as WriteInPlace words it; the picture's own says less.
  std::string unnamed;
  const auto writePng = [&](FILE* file) { return WritePngTo(file, picture, unnamed); };
  return WriteInPlace(dir, name + ".png", writePng, error);
}

}  // namespace ragy
