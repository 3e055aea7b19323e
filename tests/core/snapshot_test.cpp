// Snapshot files: the text form of both screens and the PNG a person would see.
#include "platform/shared/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/machine/code_page.h"
#include "platform/machine/font.h"
#include "support/child_process.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

// Splits at LF and marks a last line that lacks one, so a missing final line end cannot pass
// unnoticed: "a\nb" gives "a" and "b<no LF>". A text that does end in LF adds no empty line after
// it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A picture with marks at known places: row 0 in 15, one pixel of 10 in the last row, and a clip
// filled with 11 inside an outline of 5. The two lines must come before SetClip, because both lie
// outside the clip and would not be drawn after it.
Video GraphicsVideo() {
  Video v;
  v.mode = Video::Mode::kGraphics;
  v.graphics.Reset();
  v.graphics.SetColours(7, 3);
  v.graphics.Line(0, 0, 319, 0, 15);
  v.graphics.Line(5, 199, 5, 199, 10);
  v.graphics.SetClip({56, 60, 262, 170}, 11, 5);
  v.graphics.Locate(14, 9);
  return v;
}

TEST(SnapshotText, GraphicsMode) {
  const std::string text = SnapshotText(GraphicsVideo());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const auto lines = Lines(text);
  // Six lines of header, then one line for each row of pixels.
  ASSERT_EQ(lines.size(), 6u + 200u);
  EXPECT_EQ(lines[0], "mode graphics");
  EXPECT_EQ(lines[1], "foreground 7");
  EXPECT_EQ(lines[2], "background 3");
  EXPECT_EQ(lines[3], "cursor 14 9");
  EXPECT_EQ(lines[4], "clip 56 60 262 170");
  EXPECT_EQ(lines[5], "pixels");
  // Each pixel is one hexadecimal digit, so value 15 appears as f.
  EXPECT_EQ(lines[6], std::string(320, 'f'));
  for (int y = 0; y < 200; ++y) {
    ASSERT_EQ(lines[6 + y].size(), 320u) << y;
    ASSERT_EQ(lines[6 + y].find_first_not_of("0123456789abcdef"), std::string::npos) << y;
  }
  EXPECT_EQ(lines[6 + 199][5], 'a');
  EXPECT_EQ(lines[6 + 199][4], '0');
  // Row 59 is the top of the outline, one above the clip. It runs from column 55 to 263, which is
  // 209 pixels.
  EXPECT_EQ(lines[6 + 59].substr(55, 209), std::string(209, '5'));
  // Read from column 54: one untouched pixel, the outline at 55, the 207 filled columns 56 to 262,
  // and the outline at 263.
  EXPECT_EQ(lines[6 + 100].substr(54, 210), "0" + std::string(1, '5') + std::string(207, 'b') + "5");

  Video none;
  none.mode = Video::Mode::kGraphics;
  none.graphics.Reset();
  EXPECT_EQ(Lines(SnapshotText(none))[4], "clip none");
}

TEST(SnapshotText, TextMode) {
  Video v;
  // Columns 78 to 80 have room for three characters and the text has four, so it moves whole to
  // the next row and is not split.
  v.text.Locate(3, 78);
  v.text.Write(CodePage("Jó ő"));  // does not fit the rest of row 3: row 4
  v.text.Locate(25, 80);
  v.text.Write(std::string(1, '\0'));  // byte 0 is a blank; the screen scrolls
  const std::string text = SnapshotText(v);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u + 25u);
  EXPECT_EQ(lines[0], "mode text");
  // Writing in the last column of the last row scrolls the screen, which leaves the cursor at the
  // start of row 25.
  EXPECT_EQ(lines[1], "cursor 25 1");
  EXPECT_EQ(lines[2], "screen");
  for (int row = 0; row < 25; ++row) {
    // The line is decoded before it is measured, because accented letters take more than one byte
    // in UTF-8 and the byte length would not be 80.
    const auto chars = DecodeUtf8(lines[3 + row]);
    ASSERT_TRUE(chars) << row;
    EXPECT_EQ(chars->size(), 80u) << row;
  }
  EXPECT_EQ(lines[3 + 2], "Jó ő" + std::string(76, ' '));  // row 4 moved up to row 3
  EXPECT_EQ(lines[3 + 23], std::string(80, ' '));          // byte 0 in column 80
  EXPECT_EQ(lines[3 + 24], std::string(80, ' '));
}

// The defaults stand for a picture that could not be read: width 0 and a colour type that PNG does
// not have, so a test that checks either one fails.
struct ReadPng {
  int width = 0, height = 0, colourType = -1, bitDepth = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> indices;
};

