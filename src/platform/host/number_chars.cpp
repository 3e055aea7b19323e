#include "platform/host/number_chars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// The web build's C library reads and writes numbers through long double, which wasm has only
// in software. Here the texts come from a float's exact value m * 2^e (m below 2^24) instead,
// worked out in whole numbers that are exact at every step.

namespace ragy::portable {
namespace {

constexpr std::uint32_t kLimbBase = 1'000'000'000;

// A non-negative whole number in base 10^9, its lowest limb first. The largest one made is a
// read text and a midpoint brought to a common scale: below 10^135 (15 limbs), as the reader
// keeps 128 digits of a text and settles one outside 10^-47..10^39 before it comes here. A
// float's exact digits scaled for its midpoints stay below 10^114. Past its room it would stop
// growing rather than write beyond it.
class Whole {
 public:
  static constexpr int kLimbs = 18;

  explicit Whole(std::uint64_t value) {
    for (; value != 0; value /= kLimbBase) limbs_[size_++] = static_cast<std::uint32_t>(value % kLimbBase);
  }

  // This times `factor`, plus `addend`.
  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      carry += std::uint64_t{limbs_[i]} * factor;
      limbs_[i] = static_cast<std::uint32_t>(carry % kLimbBase);
      carry /= kLimbBase;
    }
    for (; carry != 0 && size_ < kLimbs; carry /= kLimbBase) {
      limbs_[size_++] = static_cast<std::uint32_t>(carry % kLimbBase);
    }
  }

