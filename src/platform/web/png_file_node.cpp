// The snapshot's PNG files in the node build, made as libpng makes them (8-bit palette, no
// filter, zlib level 3 through node's own zlib, IDAT chunks of 8 KiB), so the pictures are the same.
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/shared/snapshot.h"

namespace ragy {
namespace {

// clang-format off
// Makes the PNG file's bytes and keeps them for ragy_take_png; gives their number.
EM_JS(int, ragy_make_paletted_png, (int width, int height, const std::uint8_t* rgb, int colours,
                                    const std::uint8_t* indices), {
  const crcTable = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    // Each entry is the CRC-32 remainder of one byte, worked low bit first, so that chunk() can go
    // a byte at a time. For n = 128 seven shifts bring c to 1, and the eighth step gives
    // 0xEDB88320.
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c;
  }
  const chunk = (type, data) => {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    let c = -1;
    for (let i = 4; i < 8 + data.length; i++) c = crcTable[(c ^ out[i]) & 0xFF] ^ (c >>> 8);
    view.setUint32(8 + data.length, (c ^ -1) >>> 0);
    return out;
  };
  const header = new Uint8Array(13);
  new DataView(header.buffer).setUint32(0, width);
  new DataView(header.buffer).setUint32(4, height);
  header.set([8, 3, 0, 0, 0], 8);
  const raw = new Uint8Array((width + 1) * height);
  for (let y = 0; y < height; y++) raw.set(HEAPU8.subarray(indices + y * width, indices + (y + 1) * width), y * (width + 1) + 1);
  const z = require('zlib').deflateSync(raw, {level: 3});
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                 chunk('PLTE', HEAPU8.slice(rgb, rgb + 3 * colours))];
  for (let at = 0; at < z.length; at += 8192) parts.push(chunk('IDAT', z.subarray(at, at + 8192)));
  parts.push(chunk('IEND', new Uint8Array(0)));
  Module.ragyPng = Buffer.concat(parts);
  return Module.ragyPng.length;
});

// Copies the bytes that ragy_make_paletted_png made to `to` and lets them go.
EM_JS(void, ragy_take_png, (std::uint8_t* to), {
  HEAPU8.set(Module.ragyPng, to);
  Module.ragyPng = null;
});
// clang-format on

}  // namespace

// The picture is built whole in memory before a byte goes to `file`, which stays open for the
// caller to close.
bool WritePngTo(std::FILE* file, const IndexedPicture& picture, std::string& error) {
  std::vector<std::uint8_t> rgb;
  for (std::uint32_t colour : picture.palette) {
    // PLTE wants red, green, blue as single bytes, and each cast keeps the low eight bits:
    // 0x12AB34 gives 0x12, 0xAB, 0x34.
    rgb.insert(rgb.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                           static_cast<std::uint8_t>(colour)});
  }
  // The first call both makes the file and gives its length, which sizes the buffer. The bytes
  // wait on the script's side until ragy_take_png copies them and drops them, so the two calls
  // must stay paired and in this order.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(
      ragy_make_paletted_png(picture.width, picture.height, rgb.data(),
                             static_cast<int>(picture.palette.size()), picture.indices.data())));
  ragy_take_png(bytes.data());
  // fwrite may only fill the stream's buffer; the flush brings a failure such as a full disk out
  // here, while it can still be reported.
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  if (!written) error = kPictureNotWritten;
  return written;
}

namespace {

bool WritePngFile(const std::filesystem::path& path, const IndexedPicture& picture, const char* mode,
                  std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  // errno is kept at once, as later library calls may overwrite it.
  int why = file ? 0 : errno;
  bool written = file && WritePngTo(file, picture, error);
  if (file && !written) why = errno;
  // An opened file is closed even after a failed write, but a failing close gives the reason only
  // when the write had succeeded: the first failure is the one told.
  if (file && std::fclose(file) != 0 && written) {
    written = false;
    why = errno;
  }
  if (!written) {
    // With 'x' a successful open means this call created the file, so the partial one may be
    // removed. If the open failed because the path was taken, `file` is null and the existing file
    // stays.
    if (file && std::string_view(mode).find('x') != std::string_view::npos) ::unlink(path.c_str());
    // Replaces the general text that WritePngTo may have set with one naming the path and the
    // reason.
    error = "cannot write " + path.string() + ": " + std::strerror(why);
  }
  return written;
}

}  // namespace

// An existing file at `path` is emptied as it is opened, so a failed write doesn't bring its old
// contents back.
bool WritePng(const std::filesystem::path& path, const IndexedPicture& picture, std::string& error) {
  return WritePngFile(path, picture, "wb", error);
}

// The 'x' makes the open itself fail when `path` exists, with no gap between a check and the
// creation.
bool WriteNewPng(const std::filesystem::path& path, const IndexedPicture& picture, std::string& error) {
  return WritePngFile(path, picture, "wbx", error);
}

}  // namespace ragy