// libpng reports its errors by a long jump back to the setjmp.
bool ReadFrom(FILE* f, ReadPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The jump target must be set before the first call that can fail. An error in any later libpng
  // call lands here, where the structures are freed and false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.colourType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // libpng owns the palette array it hands out, so the colours are copied before the structures
  // are destroyed.
  if (png_get_PLTE(png, info, &colours, &count)) out.palette.assign(colours, colours + count);
  // The buffer has one byte per pixel and each row starts `width` bytes after the last, which is
  // the layout of a paletted picture with 8 bits per pixel.
  out.indices.resize(static_cast<std::size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.indices.data() + y * out.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The file is closed on each way out. Any failure gives an empty ReadPng, not a half-filled one.
ReadPng Read(const std::filesystem::path& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  ReadPng out;
  if (!file || !ReadFrom(file.get(), out)) return ReadPng{};
  return out;
}

// Packs a colour as 0xRRGGBB, the form in which the expected colours and kEgaPalette are written.
std::uint32_t Rgb(const png_color& c) { return (c.red << 16) | (c.green << 8) | c.blue; }

// Opened in binary so that the bytes are compared as they stand. A file that cannot be opened
// gives an empty string.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SnapshotFiles, GraphicsPngShowsValueZeroInTheBackgroundColour) {
  TempDir dir;
  Video v = GraphicsVideo();
  std::string error;
  // The folder shots does not exist yet; writing the snapshot has to create it.
  ASSERT_TRUE(WriteSnapshot(dir.Path() / "shots", "board", v, error)) << error;
  EXPECT_EQ(FileText(dir.Path() / "shots" / "board.txt"), SnapshotText(v));
  const ReadPng png = Read(dir.Path() / "shots" / "board.png");
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 16u);
  EXPECT_EQ(Rgb(png.palette[0]), 0x00AAAAu);  // background 3, cyan
  // Entry 0 alone depends on the background. The others keep their standard colours, whatever the
  // foreground is.
  for (int k = 1; k < 16; ++k) EXPECT_EQ(Rgb(png.palette[k]), kEgaPalette[k]) << k;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(png.indices[y * 320 + x], v.graphics.At(x, y)) << x << "," << y;
  }

  // A light grey background shows value 0 light grey, pixel values unchanged.
  v.graphics.SetColours(12, 7);
  ASSERT_TRUE(WriteSnapshot(dir.Path(), "grey", v, error)) << error;
  const ReadPng grey = Read(dir.Path() / "grey.png");
  ASSERT_EQ(grey.palette.size(), 16u);
  EXPECT_EQ(Rgb(grey.palette[0]), 0xAAAAAAu);
  // A new background changes the palette and not the indices, so the pixel data of both files must
  // agree.
  EXPECT_EQ(grey.indices, png.indices);
}

TEST(SnapshotFiles, TextPngIsLightGreyOnBlack) {
  TempDir dir;
  Video v;
  v.text.Locate(2, 3);
  v.text.Write("A");
  std::string error;
  ASSERT_TRUE(WriteSnapshot(dir.Path(), "text", v, error)) << error;
  const ReadPng png = Read(dir.Path() / "text.png");
  // 80 columns and 25 rows of character cells, each 8 by 8 pixels.
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 200);
  ASSERT_GE(png.palette.size(), 2u);
  const Glyph& a = GlyphOf('A');
  int ink = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Row 2, column 3 counted from 1 is the cell that starts at x = 2 * 8 = 16 and y = 1 * 8 =
      // 8.
      const bool inCell = x >= 16 && x < 24 && y >= 8 && y < 16;
      // The top bit of a glyph's row is its leftmost pixel. `inCell` has to be tested first:
      // outside the cell the index and the shift would be out of range.
      const bool want = inCell && (a[y - 8] & (0x80 >> (x - 16)));
      // Colours are compared through the palette, so the test does not depend on which index
      // stands for black or grey.
      const std::uint32_t rgb = Rgb(png.palette[png.indices[y * 640 + x]]);
      ASSERT_EQ(rgb, want ? 0xAAAAAAu : 0x000000u) << x << "," << y;
      ink += want;
    }
  }
  // With an empty glyph the loop would pass on a black picture, so some ink has to be seen.
  EXPECT_GT(ink, 10);
}

