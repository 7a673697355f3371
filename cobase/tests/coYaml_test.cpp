#include "cobase/coYaml.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "testing/run_task.h"

namespace {

Json load(const std::string &text, Json defaults = Json::object()) {
  runTask(yamlLoadInto(defaults, QString::fromStdString(text)));
  return defaults;
}

struct WriteCase {
  const char *name;
  Json map;
  const char *yaml;
};
void PrintTo(const WriteCase &c, std::ostream *os) {
  *os << c.name;
}

class YamlWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(YamlWrite, WritesTheFixedLayout) {
  EXPECT_EQ(yaml2str(GetParam().map).toStdString(), GetParam().yaml);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YamlWrite,
    ::testing::Values(
        WriteCase{"Scalar", {{"a", 1}}, "a: 1"}, WriteCase{"ListValue", {{"a", {1, 2}}}, "a: \n  - 1\n  - 2"},
        WriteCase{"NestedMapThenText",
                  {{"dev", true}, {"mode", {{"debug", false}}}, {"name", "a\"b"}},
                  "dev: true\nmode: \n  debug: false\n\nname: \"a\\\"b\""},
        WriteCase{"MapInList",
                  {{"a", Json::array({{{"x", 1}}})}, {"b", nullptr}},
                  "a: \n  - \n    x: 1\n\n\nb: null"},
        WriteCase{"ListInList",
                  {{"a", Json::array({{1, 2}, Json::array()})}},
                  "a: \n  - \n    - 1\n    - 2\n\n  - []"},
        WriteCase{"Numbers",
                  {{"i", 42}, {"r", 1.5}, {"w", 2.0}, {"neg", -3}, {"n", nullptr}},
                  "i: 42\nr: 1.5\nw: 2.0\nneg: -3\nn: null"},
        WriteCase{"LargeAndSmallReals",
                  {{"big", 1e20}, {"small", 1.5e-7}, {"huge", 1e21}},
                  "big: 100000000000000000000.0\nsmall: 1.5e-7\nhuge: 1e+21"},
        WriteCase{"NumericLookingTextsAreQuoted",
                  {{"t", "42"}, {"b", "true"}, {"e", ""}},
                  "t: \"42\"\nb: \"true\"\ne: \"\""},
        WriteCase{"EmptyBlocks", {{"m", Json::object()}, {"l", Json::array()}}, "m: {}\nl: []"},
        WriteCase{"EmptyTopLevel", Json::object(), "{}"},
        WriteCase{"OneRawBackslashIsEscaped", {{"p", "C:\\dir"}}, "p: \"C:\\\\dir\""},
        WriteCase{"LineBreaksAndTabs", {{"t", "a\nb\r\n\tc"}}, "t: \"a\\nb\\r\\n\\tc\""},
        WriteCase{"Controls", {{"t", "\x01\x7f\u0085"}}, "t: \"\\x01\\x7F\\x85\""},
        WriteCase{
            "SeparatorsAndByteOrderMark", {{"t", "\u2028\u2029\uFEFF"}}, "t: \"\\u2028\\u2029\\uFEFF\""},
        WriteCase{"OtherUnicodeAsItIs", {{"t", "한글 ✓ \U0001F600 é"}}, "t: \"한글 ✓ \U0001F600 é\""}));

struct RoundTripCase {
  const char *name;
  Json value;
};
void PrintTo(const RoundTripCase &c, std::ostream *os) {
  *os << c.name;
}

class YamlRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Kinds and key order must survive too, so the dumps are compared, not the values.
TEST_P(YamlRoundTrip, LoadsBackWhatWasWritten) {
  const Json map = {{"v", GetParam().value}, {"after", 1}};
  EXPECT_EQ(load(yaml2str(map).toStdString()).dump(), map.dump()) << yaml2str(map).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Values, YamlRoundTrip,
    ::testing::Values(
        RoundTripCase{"LoneBackslash", "\\"}, RoundTripCase{"Backslash", "a\\b"},
        RoundTripCase{"WindowsPath", "C:\\dir\\file"}, RoundTripCase{"BackslashN", "\\n is not a break"},
        RoundTripCase{"BackslashQuote", "\\\""}, RoundTripCase{"LineBreaks", "line1\nline2\n"},
        RoundTripCase{"CarriageReturn", "\r\n"}, RoundTripCase{"LeadingBreaks", "\n\n  indented"},
        RoundTripCase{"Padded", "  padded  "}, RoundTripCase{"Tab", "\ttab"},
        RoundTripCase{"Controls", "\x01\x1f\x7f"}, RoundTripCase{"NextLineAndNoBreakSpace", "\u0085\u00a0"},
        RoundTripCase{"Separators", "\u2028\u2029"}, RoundTripCase{"ByteOrderMark", "\uFEFFbom"},
        RoundTripCase{"Quotes", "say \"hi\""}, RoundTripCase{"SingleQuotes", "'single'"},
        RoundTripCase{"Unicode", "한글 \U0001F600"}, RoundTripCase{"EmptyText", ""},
        RoundTripCase{"IntegerText", "42"}, RoundTripCase{"RealText", "1.5"},
        RoundTripCase{"HexText", "0x1F"}, RoundTripCase{"BooleanText", "true"},
        RoundTripCase{"NullText", "null"}, RoundTripCase{"TildeText", "~"},
        RoundTripCase{"CommentText", "# not a comment"}, RoundTripCase{"MapText", "key: value"},
        RoundTripCase{"ListText", "- item"}, RoundTripCase{"FlowText", "[a, b]"},
        RoundTripCase{"AnchorText", "&anchor"}, RoundTripCase{"AliasText", "*alias"},
        RoundTripCase{"DirectiveText", "%TAG"}, RoundTripCase{"ReservedText", "@x"},
        RoundTripCase{"Integer", 42}, RoundTripCase{"Negative", -7}, RoundTripCase{"Zero", 0},
        RoundTripCase{"SmallestInteger", std::numeric_limits<int64_t>::min()},
        RoundTripCase{"LargestUnsigned", std::numeric_limits<uint64_t>::max()}, RoundTripCase{"Real", 1.5},
        RoundTripCase{"WholeReal", 2.0}, RoundTripCase{"NegativeReal", -0.25}, RoundTripCase{"Tenth", 0.1},
        RoundTripCase{"HugeReal", 1e100}, RoundTripCase{"LongReal", 1e20},
        RoundTripCase{"TinyReal", -1.5e-300}, RoundTripCase{"True", true}, RoundTripCase{"False", false},
        RoundTripCase{"Absent", nullptr}, RoundTripCase{"EmptyMap", Json::object()},
        RoundTripCase{"EmptyList", Json::array()}, RoundTripCase{"Nul", std::string("a\0b", 3)},
        RoundTripCase{"Infinity", std::numeric_limits<double>::infinity()},
        RoundTripCase{"NegativeInfinity", -std::numeric_limits<double>::infinity()},
        RoundTripCase{"NestedMap", {{"x", {1, "two", {{"y", Json::array()}}}}, {"e", Json::object()}}},
        RoundTripCase{"NestedList", Json::array({Json::array({Json::array({"deep"})}), {{"k", "v"}}})}));

// Keys the core schema would read as something else, or that YAML would split, are quoted;
// a plain word stays bare.
TEST(YamlWrite, EveryKeyReadsBackAsTheSameText) {
  const char *const keys[] = {"1",    "-7", "1.5", "0x1F",           "true",  "null", "~",     "",
                              "a: b", "#c", "- x", "key with space", " lead", "x\ny", "\"q\"", "한글",
                              "&a",   "*a", "[1]"};
  for (const char *key : keys) {
    const Json map = {{key, 1}, {"plain_key.x-y", {{key, "v"}}}};
    const std::string text = yaml2str(map).toStdString();
    EXPECT_EQ(load(text).dump(), map.dump()) << text;
  }
  EXPECT_EQ(yaml2str({{"plain_key.x-y", 1}, {"1", 2}}), "plain_key.x-y: 1\n\"1\": 2");
}

TEST(YamlWrite, WhatCannotReadBackIsRefused) {
  EXPECT_NE(errorOf(yamlSave({{"r", std::numeric_limits<double>::quiet_NaN()}}, "unused.yml"))
                .find("\"not a number\" cannot be written"),
            std::string::npos);
  EXPECT_NE(errorOf(yamlSave({{"t", "caf\xe9"}}, "unused.yml")).find("the text is not valid UTF-8"),
            std::string::npos);
}

TEST(YamlLoad, MergesIntoDefaults) {
  const Json defaults = {{"a", {{"x", 1}, {"y", 2}}}, {"b", {1}}, {"keep", "me"}};
  EXPECT_EQ(load("a:\n  y: 3\nb: [2]\nnew: \"n\"", defaults),
            Json({{"a", {{"x", 1}, {"y", 3}}}, {"b", {2}}, {"keep", "me"}, {"new", "n"}}));
}

TEST(YamlLoad, ReadsPlainScalarsByTheCoreSchema) {
  const Json got = load(
      "i: 12\nplus: +5\noct: 0o17\nhex: 0x1F\nbig: 18446744073709551615\n"
      "r: 1.25\ne: 1e3\ndot: .5\ninf: -.inf\nt: True\nf: FALSE\nn: ~\nempty:\nyes: yes\nword: hello\n"
      "q: '12'\nblock: |\n  two\n  lines\n");
  EXPECT_EQ(got.dump(), Json({{"i", 12},
                              {"plus", 5},
                              {"oct", 15},
                              {"hex", 31},
                              {"big", std::numeric_limits<uint64_t>::max()},
                              {"r", 1.25},
                              {"e", 1000.0},
                              {"dot", 0.5},
                              {"inf", -std::numeric_limits<double>::infinity()},
                              {"t", true},
                              {"f", false},
                              {"n", nullptr},
                              {"empty", nullptr},
                              {"yes", "yes"},
                              {"word", "hello"},
                              {"q", "12"},
                              {"block", "two\nlines\n"}})
                            .dump());
}

TEST(YamlLoad, ConvertsNestedListsAndMapsAtAnyPlace) {
  EXPECT_EQ(load("l:\n- [1, {a: [x]}]\n- {}\n"),
            Json({{"l", Json::array({Json::array({1, {{"a", {"x"}}}}), Json::object()})}}));
}

struct ErrorCase {
  const char *name;
  const char *yaml;
  const char *message;
};
void PrintTo(const ErrorCase &c, std::ostream *os) {
  *os << c.name;
}

class YamlLoadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(YamlLoadError, SaysWhatIsWrongAndKeepsTheDefaults) {
  const Json before = {{"a", {{"x", 1}}}, {"z", 0}};
  Json defaults = before;
  const std::string message = errorOf(yamlLoadInto(defaults, GetParam().yaml));
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  EXPECT_EQ(defaults, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YamlLoadError,
    ::testing::Values(
        ErrorCase{"UnclosedList", "a: [1",
                  "invalid YAML at line 1, column 1: end of sequence flow not found"},
        ErrorCase{"MapValueInline", "a: b: c", "invalid YAML at line 1, column 5: illegal map value"},
        ErrorCase{"BadIndentation", "a:\n  x: 1\n y: 2", "invalid YAML at line 3"},
        ErrorCase{"Empty", "", "expected a map, found nothing"},
        ErrorCase{"TopLevelList", "- 1\n- 2", "YAML at line 1, column 1: expected a map, found a list"},
        ErrorCase{"TopLevelText", "just text", "expected a map, found the scalar \"just text\""},
        ErrorCase{"NumberKey", "z: 1\n1: x", "YAML key at line 2, column 1 is the scalar \"1\", not a text"},
        ErrorCase{"NestedBoolKey", "a:\n  true: x", "YAML key at line 2, column 3 is the scalar \"true\""},
        ErrorCase{"ListKey", "? [k]\n: v", "YAML key at line 1, column 3 is a list, not a text"},
        ErrorCase{"NullKey", ": v", "is nothing, not a text"},
        ErrorCase{"AliasLoop", "a: &x [*x]", "an alias inside its own anchor"}));

TEST(YamlLoad, MapMeetingAScalarFailsAfterTheKeysBeforeIt) {
  Json defaults = {{"z", 0}, {"a", {{"x", 1}}}};
  const std::string message = errorOf(yamlLoadInto(defaults, "z: 2\na: 5\nq: 1"));
  EXPECT_NE(message.find("\"a\" holds a map"), std::string::npos) << message;
  EXPECT_EQ(defaults, Json({{"z", 2}, {"a", {{"x", 1}}}}));
}

class YamlFile : public ::testing::Test {
 protected:
  QString path(const char *name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(YamlFile, SavesUtf8AndLoadsItBack) {
  const Json map = {{"name", "é\\\n"}, {"n", 3}, {"l", {"x"}}};
  QFile old(path("setting.yml"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("stale content that is longer than the new one ..............................");
  old.close();

  runTask(yamlSave(map, path("setting.yml")));
  QFile file(path("setting.yml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), yaml2str(map).toUtf8());

  Json loaded = {{"n", 1}, {"other", true}};
  runTask(yamlLoadIntoFromFile(loaded, path("setting.yml")));
  EXPECT_EQ(loaded, Json({{"n", 3}, {"other", true}, {"name", "é\\\n"}, {"l", {"x"}}}));
}

TEST_F(YamlFile, ErrorsNameTheFile) {
  Json defaults = Json::object();
  const QString missing = path("missing.yml");
  EXPECT_NE(errorOf(yamlLoadIntoFromFile(defaults, missing)).find("cannot read " + missing.toStdString()),
            std::string::npos);

  const QString noFolder = path("no/such/folder.yml");
  EXPECT_NE(errorOf(yamlSave(Json::object(), noFolder)).find("cannot write " + noFolder.toStdString()),
            std::string::npos);

  QFile bad(path("bad.yml"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("a: [1");
  bad.close();
  const std::string message = errorOf(yamlLoadIntoFromFile(defaults, path("bad.yml")));
  EXPECT_NE(message.find("bad.yml: invalid YAML at line 1"), std::string::npos) << message;
  EXPECT_EQ(defaults, Json::object());
}

// Hostile YAML texts: each fails with an error that says what and where, and the defaults stay.
struct HostileYaml {
  const char *what;
  std::string yaml;
  const char *error;
};

std::string laughs(int levels, int width) {
  std::string out = "a0: &a0 [\"lol\"]\n";
  for (int level = 1; level <= levels; ++level) {
    out += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
    for (int i = 0; i < width; ++i) out += (i ? ", *a" : "*a") + std::to_string(level - 1);
    out += "]\n";
  }
  return out;
}

std::string repeated(const std::string &piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string nestedLists(size_t depth) {
  return "a: " + std::string(depth - 1, '[') + std::string(depth - 1, ']');
}

std::string nestedMaps(size_t depth) {
  std::string out;
  for (size_t level = 0; level < depth; ++level) out += std::string(level, ' ') + "k:\n";
  return out + std::string(depth, ' ') + "v: 1\n";
}

TEST(YamlLoad, HostileTextsFailClearlyAndKeepTheDefaults) {
  const std::vector<HostileYaml> cases = {
      {"nine levels of nine aliases", laughs(9, 9), "aliases expand to more than 100000 values"},
      {"an alias inside its own anchor", "a: &x [*x]", "an alias inside its own anchor"},
      {"a real number out of range", "z: 1\nn: 1e400",
       "YAML at line 2, column 4: the number 1e400 is out of range"},
      {"a negative one", "n: [1, -1e400]", "line 1, column 8: the number -1e400 is out of range"},
      {"an integer beyond every real", "n: " + std::string(400, '9'), "line 1, column 4: the number 999"},
      {"lists nested too deep", nestedLists(kYamlMaxDepth + 1), "nests deeper than 128 levels"},
      {"maps nested too deep", nestedMaps(kYamlMaxDepth), "nests deeper than 128 levels"},
      {"aliases of one long text",
       "t: &t \"" + std::string(1 << 16, 'x') + "\"\nl: [" + repeated("*t, ", 300) + "]",
       "aliases expand to more than 16777216 bytes"},
      {"a double quote left open before a line break", "z: 1\na: \"abc\n",
       "line 2, column 4: a quoted text is not closed"},
      {"a single quote left open", "a: 'it''s\nb: 1\n", "a quoted text is not closed"},
      {"a 31-digit integer", "n: 1234567890123456789012345678901",
       "line 1, column 4: the number 1234567890123456789012345678901 is out of range"},
      {"not a number", "n: .nan", "line 1, column 4: \".nan\" (not a number) cannot be read"},
      {"a second document", "a: 1\n---\nb: 2\n", "line 2, column 1: a second document follows the first"},
      {"a NUL in a plain scalar", std::string("a: x\0y\n", 7),
       "YAML at line 1: the text holds the control character U+0000"},
      {"an escape character", "a: 1\nb: \x1b[0m\n",
       "YAML at line 2: the text holds the control character U+001B"},
  };
  for (const HostileYaml &c : cases) {
    const Json before = {{"a", {{"x", 1}}}, {"z", 0}};
    Json defaults = before;
    const std::string message = errorOf(yamlLoadInto(defaults, QString::fromUtf8(c.yaml)));
    EXPECT_NE(message.find(c.error), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(defaults, before) << c.what;
  }
}

TEST_F(YamlFile, InvalidUtf8IsAnErrorNamingTheLine) {
  const struct {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"a stray byte", "a: 1\nb: 2\nc: \"\xff\"\n"},
      {"a cut sequence", "a: 1\nb: 2\nc: \"\xc3\""},
      {"an overlong form", "a: 1\nb: 2\nc: \"\xc0\xaf\""},
      {"a surrogate", "a: 1\nb: 2\nc: \"\xed\xa0\x80\""},
      {"beyond U+10FFFF", "a: 1\nb: 2\nc: \"\xf4\x90\x80\x80\""},
  };
  for (const auto &c : cases) {
    QFile file(path("bad.yml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    Json defaults = {{"c", "kept"}};
    const std::string message = errorOf(yamlLoadIntoFromFile(defaults, path("bad.yml")));
    EXPECT_NE(message.find("YAML at line 3: the text is not valid UTF-8"), std::string::npos)
        << c.what << ": " << message;
    EXPECT_EQ(defaults, Json({{"c", "kept"}})) << c.what;
  }
}

TEST(YamlLoad, ALoneSurrogateIsAnErrorNamingTheLine) {
  QString text = QStringLiteral("a: 1\nb: \"x");
  text += QChar(0xD800);
  text += u'"';
  Json defaults = Json::object();
  EXPECT_EQ(errorOf(yamlLoadInto(defaults, text)), "YAML at line 2: the text is not valid Unicode");
}

TEST(YamlLoad, AliasesWithinTheLimitAreCopies) {
  const Json got = load(laughs(3, 9) + "m: &m {k: [1, 2]}\nn: *m\n");
  EXPECT_EQ(got["a3"].size(), 9u);
  EXPECT_EQ(got["a3"][8][8][8], Json::array({"lol"}));
  EXPECT_EQ(got["n"], Json({{"k", {1, 2}}}));
}

TEST(YamlLoad, ARepeatedKeyKeepsItsPlaceAndTheLastValue) {
  EXPECT_EQ(load("a: 1\nb: 2\na: 3\n").dump(), R"({"a":3,"b":2})");
}

// Many keys at the top and one level down, merged into defaults of as many keys: every key
// lands once, in order. (How the time grows with the count: bench/cobase_bench.cpp.)
TEST(YamlLoad, ManyKeysLoadIntoManyDefaults) {
  constexpr int kKeys = 100'000;
  std::string text;
  Json defaults = Json::object();
  // The defaults are appended directly: setting a new key through operator[] searches the keys
  // before it, and the setup alone would take seconds.
  auto &entries = defaults.get_ref<Json::object_t &>();
  for (int i = 0; i < kKeys; ++i) {
    text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
    entries.Container::emplace_back("d" + std::to_string(i), -1);
  }
  defaults["k7"] = "old";
  runTask(yamlLoadInto(defaults, QString::fromStdString(text)));
  ASSERT_EQ(defaults.size(), size_t(2 * kKeys));
  EXPECT_EQ(defaults["k7"], 7);
  EXPECT_EQ(defaults["k99999"], 99999);
  EXPECT_EQ(defaults.items().begin().key(), "d0");
}

TEST_F(YamlFile, AValueDeeperThanTheLoaderReadsIsNotWritten) {
  Json deep = 1;
  for (size_t level = 0; level <= kYamlMaxDepth; ++level) {
    Json outer = Json::object();
    outer["k"] = std::move(deep);
    deep = std::move(outer);
  }
  QFile old(path("setting.yml"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("kept: true\n");
  old.close();
  const std::string message = errorOf(yamlSave(deep, path("setting.yml")));
  EXPECT_NE(message.find("nests deeper than 128 levels"), std::string::npos) << message;
  Json loaded = Json::object();
  runTask(yamlLoadIntoFromFile(loaded, path("setting.yml")));
  EXPECT_EQ(loaded, Json({{"kept", true}}));
}

}  // namespace
