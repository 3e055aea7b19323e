// The snapshot's PNG files, through libpng.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/shared/snapshot.h"

namespace ragy {

namespace {

// Where libpng's writes go, and why the first one that failed did. libpng's own handlers would
// print their messages on standard error; these keep them for the caller's message instead.
// The reason is volatile: it is set after setjmp and read after the longjmp back, where a
// value the compiler kept in a register would be the one from before (clang's was 0).
struct PngOutput {
  FILE* file;
  volatile int error = 0;
};

[[noreturn]] void Failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warned(png_structp, png_const_charp) {}

void Write(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, out->file) != size) {
    out->error = errno != 0 ? errno : EIO;
    png_error(png, "write");
  }
}

void Flush(png_structp png) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fflush(out->file) != 0) {
    out->error = errno != 0 ? errno : EIO;
    png_error(png, "flush");
  }
}

// Writes 8-bit rows of a paletted (with `palette`) or RGB picture; `row(y)` gives row y. On a
// failure errno tells why.
template <typename RowOf>
bool WritePngRowsTo(FILE* file, int width, int height, const std::vector<png_color>* palette, RowOf row) {
  PngOutput out{file};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &Failed, &Warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    errno = ENOMEM;
    return false;
  }
  // Nothing with a destructor may be made after this point: a failed write jumps back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    errno = out.error != 0 ? out.error : EIO;
    return false;
  }
  png_set_write_fn(png, &out, &Write, &Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette->data(), static_cast<int>(palette->size()));
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file) == 0;
}

// `mode` "wbx" makes a new file, which a failure removes again.
template <typename RowOf>
bool WritePngRows(const std::filesystem::path& path, int width, int height,
                  const std::vector<png_color>* palette, const char* mode, RowOf row, std::string& error) {
  FILE* file = std::fopen(path.c_str(), mode);
  int why = file ? 0 : errno;
  bool written = file && WritePngRowsTo(file, width, height, palette, row);
  if (file && !written) why = errno;
  if (file && std::fclose(file) != 0 && written) {
    written = false;
    why = errno;
  }
  if (!written) {
    if (file && std::string_view(mode).find('x') != std::string_view::npos) ::unlink(path.c_str());
    error = "cannot write " + path.string() + ": " + std::strerror(why);
  }
  return written;
}

std::vector<png_color> PngPalette(const IndexedPicture& picture) {
  std::vector<png_color> colours;
  for (std::uint32_t rgb : picture.palette) {
    colours.push_back(
        {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)});
  }
  return colours;
}

bool WritePaletted(const std::filesystem::path& path, const IndexedPicture& picture, const char* mode,
                   std::string& error) {
  const std::vector<png_color> colours = PngPalette(picture);
  return WritePngRows(
      path, picture.width, picture.height, &colours, mode,
      [&](int y) { return picture.indices.data() + static_cast<std::size_t>(y * picture.width); }, error);
}

}  // namespace

bool WritePngTo(FILE* file, const IndexedPicture& picture, std::string& error) {
  const std::vector<png_color> colours = PngPalette(picture);
  const bool written = WritePngRowsTo(file, picture.width, picture.height, &colours, [&](int y) {
    return picture.indices.data() + static_cast<std::size_t>(y * picture.width);
  });
  if (!written) error = kPictureNotWritten;
  return written;
}

bool WritePng(const std::filesystem::path& path, const IndexedPicture& picture, std::string& error) {
  return WritePaletted(path, picture, "wb", error);
}

bool WriteNewPng(const std::filesystem::path& path, const IndexedPicture& picture, std::string& error) {
  return WritePaletted(path, picture, "wbx", error);
}

bool WriteNewRgbPng(const std::filesystem::path& path, int width, int height, const std::uint8_t* pixels,
                    std::ptrdiff_t pitch, std::string& error) {
  return WritePngRows(
      path, width, height, nullptr, "wbx", [&](int y) { return pixels + y * pitch; }, error);
}

}  // namespace ragy