  void MultiplyByPowerOf5(int count) {
    for (; count >= 13; count -= 13) MultiplyAdd(1'220'703'125, 0);
    std::uint32_t rest = 1;
    while (count-- > 0) rest *= 5;
    MultiplyAdd(rest, 0);
  }

  void MultiplyByPowerOf2(int count) {
    for (; count >= 31; count -= 31) MultiplyAdd(1u << 31, 0);
    MultiplyAdd(1u << count, 0);
  }

  friend int Compare(const Whole& a, const Whole& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // How many decimal digits PutDigits needs at most.
  int DigitRoom() const { return 9 * size_; }

  // The decimal digits (as 0-9), right-aligned in out[0, width), zeros before them.
  void PutDigits(std::uint8_t* out, int width) const {
    int i = width;
    for (int limb = 0; limb < size_; ++limb) {
      std::uint32_t x = limbs_[limb];
      for (int k = 0; k < 9; ++k, x /= 10) out[--i] = static_cast<std::uint8_t>(x % 10);
    }
    std::fill(out, out + i, std::uint8_t{0});
  }

 private:
  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_ = 0;
};

// A finite float's magnitude as m * 2^e, m below 2^24, and 2^23 or more save for subnormals.
struct Binary {
  std::uint32_t m;
  int e;
  bool lowGapHalved;  // a power of two above the smallest normal: the float below is nearer
};

Binary Decompose(std::uint32_t bits) {
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (exponent == 0) return {fraction, -149, false};
  return {fraction | 0x800000, static_cast<int>(exponent) - 150, fraction == 0 && exponent > 1};
}

// The texts are made as arrays of decimal digits (0-9), the most significant first, the first
// of them a zero that takes the carry of rounding, and a known number after the point.
constexpr int kDigitRoom = 168;
using Digits = std::array<std::uint8_t, kDigitRoom>;
static_assert(Whole::kLimbs * 9 + 1 <= kDigitRoom);

// Writes into [first, last) as std::to_chars does: all of it, or value_too_large.
class Writer {
 public:
  Writer(char* first, char* last) : p_(first), last_(last) {}

  void Put(char ch) {
    if (p_ == last_) {
      full_ = true;
    } else {
      *p_++ = ch;
    }
  }
  void Put(const char* text) {
    while (*text) Put(*text++);
  }
  // digits[0, count) with the point before the last `decimals` of them and `zeros` zeros more
  // after them; the whole part without its leading zeros, save its last digit.
  void PutNumber(const Digits& digits, int count, int decimals, int zeros) {
    int i = 0;
    while (i < count - decimals - 1 && digits[i] == 0) ++i;
    for (; i < count - decimals; ++i) Put(static_cast<char>('0' + digits[i]));
    if (decimals + zeros > 0) Put('.');
    for (; i < count; ++i) Put(static_cast<char>('0' + digits[i]));
    for (; zeros > 0; --zeros) Put('0');
  }
  std::to_chars_result Result() const {
    if (full_) return {last_, std::errc::value_too_large};
    return {p_, std::errc{}};
  }

 private:
  char* p_;
  char* last_;
  bool full_ = false;
};

// One unit up in the last of the first `kept` digits.
void StepUp(Digits& digits, int kept) {
  for (int i = kept; i-- > 0;) {
    if (digits[i] != 9) {
      ++digits[i];
      return;
    }
    digits[i] = 0;
  }
}

// digits[0, width) to its first `kept` digits, the rest set to zero: cut off, or rounded to
// nearest with ties to even (printf's rounding of exact digits).
void Shorten(Digits& digits, int width, int kept, bool round) {
  int dropped = 0;  // the digits cut off against half a unit of the last digit kept: -1, 0 or 1
  if (kept < width) dropped = digits[kept] < 5 ? -1 : digits[kept] > 5 ? 1 : 0;
  for (int i = kept + 1; dropped == 0 && i < width; ++i) {
    if (digits[i] != 0) dropped = 1;
  }
  const bool up = round && kept < width && (dropped > 0 || (dropped == 0 && digits[kept - 1] % 2 == 1));
  std::fill(digits.begin() + kept, digits.begin() + width, std::uint8_t{0});
  if (up) StepUp(digits, kept);
}

// Puts the whole number into `digits`, right-aligned to at least `decimals` digits and a
// zero more; returns how many.
int PutWhole(const Whole& n, int decimals, Digits& digits) {
  const int width = std::max(n.DigitRoom(), decimals) + 1;
  n.PutDigits(digits.data(), width);
  return width;
}

// A read numeral: the value of its first digits times 10^exponent, and a little more when
// `more` (a nonzero digit after the ones kept).
struct Numeral {
  static constexpr int kKept = 128;
  std::array<std::uint8_t, kKept> digits{};
  int count = 0;
  std::int64_t exponent = 0;
  bool more = false;
};

// How the numeral, kept digits `whole` at power of ten q, compares with a * 2^e: below zero
// when it is less.
int CompareWith(const Numeral& n, const Whole& whole, int q, std::uint32_t a, int e) {
  Whole left = whole, right(a);
  if (q >= 0) {
    left.MultiplyByPowerOf5(q);
  } else {
    right.MultiplyByPowerOf5(-q);
  }
  if (q >= e) {
    left.MultiplyByPowerOf2(q - e);
  } else {
    right.MultiplyByPowerOf2(e - q);
  }
  const int order = Compare(left, right);
  return order == 0 && n.more ? 1 : order;
}

constexpr std::uint32_t kInfinityBits = 0x7F800000;

// The bits of the float nearest to a nonzero numeral, ties to even: 0 when it is nearer zero
// than the smallest float, kInfinityBits when it is beyond the largest one's midpoint.
std::uint32_t NearestFloat(const Numeral& n) {
  const std::int64_t lead = n.count - 1 + n.exponent;  // the first digit's power of ten
  if (lead >= 39) return kInfinityBits;
  if (lead < -46) return 0;
  const int q = static_cast<int>(n.exponent);
  Whole whole(0);
  for (int i = 0; i < n.count; i += 9) {
    std::uint32_t chunk = 0, scale = 1;
    for (int k = i; k < std::min(i + 9, n.count); ++k, scale *= 10) chunk = chunk * 10 + n.digits[k];
    whole.MultiplyAdd(scale, chunk);
  }
  // A first guess from the first 19 digits, within a float or two of the answer, and from
  // there along the floats until the numeral lies between the midpoints.
  std::uint64_t first = 0;
  const int used = std::min(n.count, 19);
  for (int i = 0; i < used; ++i) first = first * 10 + n.digits[i];
  const int power = static_cast<int>(lead) - (used - 1);
  double tens = 1;
  for (int i = 0; i < std::abs(power); ++i) tens *= 10;
  const double guess = power < 0 ? static_cast<double>(first) / tens : static_cast<double>(first) * tens;
  std::uint32_t bits = std::min(BitCast<std::uint32_t>(static_cast<float>(guess)), kInfinityBits - 1);
  // Down while the numeral is below the low midpoint, then up while it is above the high one
  // (the low midpoint of the float above, so it stays above that): on a midpoint, to the even
  // neighbour.
  const auto belowLow = [&](std::uint32_t at) {
    const Binary b = Decompose(at);
    const int order = b.lowGapHalved ? CompareWith(n, whole, q, 4 * b.m - 1, b.e - 2)
                                     : CompareWith(n, whole, q, 2 * b.m - 1, b.e - 1);
    return order < 0 || (order == 0 && at % 2 == 1);
  };
  const auto aboveHigh = [&](std::uint32_t at) {
    const Binary b = Decompose(at);
    const int order = CompareWith(n, whole, q, 2 * b.m + 1, b.e - 1);
    return order > 0 || (order == 0 && at % 2 == 1);
  };
  while (bits > 0 && belowLow(bits)) --bits;
  while (bits < kInfinityBits && aboveHigh(bits)) ++bits;
  return bits;
}

bool Digit(char ch) { return ch >= '0' && ch <= '9'; }

// Whether [p, last) starts with `word`, in either case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word) {
    if (p == last || (*p | 0x20) != *word) return false;
  }
  return true;
}

}  // namespace