TEST(SnapshotFiles, AFullDiskIsAFailureNotACrash) {
  // /dev/full is a Linux device on which every write fails for lack of space; systems without it
  // skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Noise compresses badly, so libpng itself meets the failed write, not only the last flush.
  IndexedPicture noise{320, 200, {}, {kEgaPalette.begin(), kEgaPalette.end()}};
  std::uint32_t seed = 1;
  for (int i = 0; i < 320 * 200; ++i) {
    // The unsigned product wraps at 32 bits, which is what this kind of generator needs. Its top
    // four bits give an index from 0 to 15, and the fixed seed makes the same picture in every
    // run.
    seed = seed * 1664525u + 1013904223u;
    noise.indices.push_back(static_cast<std::uint8_t>(seed >> 28));
  }
  std::string error;
  // libpng's default handlers print to standard error, so the capture shows whether any of that
  // gets through.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WritePng("/dev/full", noise, error));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the reason goes into the message, not to standard error";
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  std::unique_ptr<FILE, int (*)(FILE*)> full(std::fopen("/dev/full", "wb"), &std::fclose);
  ASSERT_TRUE(full);
  error.clear();
  // This call is given an open stream and no path, so its message is a fixed text without a file
  // name or a reason.
  EXPECT_FALSE(WritePngTo(full.get(), noise, error));
  EXPECT_EQ(error, kPictureNotWritten);
  TempDir dir;
  // The same picture goes to a real folder and is read back, which shows that the failures above
  // came from the device and not from the picture.
  EXPECT_TRUE(WritePng(dir.Path() / "noise.png", noise, error)) << error;
  EXPECT_EQ(Read(dir.Path() / "noise.png").indices, noise.indices);
}

TEST(SnapshotFiles, APngThatCannotBeMadeIsAFailureThatNamesTheFile) {
  TempDir dir;
  std::ofstream(dir.Path() / "taken.png") << "precious";
  const IndexedPicture picture{2, 1, {0, 1}, {0x000000, 0xFFFFFF}};
  // One row of two pixels, three bytes each; the 6 passed with it below is the length of a row in
  // bytes.
  const std::uint8_t rgb[6] = {0, 0, 0, 255, 255, 255};
  struct Case {
    const char* what;
    // Holding the call as a function lets one table cover three writers with different parameters.
    // The lambdas refer to this test's local variables, so they must run before it ends.
    std::function<bool(std::string&)> write;
    std::filesystem::path path;
    const char* why;
  };
  const Case cases[] = {
      {"paletted, into a missing folder",
       [&](std::string& e) { return WritePng(dir.Path() / "none" / "a.png", picture, e); },
       dir.Path() / "none" / "a.png", "No such file or directory"},
      {"RGB, into a missing folder",
       [&](std::string& e) { return WriteNewRgbPng(dir.Path() / "none" / "b.png", 2, 1, rgb, 6, e); },
       dir.Path() / "none" / "b.png", "No such file or directory"},
      {"RGB, over a file that stands there",
       [&](std::string& e) { return WriteNewRgbPng(dir.Path() / "taken.png", 2, 1, rgb, 6, e); },
       dir.Path() / "taken.png", "File exists"},
      {"paletted and new, over a file that stands there",
       [&](std::string& e) { return WriteNewPng(dir.Path() / "taken.png", picture, e); }, dir.Path() / "taken.png",
       "File exists"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.write(error)) << c.what;
    EXPECT_EQ(error, "cannot write " + c.path.string() + ": " + c.why) << c.what;
  }
  // A refusal is not enough: the file must also still hold its old content after both attempts on
  // it.
  EXPECT_EQ(FileText(dir.Path() / "taken.png"), "precious");
}

// What a forked child running `work` with a file-size limit of `limit` bytes returned.
std::string UnderFileSizeLimit(rlim_t limit, const std::function<std::string()>& work) {
  // The limit and the ignored signal apply to a whole process, so they are set in a child and the
  // test program itself can go on writing. The outcome comes back as a string, and the caller
  // checks it.
  return InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails as on a full disk
    const rlimit rl{limit, limit};
    // The text "no limit" tells the caller that the limit could not be set, and the test is then
    // skipped.
    return ::setrlimit(RLIMIT_FSIZE, &rl) == 0 ? work() : std::string("no limit");
  });
}

// A directory is listed in no particular order, so the names are sorted before they are compared.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SnapshotFiles, AFileCutShortByAFullDiskIsAnErrorAndLeavesNothingBehind) {
  struct Case {
    Video video;
    rlim_t limit;
  };
  // The text screen's 2 KB fit the stream's buffer: the failure shows only when it is flushed.
  const Case cases[] = {{GraphicsVideo(), 4096}, {Video{}, 1024}};
  for (const Case& c : cases) {
    TempDir dir;
    // Assertions stay in the parent. The child returns either "written" or the error text.
    const std::string result = UnderFileSizeLimit(c.limit, [&] {
      std::string error;
      return WriteSnapshot(dir.Path(), "s", c.video, error) ? std::string("written") : error;
    });
    if (result == "no limit") GTEST_SKIP() << "RLIMIT_FSIZE cannot be set here";
    // The text file is the one named, so it is written before the picture. The pixel rows alone
    // take 200 * 321 = 64200 bytes and pass 4096 midway; the text screen's 25 * 81 = 2025 pass
    // 1024.
    EXPECT_EQ(result, "cannot write " + (dir.Path() / "s.txt").string() + ": File too large") << c.limit;
    // An empty folder means that neither the unfinished text, nor a temporary file, nor a picture
    // is left.
    EXPECT_TRUE(Names(dir.Path()).empty()) << c.limit;
  }
}

