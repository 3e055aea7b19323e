// Build-time tool: the program's first picture (the instructions screen), drawn by the program
// itself on a front end that stops it there, written as a script for the page, which shows it
// at once while its program still loads.
//
// usage: make_first_picture OUT.js
//
// The picture goes in 8x8 tiles of one bit a pixel: each distinct tile once, in base64, and the
// tiles of the picture, row by row, as one base64 digit each. The page's decoding is
// showFirstPicture in page.js. A first picture that needs the drive, or that does not fit this
// form (more than two colours, more than 64 distinct tiles), is refused: the page would show
// what the program does not.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"
#include "platform/drive_files.h"
#include "platform/front_end.h"
#include "platform/headless/snapshot.h"
#include "platform/platform.h"
#include "shell/start_program.h"

namespace {

constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kTile = 8;

// Keeps the first picture the program shows, and ends the program there.
class FirstPicture : public ragy::FrontEnd {
 public:
  void Pump(ragy::Keyboard&, const ragy::Video& video) override {
    picture = ragy::PictureOf(video);
    throw ragy::EndRequest{0};
  }
  std::int32_t TimeOfDay() override { return 0; }
  void PrepareDrive() override { touchedDrive = true; }

  std::optional<ragy::IndexedPicture> picture;
  bool touchedDrive = false;
};

// The page has no drive at its first picture: any use of one fails.
class NoDrive : public ragy::DriveFiles {
 public:
  void ChangeDirectory(std::string_view) override { Refuse(); }
  void ReadFile(std::string_view, const std::function<void(ragy::ByteSource&)>&) override { Refuse(); }
  void RewriteFile(std::string_view, const ragy::RewriteContent&, const std::function<bool()>&) override {
    Refuse();
  }

 private:
  [[noreturn]] static void Refuse() { throw ragy::PlatformError{"no drive before the first picture"}; }
};

std::string Base64(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0);
    }
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

// The picture as the page's script reads it; empty with `error` set when it does not fit.
std::string Encoded(const ragy::IndexedPicture& picture, std::string& error) {
  if (picture.width % kTile != 0 || picture.height % kTile != 0) {
    error = "the picture is not made of whole 8x8 tiles";
    return {};
  }
  // Its colours in the order they first appear: the first is bit 0, the other bit 1.
  std::vector<std::uint32_t> colours;
  for (const std::uint8_t index : picture.indices) {
    const std::uint32_t colour = picture.palette.at(index);
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
  }
  if (colours.size() > 2) {
    error = "the picture has more than two colours";
    return {};
  }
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
          row = row << 1 | (picture.palette[index] != colours[0]);
        }
        tile += static_cast<char>(row);
      }
      const auto [at, added] = numbers.emplace(tile, static_cast<int>(numbers.size()));
      if (added) tiles += tile;
      if (at->second >= static_cast<int>(kDigits.size())) {
        error = "the picture has more than 64 distinct tiles";
        return {};
      }
      map += kDigits[static_cast<std::size_t>(at->second)];
    }
  }
  return "// The program's first picture, written by make_first_picture.\n"
         "const kRagyFirstPicture = {width: " +
         std::to_string(picture.width) + ", height: " + std::to_string(picture.height) + ", palette: [" +
         std::to_string(colours[0]) + ", " + std::to_string(colours[1]) + "],\n  tiles: '" + Base64(tiles) +
         "',\n  map: '" + map + "'};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_first_picture OUT.js\n";
    return 2;
  }
  FirstPicture frontEnd;
  NoDrive drive;
  ragy::Platform platform(frontEnd, drive);
  ragy::RunProgram(platform);
  std::string error;
  if (frontEnd.touchedDrive) {
    error = "the program uses its drive before its first picture";
  } else if (!frontEnd.picture) {
    error = "the program ended without a picture";
  }
  const std::string script = error.empty() ? Encoded(*frontEnd.picture, error) : "";
  if (!error.empty()) {
    std::cerr << "make_first_picture: " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << script;
  out.close();
  if (!out) {
    std::cerr << "make_first_picture: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
