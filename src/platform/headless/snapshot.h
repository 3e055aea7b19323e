#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video.h"

namespace ragy {

// The standard 16-colour EGA palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kEgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The screen as the snapshot's text file states it.
std::string SnapshotText(const Video& video);

// What a person would see: palette indices and their colours.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
};
IndexedPicture PictureOf(const Video& video);

// Writes an 8-bit paletted PNG; false when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const IndexedPicture& picture);

// Writes an 8-bit RGB PNG from rows `pitch` bytes apart, to a file that must not exist yet.
bool WriteNewRgbPng(const std::filesystem::path& path, int width, int height, const std::uint8_t* pixels,
                    std::ptrdiff_t pitch);

// NAME.txt and NAME.png in `dir`; false with `error` set on failure.
bool WriteSnapshot(const std::filesystem::path& dir, const std::string& name, const Video& video,
                   std::string& error);

}  // namespace ragy
