/*
 * Runs the program until it first shows a picture, then packs a picture into tiles of one bit a
 * pixel. The run is cut short by exceptions: the front end throws once it has its copy, and the
 * drive throws at any use. FirstPictureShown therefore judges the run by what the front end
 * recorded, not by how it ended. Neither function clears `error` on success, so a caller that
 * tests it must pass it in empty.
 */
#include "first_picture.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "platform/host/control.h"
#include "platform/host/drive_files.h"
#include "platform/machine/front_end.h"
#include "platform/shared/snapshot.h"
#include "shell/start_program.h"

namespace ragy {
namespace {

constexpr int kTile = 8;
constexpr int kMostInByte = 255;

// Keeps the first picture the program shows, and ends the program there.
class FirstPicture : public FrontEnd {
 public:
  void Pump(Keyboard&, const Video& video) override {
    picture = PictureOf(video);
    throw EndRequest{0};
  }
  std::int32_t TimeOfDay() override { return 0; }
  // The flag outlasts the refusal: even if the run catches the PlatformError and goes on to show a
  // picture, FirstPictureShown still rejects it.
  void PrepareDrive() override { touchedDrive = true; }

  std::optional<IndexedPicture> picture;
  bool touchedDrive = false;
};

// The page has no drive at its first picture: any use of one fails.
class NoDrive : public DriveFiles {
 public:
  void ChangeDirectory(std::string_view) override { Refuse(); }
  void ReadFile(std::string_view, const std::function<void(ByteSource&)>&) override { Refuse(); }
  void RewriteFile(std::string_view, const RewriteContent&, const std::function<bool()>&) override {
    Refuse();
  }

 private:
  [[noreturn]] static void Refuse() { throw PlatformError{"no drive before the first picture"}; }
};

}  // namespace

std::optional<IndexedPicture> FirstPictureShown(std::string& error,
                                                const std::function<void(Platform&)>& run) {
  FirstPicture frontEnd;
  NoDrive drive;
  Platform platform(frontEnd, drive);
  try {
    if (run) {
      run(platform);
    } else {
      RunProgram(platform);
    }
  } catch (const EndRequest&) {
    // The picture is kept: the run ends there.
  } catch (const PlatformError&) {
    // The drive refused: said below.
  }
  if (frontEnd.touchedDrive) {
    error = "the program uses its drive before its first picture";
    return std::nullopt;
  }
  if (!frontEnd.picture) error = "the program ended without a picture";
  return frontEnd.picture;
}

// The picture as the page reads it; empty with `error` set when it does not fit.
std::string EncodedFirstPicture(const IndexedPicture& picture, std::string& error) {
  if (picture.width % kTile != 0 || picture.height % kTile != 0 || picture.width > kMostInByte * kTile ||
      picture.height > kMostInByte * kTile) {
    error = "the picture is not made of whole 8x8 tiles, at most 255 across and down";
    return {};
  }
  // Its colours in the order they first appear: the first is bit 0, the other bit 1.
  std::vector<std::uint32_t> colours;
  // Colours are compared by palette value, so two indices of the same colour count once. at()
  // throws on an index outside the palette, which lets the tile loop below use a plain [].
  for (const std::uint8_t index : picture.indices) {
    const std::uint32_t colour = picture.palette.at(index);
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
  }
  if (colours.size() > 2) {
    error = "the picture has more than two colours";
    return {};
  }
  // The form needs two colours: a picture of one colour gets it twice, and all its bits stay 0.
  colours.resize(2, colours.empty() ? 0 : colours[0]);
  std::map<std::string, int> numbers;
  std::string tiles, map;
  for (int ty = 0; ty < picture.height; ty += kTile) {
    for (int tx = 0; tx < picture.width; tx += kTile) {
      std::string tile;
      for (int y = ty; y < ty + kTile; ++y) {
        int row = 0;
        for (int x = tx; x < tx + kTile; ++x) {
          const auto index = picture.indices[static_cast<std::size_t>(y * picture.width + x)];
          // The leftmost pixel ends in bit 7: four pixels of the first colour, then four of the
          // other, give 0x0F.
          row = row << 1 | (picture.palette[index] != colours[0]);
        }
        tile += static_cast<char>(row);
      }
      // A new tile takes the count so far as its number, and a repeated one keeps its old number.
      // Tiles are appended in the same order, so tile n starts at byte 8n of `tiles`.
      const auto [at, added] = numbers.emplace(tile, static_cast<int>(numbers.size()));
      if (added) tiles += tile;
      // Number 255 would mean a 256th tile, and the count written below would wrap to 0 in its
      // byte.
      if (at->second >= kMostInByte) {
        error = "the picture has more than 255 distinct tiles";
        return {};
      }
      map += static_cast<char>(at->second);
    }
  }
  std::string out;
  out += static_cast<char>(picture.width / kTile);
  out += static_cast<char>(picture.height / kTile);
  for (const std::uint32_t colour : colours) {
    for (const int shift : {16, 8, 0}) out += static_cast<char>(colour >> shift & 0xFF);
  }
  out += static_cast<char>(numbers.size());
  return out + tiles + map;
}

}  // namespace ragy
