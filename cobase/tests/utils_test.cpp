#include "cobase/utils.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "cobase/errormsg.h"

namespace {

using namespace std::chrono_literals;

TEST(Utils, StrLimitCutsAfter3000Characters) {
  EXPECT_EQ(strLimit(QString(3000, 'a')), QString(3000, 'a'));
  const QString cut = strLimit(QString(3001, 'a'));
  EXPECT_EQ(cut.size(), 3004);
  EXPECT_EQ(cut, QString(3000, 'a') + " ...");
}

TEST(Utils, VersionName2Code) {
  EXPECT_EQ(versionName2Code("2.11.25"), 21125);
  EXPECT_EQ(versionName2Code("1.0.0"), 10000);
  EXPECT_EQ(versionName2Code("0.1.2.9"), 102);
  EXPECT_THROW(versionName2Code("2.x.25"), std::invalid_argument);
  EXPECT_THROW(versionName2Code("2.11"), std::out_of_range);
  EXPECT_THROW(versionName2Code(""), std::invalid_argument);
}

TEST(Utils, Double2strIsTheShortestTextWithoutATrailingPointZero) {
  struct Case {
    double value;
    const char *text;
    const char *real;
  } cases[] = {
      {3.0, "3", "3.0"},
      {10.0, "10", "10.0"},
      {0.5, "0.5", "0.5"},
      {2.5, "2.5", "2.5"},
      {1.05, "1.05", "1.05"},
      {0.1, "0.1", "0.1"},
      {100.25, "100.25", "100.25"},
      {0.0, "0", "0.0"},
      {-0.0, "-0", "-0.0"},
      {-12.0, "-12", "-12.0"},
      {0.000001, "0.000001", "0.000001"},
      {1e-7, "1e-7", "1e-7"},
      {2.5e-10, "2.5e-10", "2.5e-10"},  // the exponent keeps its zero
      {1e20, "100000000000000000000", "100000000000000000000.0"},
      {1e21, "1e+21", "1e+21"},
      {1e30, "1e+30", "1e+30"},
      {123456789.125, "123456789.125", "123456789.125"},
      {std::numeric_limits<double>::infinity(), "Infinity", "Infinity"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(double2str(c.value), c.text) << c.real;
    EXPECT_EQ(realText(c.value), c.real) << c.real;
  }
  EXPECT_EQ(double2str(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

TEST(Utils, TwoDigitsAndDuration) {
  EXPECT_EQ(twoDigits(5), "05");
  EXPECT_EQ(twoDigits(0), "00");
  EXPECT_EQ(twoDigits(123), "123");
  struct Case {
    std::chrono::milliseconds duration;
    const char *text;
  } cases[] = {
      {59s, "00:00"},
      {90min, "01:30"},
      {25h, "1D 01:00"},
      {26h + 5min, "1D 02:05"},
      {24h * 12 + 59min + 59s, "12D 00:59"},
  };
  for (const Case &c : cases) EXPECT_EQ(duration2strMin(c.duration), c.text) << c.text;
}

TEST(Utils, WholeWordMatchLooksAtTheFirstOccurrenceOnly) {
  struct Case {
    const char *text;
    const char *word;
    bool match;
  } cases[] = {
      {"Hello, World", "world", true}, {"worldwide", "world", false}, {"the world.", "WORLD", true},
      {"underworld", "world", false},  {"world", "world", true},      {"concat cat", "cat", false},
      {"a_cat", "cat", true},          {"no match", "dog", false},    {"2cat", "cat", false},
  };
  for (const Case &c : cases) EXPECT_EQ(wholeWordMatch(c.text, c.word), c.match) << c.text << " / " << c.word;
}

TEST(Utils, UrlRegExpFindsWebAddresses) {
  struct Case {
    QString text;
    QString found;  // empty: no match
  } cases[] = {
      {"see https://example.com/a/b?q=1&x=2 now", "https://example.com/a/b?q=1&x=2"},
      {"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"},
      {"ftp://files.example.org/pub/", "ftp://files.example.org/pub/"},
      {"http://h.io?a=b\u200Bc", "http://h.io?a=b\u200Bc"},
      {"http://h.io/p\u200Bq", "http://h.io/p"},  // the invisible characters belong to queries only
      {"mailto:a@b.c", ""},
      {"http://", ""},
      {"gopher://x.y", ""},
  };
  for (const Case &c : cases) {
    const QRegularExpressionMatch m = urlRegExp().match(c.text);
    EXPECT_EQ(m.hasMatch() ? m.captured(0) : QString(), c.found) << c.text.toStdString();
  }
  const QRegularExpressionMatch m = urlRegExp().match("https://a.b/c?d");
  EXPECT_EQ(m.captured(1), "https");
  EXPECT_EQ(m.captured(2), "a.b");
  EXPECT_EQ(m.captured(3), "/c");
  EXPECT_EQ(m.captured(4), "?d");
}

TEST(Utils, CodeIs) {
  struct Case {
    QString text;
    bool code;
  } cases[] = {
      {"", false},
      {"x = 1;", true},
      {"1. first point", false},
      {"this is a plain english sentence", false},
      {"short plain line", true},  // fewer than five words always pass
      {"if (a) { return b; } else go home", true},
      {"int main() {\n  return 0;\n}", true},
      {"  \t\n\nfoo(bar);", true},
      {"x = 1;\n한국어 문장", false},
      {"s = '''\nthis is a plain english sentence\n1. inside the string\n'''\ny = 2;", true},
      {"s = \"\"\"one\"\"\" and this is a plain sentence\nthis is a plain english sentence", false},
      {"s = '''\nstill open", true},
      {"x = 1;\n9 lives", false},
  };
  for (const Case &c : cases) EXPECT_EQ(codeIs(c.text), c.code) << c.text.toStdString();
}

TEST(Utils, StrSkipSpaceRemovesOnlySpacesAndTabs) {
  EXPECT_EQ(strSkipSpace(" \t a b "), "a b ");
  EXPECT_EQ(strSkipSpace("\n a"), "\n a");
  EXPECT_EQ(strSkipSpace("   "), "");
}

}  // namespace
