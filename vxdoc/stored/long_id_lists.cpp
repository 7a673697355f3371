#include "vxdoc/stored/long_id_lists.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "vxdoc/stored/parse_buffers.h"

namespace {

// More than the padding simdjson reads past the end of a text (SIMDJSON_PADDING, 64).
constexpr size_t kPadding = 64;

constexpr std::string_view kCompactKey = "\"ids\":[";
constexpr std::string_view kQuotedKey = "\"ids\"";

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The decimal text of the id a run would take next, the first digit in the lowest byte of a
// 16-byte word, compared with the text's next 16 bytes at once: the digits and the separator
// after them in one step. Kept in words, not an array of chars, so that stepping it writes no
// memory the compiler must think the scan's other state may share.
struct NextId {
  using Word = unsigned __int128;
  static constexpr size_t kDigits = 15;  // and the separator: 16 bytes
  Word text = 0;                         // bytes above the digits are zero
  size_t len = 0;             // 0 when the id is not one the word holds (below zero, or too many digits)
  Word mask = 0;              // the digits and the byte after them
  Word comma = 0, close = 0;  // what the masked difference is when that byte is ',' or ']'

  void set(qint64 v) {
    len = 0;
    if (v < 0 || v > qint64(999'999'999'999'999)) return;
    last_ = int(v % 10);
    char digits[kDigits];
    size_t n = 0;
    do {
      digits[n++] = char('0' + v % 10);
      v /= 10;
    } while (v > 0);
    text = 0;
    for (size_t i = 0; i < n; ++i) text |= Word(uint8_t(digits[n - 1 - i])) << (8 * i);
    lengthSet(n);
  }
  // Whether `p` starts with the text and then the separator whose difference is `sep`, reading
  // 16 bytes at `p`.
  bool isAt(const char *p, Word sep) const {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return ((w ^ text) & mask) == sep;
  }
  // Takes the ids that follow on from this one at `p`, from `at` up to `n`, each closed by ',',
  // while an id and its separator fit in 8 bytes (up to 7 digits, a note's first ten million
  // characters), counting them in `taken`; the place after the last one taken. Done in 64-bit
  // words, half the work of the 16-byte compare, which the longer ids are left to.
  size_t takeShort(const char *p, size_t at, size_t n, qint64 &taken) {
    while (len > 0 && len + 1 <= sizeof(uint64_t)) {
      uint64_t t = uint64_t(text);
      const uint64_t m = uint64_t(mask), c = uint64_t(comma), unit = uint64_t(lastUnit_);
      const size_t width = len + 1;
      int last = last_;
      // Up to the id whose last digit is 9; the step after it carries, as step() does.
      bool stopped = false;
      for (;;) {
        uint64_t w;
        if (at + sizeof w > n) {
          stopped = true;
          break;
        }
        std::memcpy(&w, p + at, sizeof w);
        if (((w ^ t) & m) != c) {
          stopped = true;
          break;
        }
        ++taken;
        at += width;
        if (last == 9) break;
        ++last;
        t += unit;
      }
      text = t;
      last_ = last;
      if (stopped) return at;
      step();
    }
    return at;
  }
  // The text of the id after this one: nine times in ten its last digit alone.
  void step() {
    if (last_ < 9) {
      ++last_;
      text += lastUnit_;
      return;
    }
    last_ = 0;
    for (size_t i = len; i-- > 0;) {
      const unsigned at = unsigned(8 * i);
      if (uint8_t(text >> at) != '9') {
        text += Word(1) << at;
        return;
      }
      text -= Word('9' - '0') << at;
    }
    // All nines, now all zeros: one digit more, a 1 before them.
    if (len == kDigits) {
      len = 0;
      return;
    }
    text = text << 8 | Word('1');
    lengthSet(len + 1);
  }

 private:
  void lengthSet(size_t n) {
    len = n;
    mask = n + 1 == sizeof(Word) ? ~Word(0) : (Word(1) << (8 * (n + 1))) - 1;
    comma = Word(',') << (8 * n);
    close = Word(']') << (8 * n);
    lastUnit_ = Word(1) << (8 * (n - 1));
  }
  int last_ = 0;  // the last digit's value
  Word lastUnit_ = 0;
};

class Scan {
 public:
  explicit Scan(std::string_view text) : p_(text.data()), n_(text.size()) {}

  size_t skipSpace(size_t at) const {
    while (at < n_ && isSpace(p_[at])) ++at;
    return at;
  }

