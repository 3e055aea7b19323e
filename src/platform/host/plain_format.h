#pragma once

#include <cstdarg>
#include <cstddef>

namespace ragy {

// vsnprintf for the formats of libc++'s own messages (a filesystem error's "%s", an unknown
// error number's "%d", "%%"): the same text, cut to `size` with its terminating zero, and the
// same count. Any other conversion aborts. The page's program links it in place of the C
// library's vsnprintf, whose floating-point conversions would bring long double arithmetic
// in software with them.
int PlainFormat(char* out, std::size_t size, const char* format, va_list args);

}  // namespace ragy