std::to_chars_result FixedToChars(char* first, char* last, float value, int decimals) {
  if (decimals < 0) decimals = 6;  // as printf takes a negative precision
  Writer out(first, last);
  const auto bits = BitCast<std::uint32_t>(value);
  if (bits >> 31) out.Put('-');
  const Binary b = Decompose(bits & 0x7FFFFFFF);
  if ((bits & kInfinityBits) == kInfinityBits) {
    out.Put(b.m == 0x800000 ? "inf" : "nan");
    return out.Result();
  }
  // The exact value has `exact` decimals: m * 2^e, or m * 5^-e with the point -e places in.
  const int exact = std::max(-b.e, 0);
  Whole n(b.m);
  if (b.e >= 0) {
    n.MultiplyByPowerOf2(b.e);
  } else {
    n.MultiplyByPowerOf5(-b.e);
  }
  Digits digits;
  const int width = PutWhole(n, exact, digits);
  const int dropped = std::max(exact - decimals, 0);
  Shorten(digits, width, width - dropped, true);
  out.PutNumber(digits, width - dropped, exact - dropped, decimals - (exact - dropped));
  return out.Result();
}

std::to_chars_result FixedToChars(char* first, char* last, float value) {
  const auto bits = BitCast<std::uint32_t>(value);
  const Binary b = Decompose(bits & 0x7FFFFFFF);
  // Infinities, NaNs and whole numbers have no shorter text than their exact one.
  if ((bits & kInfinityBits) == kInfinityBits || b.m == 0 || b.e >= 0 ||
      (-b.e < 24 && (b.m & ((1u << -b.e) - 1)) == 0)) {
    return FixedToChars(first, last, value, 0);
  }
  // The value and the midpoints to its neighbours, times 10^scale to make them whole. A text
  // reads back as the value between the midpoints; it never falls on one, as it has at most
  // -e decimals and they have 1 - e or 2 - e.
  const int scale = 2 - b.e;
  Whole exact(4 * b.m), low(4 * b.m - (b.lowGapHalved ? 1 : 2)), high(4 * b.m + 2);
  exact.MultiplyByPowerOf5(scale);
  low.MultiplyByPowerOf5(scale);
  high.MultiplyByPowerOf5(scale);
  Digits exactDigits, lowDigits, highDigits;
  const int width = PutWhole(high, scale, highDigits);
  PutWhole(low, scale, lowDigits);
  PutWhole(exact, scale, exactDigits);
  const auto readsBack = [&](const Digits& text) {
    return std::memcmp(text.data(), lowDigits.data(), width) > 0 &&
           std::memcmp(text.data(), highDigits.data(), width) < 0;
  };
  // A text of fewer decimals than the high midpoint's first digit has is 0 or above it.
  int firstDigit = 0;
  while (highDigits[firstDigit] == 0) ++firstDigit;
  for (int decimals = std::max(1, scale - width + firstDigit + 1);; ++decimals) {
    const int kept = width - (scale - decimals);
    // printf's text at these decimals, else the one a last digit from it on the value's
    // other side.
    Digits text = exactDigits;
    Shorten(text, width, kept, true);
    if (!readsBack(text)) {
      const bool roundedDown = std::memcmp(text.data(), exactDigits.data(), width) < 0;
      text = exactDigits;
      Shorten(text, width, kept, false);
      if (roundedDown) StepUp(text, kept);
      if (!readsBack(text)) continue;
    }
    Writer out(first, last);
    if (bits >> 31) out.Put('-');
    out.PutNumber(text, kept, decimals, 0);
    return out.Result();
  }
}

FloatCharsResult FloatFromChars(const char* first, const char* last, float& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (StartsWithWord(p, last, "inf")) {
    p += StartsWithWord(p, last, "infinity") ? 8 : 3;
    value = negative ? -INFINITY : INFINITY;
    return {p, std::errc{}};
  }
  if (StartsWithWord(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (Digit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -NAN : NAN;
    return {p, std::errc{}};
  }
  // The digits from the first nonzero one, as many as can matter; a dropped one of the whole
  // part raises the power of ten, a kept one or a leading zero after the point lowers it.
  Numeral n;
  bool any = false;
  const auto take = [&](bool afterPoint) {
    for (; p != last && Digit(*p); ++p) {
      any = true;
      const auto digit = static_cast<std::uint8_t>(*p - '0');
      if (n.count == Numeral::kKept) {
        n.more |= digit != 0;
        if (!afterPoint) ++n.exponent;
        continue;
      }
      if (n.count > 0 || digit != 0) n.digits[n.count++] = digit;
      if (afterPoint) --n.exponent;
    }
  };
  take(false);
  if (p != last && *p == '.') {
    ++p;
    take(true);
  }
  if (!any) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool negativeExponent = q != last && *q == '-';
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && Digit(*q)) {
      // Beyond 10^17 an exponent only says overflow or zero, whatever the digits before it.
      std::int64_t exponent = 0;
      for (; q != last && Digit(*q); ++q) {
        if (exponent < 100'000'000'000'000'000) exponent = exponent * 10 + (*q - '0');
      }
      n.exponent += negativeExponent ? -exponent : exponent;
      p = q;
    }
  }
  if (n.count == 0) {
    value = negative ? -0.0f : 0.0f;
    return {p, std::errc{}};
  }
  // A subnormal result is a result; an overflow, or a nonzero numeral lost to zero, is not.
  const std::uint32_t bits = NearestFloat(n);
  if (bits == 0 || bits == kInfinityBits) return {p, std::errc::result_out_of_range};
  value = BitCast<float>(bits | (negative ? 0x80000000u : 0u));
  return {p, std::errc{}};
}

}  // namespace ragy::portable