  // The place of the next "ids" in quotes at or after `at`; the end when there is none. Sixteen
  // places at a time are tested for its first quote, its 'i' and its last quote, the three
  // tests made one mask of a bit per place, looked at by one branch (a general search for the
  // five bytes, memmem, reads the text at a fraction of the speed); a place passing all three
  // is compared whole.
  size_t keyAt(size_t at) const {
#ifdef __SSE2__
    constexpr size_t kStep = 16, kLast = kQuotedKey.size() - 1;
    const __m128i quote = _mm_set1_epi8('"'), letter = _mm_set1_epi8('i');
    for (; at + kStep + kLast <= n_; at += kStep) {
      const auto bytes = [&](size_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_ + at + k));
      };
      const __m128i hit =
          _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes(0), quote), _mm_cmpeq_epi8(bytes(1), letter)),
                        _mm_cmpeq_epi8(bytes(kLast), quote));
      for (unsigned bits = unsigned(_mm_movemask_epi8(hit)); bits != 0; bits &= bits - 1) {
        const size_t place = at + size_t(std::countr_zero(bits));
        if (std::memcmp(p_ + place, kQuotedKey.data(), kQuotedKey.size()) == 0) return place;
      }
    }
#endif
    const void *q = at < n_ ? memmem(p_ + at, n_ - at, kQuotedKey.data(), kQuotedKey.size()) : nullptr;
    return q ? size_t(static_cast<const char *>(q) - p_) : n_;
  }

  // Reads the list of integers whose '[' is at `open` into `runs` (merged as ids are taken in
  // runs) and returns the place of its ']', or none when it is anything else: the caller then
  // drops what was appended. A list's first id never joins the last run of the list before it,
  // even when it follows on from it (lines typed one after another).
  std::optional<size_t> intList(size_t open, std::vector<CharIds::Run> &runs) const {
    const size_t first = runs.size();
    size_t at = skipSpace(open + 1);
    if (at < n_ && p_[at] == ']') return at;
    // Ids typed in order follow on from the one before: the text of the next one is known, and
    // an id whose text is that, closed by ',' or ']', is taken by a compare of a few bytes.
    // Anything else is read digit by digit below, which gives the same for those bytes.
    NextId next;
    for (;;) {
      if (next.len > 0) {
        // Counted here and added once: a count kept in the list would be written back per id.
        qint64 more = 0;
        at = next.takeShort(p_, at, n_, more);
        while (next.len > 0 && at + sizeof(NextId::Word) <= n_ && next.isAt(p_ + at, next.comma)) {
          ++more;
          at += next.len + 1;
          next.step();
        }
        runs.back().count += more;
        if (next.len > 0 && at + sizeof(NextId::Word) <= n_ && next.isAt(p_ + at, next.close)) {
          ++runs.back().count;
          return at + next.len;
        }
        at = skipSpace(at);
      }
      const bool negative = at < n_ && p_[at] == '-';
      if (negative) ++at;
      if (at >= n_ || p_[at] < '0' || p_[at] > '9') return std::nullopt;
      qint64 v = 0;
      const size_t digits = at;
      if (p_[at] == '0') {
        ++at;
      } else {
        // 18 digits stay within the id range; a longer number is left to the reader's checks.
        while (at < n_ && p_[at] >= '0' && p_[at] <= '9' && at - digits < 18) v = v * 10 + (p_[at++] - '0');
      }
      if (at < n_ && ((p_[at] >= '0' && p_[at] <= '9') || p_[at] == '.' || p_[at] == 'e' || p_[at] == 'E'))
        return std::nullopt;
      if (negative) v = -v;
      if (runs.size() > first && runs.back().first + runs.back().count == v)
        ++runs.back().count;
      else
        runs.push_back({v, 1});
      next.set(v + 1);
      at = skipSpace(at);
      if (at >= n_) return std::nullopt;
      if (p_[at] == ']') return at;
      if (p_[at] != ',') return std::nullopt;
      at = skipSpace(at + 1);
    }
  }

 private:
  const char *p_;
  size_t n_;
};

}  // namespace

std::optional<std::span<const CharIds::Run>> LongIdLists::take(std::string_view index) {
  size_t k = 0;
  if (index.empty() || index.size() > 9 || (index.size() > 1 && index[0] == '0')) return std::nullopt;
  for (char c : index) {
    if (c < '0' || c > '9') return std::nullopt;
    k = k * 10 + size_t(c - '0');
  }
  if (k + 1 >= starts.size()) return std::nullopt;
  taken_.resize(starts.size() - 1);
  if (taken_[k]) return std::nullopt;
  taken_[k] = true;
  ++takenCount_;
  return std::span<const CharIds::Run>(runs.data() + starts[k], starts[k + 1] - starts[k]);
}

