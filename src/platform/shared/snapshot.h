#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/indexed_picture.h"
#include "platform/machine/video.h"
#include "platform/shared/shown_palette.h"

namespace ragy {

// The screen as the snapshot's text file states it.
std::string SnapshotText(const Video& video);

// What a person would see: palette indices and their colours, the graphics screen's in
// `palette` (the text screen is grey on black in both).
IndexedPicture PictureOf(const Video& video, Palette palette = Palette::kEga);
// The same into `picture`, whose storage is used again: for a front end that draws every frame.
void DrawPicture(const Video& video, IndexedPicture& picture, Palette palette = Palette::kEga);
// The colours of the graphics screen's values, as a picture of it has them: value 0 is the
// background colour.
std::array<std::uint32_t, 16> GraphicsPalette(const GraphicsScreen& screen, Palette palette = Palette::kEga);

// Writes an 8-bit paletted PNG; false with `error` set ("cannot write PATH: why") when the
// file cannot be written.
bool WritePng(const std::filesystem::path& path, const IndexedPicture& picture, std::string& error);
// The same to a file that must not exist yet; one that cannot be written whole is removed again.
bool WriteNewPng(const std::filesystem::path& path, const IndexedPicture& picture, std::string& error);
// The same into a file already open for writing, flushed. The caller opened the file and names
// it in its own message; `error` says only that the picture could not be written, and errno why.
bool WritePngTo(std::FILE* file, const IndexedPicture& picture, std::string& error);
inline constexpr std::string_view kPictureNotWritten = "cannot write the picture";

// Writes an 8-bit RGB PNG from rows `pitch` bytes apart, to a file that must not exist yet;
// false with `error` set ("cannot write PATH: why") when it cannot, and no file left.
bool WriteNewRgbPng(const std::filesystem::path& path, int width, int height, const std::uint8_t* pixels,
                    std::ptrdiff_t pitch, std::string& error);

// NAME.txt and NAME.png in `dir`; false with `error` set on failure ("cannot write PATH: why").
bool WriteSnapshot(const std::filesystem::path& dir, const std::string& name, const Video& video,
                   std::string& error);

}  // namespace ragy
