// UTF-8 text runs to QString (utf8_text.h).
#include "vxdoc/stored/utf8_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool continues(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// The ASCII bytes at `p`, `n` of them (8 or 16), widened into `o` whatever they hold; the count
// of them before the first byte of 0x80 or more (`n` when there is none).
template <int n>
int widenAscii(const uint8_t *p, char16_t *o) {
  static_assert(n == 8 || n == 16);
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  if constexpr (n == 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(bytes, zero));
    const unsigned high = unsigned(_mm_movemask_epi8(bytes));
    return high ? std::countr_zero(high) : n;
  } else {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(bytes, zero));
    const unsigned high = unsigned(_mm_movemask_epi8(bytes)) & 0xFF;
    return high ? std::countr_zero(high) : n;
  }
#else
  for (int i = 0; i < n; ++i) {
    if (p[i] >= 0x80) return i;
    o[i] = char16_t(p[i]);
  }
  return n;
#endif
}

}  // namespace

QString utf8Text(std::string_view utf8) {
  // Qt's own form of an empty text (null or not) is kept as it makes it.
  if (utf8.empty()) return QString::fromUtf8(utf8.data(), 0);
  // A UTF-8 text never takes more UTF-16 units than it has bytes; the string is cut to what the
  // decode wrote, keeping that room, as Qt's own decode does. A group of ASCII bytes is widened
  // whole, even past a byte that ends it: the units written so far are never more than the bytes
  // read, so the group's units fit in the room of its bytes.
  const auto qt = [&] { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); };
  QString out(qsizetype(utf8.size()), Qt::Uninitialized);
  char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
  char16_t *o = begin;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(utf8.data());
  const uint8_t *const end = p + utf8.size();
  while (p < end) {
    int ascii;
    if (end - p >= 16)
      ascii = widenAscii<16>(p, o);
    else if (end - p >= 8)
      ascii = widenAscii<8>(p, o);
    else
      ascii = *p < 0x80 ? (*o = char16_t(*p), 1) : 0;
    p += ascii;
    o += ascii;
    if (ascii > 0) continue;
    const uint8_t b = *p;
    if (b >= 0xC2 && b < 0xE0 && end - p >= 2 && continues(p[1])) {
      *o++ = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else if (b >= 0xE0 && b < 0xF0 && end - p >= 3 && continues(p[1]) && continues(p[2])) {
      const char16_t c = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      // Overlong forms, surrogates and the byte-order mark are Qt's to judge.
      if (c < 0x800 || (c >= 0xD800 && c < 0xE000) || c == 0xFEFF) return qt();
      *o++ = c;
      p += 3;
    } else {
      return qt();
    }
  }
  out.truncate(qsizetype(o - begin));
  return out;
}
