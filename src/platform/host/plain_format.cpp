#include "platform/host/plain_format.h"

#include <cstdlib>

namespace ragy {

int PlainFormat(char* out, std::size_t size, const char* format, va_list args) {
  std::size_t length = 0;
  const auto put = [&](char ch) {
    if (length + 1 < size) out[length] = ch;
    ++length;
  };
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      put(*p);
    } else if (*++p == '%') {
      put('%');
    } else if (*p == 's') {
      const char* text = va_arg(args, const char*);
      for (text = text ? text : "(null)"; *text; ++text) put(*text);
    } else if (*p == 'd') {
      const int number = va_arg(args, int);
      // The magnitude as unsigned, so that the smallest int has one too.
      unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
      char digits[10];
      int count = 0;
      do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0);
      if (number < 0) put('-');
      while (count > 0) put(digits[--count]);
    } else {
      std::abort();
    }
  }
  if (size > 0) out[length < size ? length : size - 1] = '\0';
  return static_cast<int>(length);
}

}  // namespace ragy

#if defined(__EMSCRIPTEN__)
// The page's program is linked with --wrap=vsnprintf (ragy_plain_vsnprintf), which sends every
// call of vsnprintf here.
extern "C" int __wrap_vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
  return ragy::PlainFormat(out, size, format, args);
}
#endif
