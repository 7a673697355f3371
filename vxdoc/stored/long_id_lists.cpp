#include "vxdoc/stored/long_id_lists.h"

#include <cstring>

namespace {

// More than the padding simdjson reads past the end of a text (SIMDJSON_PADDING, 64).
constexpr size_t kPadding = 64;

constexpr std::string_view kCompactKey = "\"ids\":[";
constexpr std::string_view kQuotedKey = "\"ids\"";

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The decimal text of the id a run would take next; `len` 0 when it is not one the digit by
// digit read takes (below zero, or more digits than it reads).
struct NextId {
  static constexpr size_t kDigits = 18;
  char text[kDigits];
  size_t len = 0;

  void set(qint64 v) {
    len = 0;
    if (v < 0 || v > qint64(999'999'999'999'999'999)) return;
    char digits[kDigits];
    size_t n = 0;
    do {
      digits[n++] = char('0' + v % 10);
      v /= 10;
    } while (v > 0);
    for (size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    len = n;
  }
  // Whether `p` starts with the text: a few bytes, compared here (a call costs more).
  bool isAt(const char *p) const {
    size_t i = 0;
    while (i < len && p[i] == text[i]) ++i;
    return i == len;
  }
  // The text of the id after this one.
  void step() {
    for (size_t i = len; i-- > 0;) {
      if (text[i] != '9') {
        ++text[i];
        return;
      }
      text[i] = '0';
    }
    // All nines: one digit more, a 1 before the zeros.
    if (len == kDigits) {
      len = 0;
      return;
    }
    text[len++] = '0';
    text[0] = '1';
  }
};

class Scan {
 public:
  explicit Scan(std::string_view text) : p_(text.data()), n_(text.size()) {}

  size_t skipSpace(size_t at) const {
    while (at < n_ && isSpace(p_[at])) ++at;
    return at;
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
      if (next.len > 0 && at + next.len < n_ && next.isAt(p_ + at)) {
        const char after = p_[at + next.len];
        if (after == ',' || after == ']') {
          ++runs.back().count;
          at += next.len;
          next.step();
          if (after == ']') return at;
          at = skipSpace(at + 1);
          continue;
        }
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
  struct Cut {
    size_t open, close;  // the list's '[' and ']'
  };
  std::vector<Cut> cuts;
  LongIdLists out;
  out.starts.push_back(0);
  size_t nextClose = 0;
  for (size_t at = 0; at < n;) {
    // The next "ids" in quotes. Its first quote behind an odd number of backslashes is an
    // escaped one, inside a text; behind an even number it opens a string (in JSON a quote that
    // closes one is followed by structure, never a letter), which a ':' then makes a key. Found
    // so, a key costs no walk over the strings before it, of which a note holds several a line.
    const void *q = memmem(text.data() + at, n - at, kQuotedKey.data(), kQuotedKey.size());
    if (!q) break;
    const size_t open = size_t(static_cast<const char *>(q) - text.data());
    at = open + kQuotedKey.size();
    size_t slashes = 0;
    while (open > slashes && text[open - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 != 0) continue;
    size_t list = scan.skipSpace(at);
    if (list >= n || text[list] != ':') continue;
    list = scan.skipSpace(list + 1);
    if (list >= n || text[list] != '[') continue;
    // A short list stays in the text; so does one that is not all integers. Either way the
    // scan goes on after the key.
    // The next ']' is looked for again only once the scan has passed it, so that many short or
    // open lists cost one pass over the text.
    if (nextClose < list) {
      const void *end = std::memchr(text.data() + list, ']', n - list);
      nextClose = end ? size_t(static_cast<const char *>(end) - text.data()) : n;
    }
    if (nextClose >= n || nextClose + 1 - list < minBytes) continue;
    const size_t runsBefore = out.runs.size();
    const std::optional<size_t> listEnd = scan.intList(list, out.runs);
    if (!listEnd) {
      out.runs.resize(runsBefore);
      continue;
    }
    cuts.push_back({list, *listEnd});
    out.starts.push_back(out.runs.size());
    at = *listEnd + 1;
  }
  if (cuts.empty()) return std::nullopt;

  std::vector<std::string> markers;
  size_t size = n;
  for (size_t k = 0; k < cuts.size(); ++k) {
    markers.push_back("[\"" + std::to_string(k) + "\"]");
    size = size - (cuts[k].close + 1 - cuts[k].open) + markers.back().size();
  }
  out.text.reserve(size + kPadding);
  size_t copied = 0;
  for (size_t k = 0; k < cuts.size(); ++k) {
    out.text.append(text.substr(copied, cuts[k].open - copied));
    out.text.append(markers[k]);
    copied = cuts[k].close + 1;
  }
  out.text.append(text.substr(copied));
  return out;
}
