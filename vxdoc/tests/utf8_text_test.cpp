// A stored note's text runs decode to the very units Qt's decode gives, whatever their bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vxdoc/stored/utf8_text.h"

namespace {

void expectAsQt(const std::string &bytes, const std::string &what) {
  const QString qt = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  const QString ours = utf8Text(bytes);
  EXPECT_EQ(ours, qt) << what;
  EXPECT_EQ(ours.size(), qt.size()) << what;
  EXPECT_EQ(ours.isNull(), qt.isNull()) << what;
}

// Each case is decoded as it stands and at every offset of a group of sixteen ASCII bytes
// around it, so that it meets the group-at-a-time decode at each place, and at the very end.
TEST(Utf8Text, EveryTextDecodesAsQtDecodesIt) {
  const struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"ASCII", "note meeting idea plan review draft"},
      {"a control byte and a zero", std::string("a\x01"
                                                "b\0c",
                                                5)},
      {"Hangul", "한글 note 한글"},
      {"two-byte characters", "caf\xC3\xA9 \xC2\xA0 \xDF\xBF"},
      {"three-byte edges", "\xE0\xA0\x80 \xEF\xBF\xBF \xE2\x80\xA8"},
      {"four-byte characters", "smile \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {"a byte-order mark first", "\xEF\xBB\xBFtext"},
      {"a byte-order mark inside", "te\xEF\xBB\xBFxt"},
      {"a lone continuation byte", "a\x80z"},
      {"a lead byte at the end", "abc\xE2"},
      {"a sequence cut at the end", "abc\xE2\x82"},
      {"a sequence cut by ASCII", "a\xE2\x82z"},
      {"overlong two bytes", "\xC0\x80 \xC1\xBF"},
      {"overlong three bytes", "\xE0\x80\x80 \xE0\x9F\xBF"},
      {"a surrogate", "\xED\xA0\x80 \xED\xBF\xBF"},
      {"overlong four bytes", "\xF0\x80\x80\x80"},
      {"beyond the last character", "\xF4\x90\x80\x80 \xF5\x80\x80\x80"},
      {"bytes never in UTF-8", "\xFE\xFF"},
  };
  const std::string group(16, 'x');
  for (const auto &c : cases) {
    expectAsQt(c.bytes, c.what);
    for (size_t at = 0; at <= group.size(); ++at) {
      expectAsQt(group.substr(0, at) + c.bytes + group, std::string(c.what) + " after " + std::to_string(at));
      expectAsQt(group + group.substr(0, at) + c.bytes,
                 std::string(c.what) + " last, after " + std::to_string(at));
    }
  }
}

// Texts made of random pieces, valid and not, of every length up to a few groups.
TEST(Utf8Text, RandomTextsDecodeAsQtDecodesThem) {
  const std::vector<std::string> pieces = {
      "a",    " ",        "0123456789abcdef", "\xC3\xA9",     "한",           "\xF0\x9F\x98\x80",
      "\x80", "\xE2\x82", "\xC0\xAF",         "\xED\xB0\x80", "\xEF\xBB\xBF", "\xFF"};
  std::mt19937 rng(11);
  for (int n = 0; n < 4000; ++n) {
    std::string bytes;
    for (int k = std::uniform_int_distribution<int>(0, 12)(rng); k > 0; --k)
      bytes += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
    expectAsQt(bytes, "case " + std::to_string(n));
  }
}

}  // namespace