std::optional<LongIdLists> longIdListsTakeOut(std::string_view text, size_t minBytes) {
  // Most notes have no long list: as the note writer writes one, without spaces, a look for
  // its key costs a fraction of the scan that follows strings.
  if (text.size() < minBytes) return std::nullopt;
  // Between its brackets a list of at least `minBytes` holds minBytes - 2 bytes without a ']',
  // among them every byte of a block of half that which starts at a multiple of it: one short
  // look per block rules most notes out, where a look for the key reads the whole text.
  const size_t block = (minBytes - 2) / 2;
  bool quiet = block < 64;
  for (size_t at = 0; !quiet && at + block <= text.size(); at += block)
    quiet = !std::memchr(text.data() + at, ']', block);
  if (!quiet) return std::nullopt;
  bool mayHold = false;
  const char *p = text.data();
  const char *const end = p + text.size();
  while (!mayHold) {
    const void *key = memmem(p, size_t(end - p), kCompactKey.data(), kCompactKey.size());
    if (!key) break;
    const char *list = static_cast<const char *>(key) + kCompactKey.size();
    const void *close = std::memchr(list, ']', size_t(end - list));
    mayHold = !close || size_t(static_cast<const char *>(close) - list) + 2 >= minBytes;  // '[' to ']'
    if (!close) break;
    p = static_cast<const char *>(close);
  }
  if (!mayHold) return std::nullopt;
  const Scan scan(text);
  const size_t n = text.size();
  LongIdLists out;
  out.starts.push_back(0);
  // The text is copied up to each list as the list is taken, while the bytes just scanned are
  // still in the cache; a marker is about as long as the least list, so the note's own size is
  // room enough but for lists shorter than a marker.
  size_t copied = 0;
  auto cut = [&](size_t open, size_t close) {
    if (out.starts.size() == 2) {
      out.text.reserve(n + kPadding);
      // The copy of a large note is written fresh at each load, as the parser's buffers are:
      // malloc maps a block this large on its own and unmaps it when it is freed (below its
      // largest threshold the block may come from the heap, whose pages, once huge, would stay
      // resident under the note's own lines).
      constexpr size_t kMappedBytes = size_t(32) << 20;
      if (out.text.capacity() >= kMappedBytes) adviseHugePages(out.text.data(), out.text.capacity());
    }
    out.text.append(text.substr(copied, open - copied));
    char marker[32] = "[\"";
    char *const digits = marker + 2;
    char *o = std::to_chars(digits, marker + sizeof marker, out.starts.size() - 2).ptr;
    *o++ = '"';
    *o++ = ']';
    out.text.append(marker, size_t(o - marker));
    copied = close + 1;
  };
  for (size_t at = 0; at < n;) {
    // The next "ids" in quotes. Its first quote behind an odd number of backslashes is an
    // escaped one, inside a text; behind an even number it opens a string (in JSON a quote that
    // closes one is followed by structure, never a letter), which a ':' then makes a key. Found
    // so, a key costs no walk over the strings before it, of which a note holds several a line.
    const size_t open = scan.keyAt(at);
    if (open >= n) break;
    at = open + kQuotedKey.size();
    size_t slashes = 0;
    while (open > slashes && text[open - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 != 0) continue;
    size_t list = scan.skipSpace(at);
    if (list >= n || text[list] != ':') continue;
    list = scan.skipSpace(list + 1);
    if (list >= n || text[list] != '[') continue;
    // A short list stays in the text; so does one that is not all integers. Either way the
    // scan goes on after the key; a list is read once, so that many short or open lists cost
    // one pass over the text.
    const size_t runsBefore = out.runs.size();
    const std::optional<size_t> listEnd = scan.intList(list, out.runs);
    if (!listEnd || *listEnd + 1 - list < minBytes) {
      out.runs.resize(runsBefore);
      continue;
    }
    out.starts.push_back(out.runs.size());
    cut(list, *listEnd);
    at = *listEnd + 1;
  }
  if (out.starts.size() == 1) return std::nullopt;
  out.text.append(text.substr(copied));
  if (out.text.capacity() - out.text.size() < kPadding) out.text.reserve(out.text.size() + kPadding);
  return out;
}
