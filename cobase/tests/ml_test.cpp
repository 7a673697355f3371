#include "cobase/ml.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "cobase/errormsg.h"
#include "cobase/single.h"

namespace {

const QByteArray kTable = R"([
  {"ss": "Close", "trans": ""},
  {"ss": "Open", "trans": "열기"},
  {"ss": "Open", "trans": "두 번째"},
  {"ss": "Save", "trans": "저장"},
  {"ss": "Broken"},
  {"ss": "Broken", "trans": "never"},
  {"ss": "Number", "trans": 5},
  {"trans": "no key"}
])";

TEST(Ml, LooksUpTheFirstExactEntry) {
  mlInit("ko", kTable);
  struct Case {
    const char *text;
    QString expected;
  } cases[] = {
      {"Save", "저장"},
      {"Open", "열기"},    // the first of two entries wins
      {"Close", "Close"},  // empty translation
      {"save", "save"},    // case matters
      {"Save ", "Save "},  // so do spaces
      {"Missing", "Missing"},
      {"Broken", "Broken"},  // the first entry has no translation, the second is never reached
      {"Number", "Number"},  // a translation that is not a text
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(ml(c.text), c.expected) << c.text;
}

TEST(Ml, EnglishReturnsEveryTextUnchanged) {
  mlInit("en", kTable);
  EXPECT_EQ(ml("Save"), "Save");
  mlInit("ja", kTable);  // every other language uses the one table
  EXPECT_EQ(ml("Save"), "저장");
}

TEST(Ml, RefusedTableKeepsTheEarlierOneButTakesTheLanguage) {
  mlInit("ko", kTable);
  for (const char *bad : {"not json", R"({"ss": "Save"})", R"([{"ss": "Save", "trans": "x"}, 3])"}) {
    EXPECT_THROW(mlInit("ko", bad), std::runtime_error) << bad;
    EXPECT_EQ(ml("Save"), "저장") << bad;
  }
  EXPECT_THROW(mlInit("en", "not json"), std::runtime_error);
  EXPECT_EQ(ml("Save"), "Save");
}

TEST(ErrorMsgTest, TextFormIsTheMessage) {
  const ErrorMsg e("Input comment");
  EXPECT_EQ(e.message(), "Input comment");
  EXPECT_EQ(e.toString(), "Input comment");
  EXPECT_STREQ(e.what(), "Input comment");
  EXPECT_EQ(errorText(e), "Input comment");
  EXPECT_EQ(errorText(std::runtime_error("disk")), "disk");
}

TEST(ErrorMsgTest, SubclassTextFormIsUsedForErrorText) {
  struct Detailed : ErrorMsg {
    Detailed() : ErrorMsg("base") {}
    QString toString() const override { return "detailed"; }
  };
  EXPECT_EQ(errorText(Detailed()), "detailed");
}

TEST(RunTypeTest, StartsAsUnittestAndNamesItsValues) {
  EXPECT_EQ(Single::runType, RunType::unittest);
  EXPECT_EQ(toString(RunType::prod), "RunType.prod");
  EXPECT_EQ(toString(RunType::unittest), "RunType.unittest");
  EXPECT_EQ(toString(RunType::autotest), "RunType.autotest");
}

}  // namespace