// A new picture that a full disk cuts short is taken away again, and the reason is told: no
// half file is left for a viewer to choke on.
TEST(SnapshotFiles, ANewPictureCutShortByAFullDiskLeavesNoFile) {
  // 64,000 pixels of four random bits hold about 32,000 bytes, so no compression brings the file
  // under the limit of 4096.
  IndexedPicture noise{320, 200, {}, {kEgaPalette.begin(), kEgaPalette.end()}};
  std::uint32_t seed = 7;
  for (int i = 0; i < 320 * 200; ++i) {
    seed = seed * 1664525u + 1013904223u;
    noise.indices.push_back(static_cast<std::uint8_t>(seed >> 28));
  }
  std::vector<std::uint8_t> rgb(320 * 200 * 3);
  // Each index fills three equal bytes, and times 17 it spreads from 0..15 over 0..255. The RGB
  // picture is thus the same noise in grey.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = noise.indices[i / 3] * 17;
  for (const bool paletted : {true, false}) {
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "shot.png";
    const std::string result = UnderFileSizeLimit(4096, [&] {
      std::string error;
      const bool written =
          paletted ? WriteNewPng(path, noise, error) : WriteNewRgbPng(path, 320, 200, rgb.data(), 320 * 3, error);
      return written ? std::string("written") : error;
    });
    if (result == "no limit") GTEST_SKIP() << "RLIMIT_FSIZE cannot be set here";
    EXPECT_EQ(result, "cannot write " + path.string() + ": File too large") << paletted;
    EXPECT_TRUE(Names(dir.Path()).empty()) << paletted;
  }
}

// Snapshot files get the permissions of any file the user makes, by the umask in force; the
// temporary file they are written through must not leave its private mode on them.
TEST(SnapshotFiles, SnapshotsHaveTheUsualPermissions) {
  // A new file gets 0666 less the umask: 0644 for 022, 0640 for 027 and 0600 for 077.
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    TempDir dir;
    // The umask belongs to the whole process. It is put back right after the write and before the
    // first assertion, since a failing one would leave the test with the changed mask in force.
    const mode_t before = ::umask(mask);
    std::string error;
    const bool written = WriteSnapshot(dir.Path(), "s", GraphicsVideo(), error);
    ::umask(before);
    ASSERT_TRUE(written) << error;
    for (const char* name : {"s.txt", "s.png"}) {
      struct stat st {};
      ASSERT_EQ(::stat((dir.Path() / name).c_str(), &st), 0);
      // The mask 07777 removes the file type from the mode and keeps the permission and special
      // bits.
      EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << name << " under umask " << std::oct << mask;
    }
  }
}

TEST(SnapshotFiles, ALinkAtTheSnapshotsNameIsReplacedNotWrittenThrough) {
  TempDir dir;
  std::ofstream(dir.Path() / "victim") << "precious";
  std::filesystem::create_directory(dir.Path() / "shots");
  // One link is absolute and the other relative to shots; both lead to the victim, so writing
  // through either would destroy its text.
  std::filesystem::create_symlink(dir.Path() / "victim", dir.Path() / "shots" / "s.txt");
  std::filesystem::create_symlink("../victim", dir.Path() / "shots" / "s.png");
  std::string error;
  ASSERT_TRUE(WriteSnapshot(dir.Path() / "shots", "s", GraphicsVideo(), error)) << error;
  EXPECT_EQ(FileText(dir.Path() / "victim"), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() / "shots" / "s.txt"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() / "shots" / "s.png"));
  EXPECT_EQ(FileText(dir.Path() / "shots" / "s.txt"), SnapshotText(GraphicsVideo()));
  EXPECT_EQ(Read(dir.Path() / "shots" / "s.png").width, 320);
  // No other name may remain in the folder, which also rules out leftover temporary files.
  EXPECT_EQ(Names(dir.Path() / "shots"), (std::vector<std::string>{"s.png", "s.txt"}));
}

TEST(SnapshotFiles, UnwritableDirectoryIsAnError) {
  TempDir dir;
  // An ordinary file stands where the folder should be. Unlike missing permissions, this stops the
  // superuser as well.
  std::ofstream(dir.Path() / "file") << "x";
  std::string error;
  EXPECT_FALSE(WriteSnapshot(dir.Path() / "file", "s", GraphicsVideo(), error));
  EXPECT_EQ(error, "cannot write " + (dir.Path() / "file" / "s.txt").string() + ": Not a directory");
}

}  // namespace
}  // namespace ragy::test
