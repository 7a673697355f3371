// The replacement between two editing texts.
#include <gtest/gtest.h>

#include "vxedit/input/fast_diff.h"

namespace {

struct DiffCase {
  const char *name;
  QString oldText, newText;
  int cursor;
  DiffResult expected;
};

TEST(FastDiff, FindsTheOneReplacementAtTheCaret) {
  const DiffCase cases[] = {
      {"typed inside a run of equal characters", "aaa", "aaaa", 4, {3, "", "a"}},
      {"typed at the start of a run", "aaa", "aaaa", 1, {0, "", "a"}},
      {"deleted before the caret", "abc", "ac", 1, {1, "b", ""}},
      {"a range replaced by a character", "abcd", "axd", 2, {1, "bc", "x"}},
      {"unchanged", "abc", "abc", 2, {2, "", ""}},
      {"all removed", "abc", "", 0, {0, "abc", ""}},
      {"into an empty text", "", "\n", 1, {0, "", "\n"}},
      {"a line feed joined away", "\nab\n", "ab\n", 0, {0, "\n", ""}},
      {"a surrogate pair typed",
       "ab",
       QString::fromUtf8("a\xF0\x9F\x98\x80"
                         "b"),
       3,
       {1, "", QString::fromUtf8("\xF0\x9F\x98\x80")}},
      {"a caret beyond the text is clamped", "ab", "abc", 9, {2, "", "c"}},
  };
  for (const DiffCase &c : cases) {
    SCOPED_TRACE(c.name);
    const DiffResult r = fastDiff(c.oldText, c.newText, c.cursor);
    EXPECT_EQ(r, c.expected) << r.toString().toStdString();
  }
}

TEST(FastDiff, TextForm) {
  EXPECT_EQ(fastDiff("abcd", "axd", 2).toString(), "DiffResult[1, \"bc\", \"x\"]");
}

}  // namespace
