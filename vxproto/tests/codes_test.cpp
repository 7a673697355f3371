#include "vxproto/codes.h"
#include "vxproto/field_defs.h"

#include <gtest/gtest.h>

namespace {

// Every listed constant resolves to itself, in a class's table order.
template <class Code>
void expectListedResolve(std::initializer_list<const char *> texts) {
  auto listed = Code::listed();
  ASSERT_EQ(listed.size(), texts.size());
  size_t i = 0;
  for (const char *text : texts) {
    const Code &c = *listed[i++];
    EXPECT_EQ(c.code(), QString::fromUtf8(text));
    EXPECT_TRUE(c.known()) << text;
    EXPECT_TRUE(Code::fromStr(text) == c) << text;
  }
}

TEST(Codes, EveryConstantResolvesToItselfInTableOrder) {
  expectListedResolve<DataType>(
      {"cm", "ki", "ti", "sc", "sg", "si", "wd", "cg", "ci", "cfg", "dd", "bd", "bl"});
  expectListedResolve<NoteType>({"pr", "vr", "ph", "jb", "td", "cm", "gg", "gl", "tg", "ti", "kg", "kn",
                                 "memoSub", "noteSub", "sp", "ks", "dd", "fl"});
  expectListedResolve<NoteClass>({"m", "n", "mg", "mb", "nb", "mtg", "mt", "mltg", "mlt", "d"});
  expectListedResolve<HistoryAct>({"ad", "md", "dt"});
  expectListedResolve<LinkType>({"o", "c", "i", "t"});
  expectListedResolve<UserLevel>({"admin", "user", "guest", "pending", "block"});
}

TEST(Codes, IdentityNotTextDecidesEquality) {
  EXPECT_TRUE(NoteType::fromStr("kn") == NoteType::kn);
  EXPECT_FALSE(NoteType::kn == NoteType::kg);
  // Same text, different kinds of code: DataType "cm" and NoteType "cm" are unrelated constants.
  EXPECT_EQ(DataType::cm.code(), NoteType::cm.code());

  NoteType a = NoteType::fromStr("zz");
  NoteType b = NoteType::fromStr("zz");
  EXPECT_EQ(a.code(), "zz");
  EXPECT_FALSE(a.known());
  EXPECT_FALSE(a == b);
  for (const NoteType *c : NoteType::listed()) EXPECT_FALSE(a == *c);
  NoteType copy = a;
  EXPECT_TRUE(copy == a);  // a copy is the same code

  NoteType none;
  EXPECT_EQ(none.code(), "");
  EXPECT_FALSE(none.known());
  EXPECT_FALSE(none == none);
}

TEST(Codes, EmptyTextIsAnUnknownCodeWithTheEmptyText) {
  DataType e = DataType::fromStr("");
  EXPECT_EQ(e.code(), "");
  EXPECT_FALSE(e.known());
}

TEST(Codes, UserLevelShortFormsAreLowerCaseOnly) {
  EXPECT_TRUE(UserLevel::fromStr("a") == UserLevel::admin);
  EXPECT_TRUE(UserLevel::fromStr("u") == UserLevel::user);
  EXPECT_TRUE(UserLevel::fromStr("g") == UserLevel::guest);
  UserLevel upper = UserLevel::fromStr("A");
  EXPECT_FALSE(upper.known());
  EXPECT_EQ(upper.code(), "A");
  EXPECT_FALSE(UserLevel::fromStr("p").known());
}

TEST(Codes, DgIsAClassButNotResolvedFromText) {
  EXPECT_TRUE(NoteClass::dg.known());
  NoteClass read = NoteClass::fromStr("dg");
  EXPECT_FALSE(read.known());
  EXPECT_EQ(read.code(), "dg");
  EXPECT_FALSE(read == NoteClass::dg);
}

TEST(FieldDefs, MissingKeysReadAsTheirDefaults) {
  const Json attr = Json::object();
  EXPECT_EQ(FieldDefStr::name.read(attr), std::nullopt);
  EXPECT_EQ(FieldDefStr::keyAttr.read(attr), std::nullopt);
  EXPECT_EQ(FieldDefStr::status.read(attr), QString("open"));
  EXPECT_EQ(FieldDefStr::icon.read(attr), QString(""));
  EXPECT_EQ(FieldDefStr::docWidth.read(attr), QString("infinite"));
  EXPECT_EQ(FieldDefInt::chCnt.read(attr), -1);
  EXPECT_EQ(FieldDefInt::expectMin.read(attr), 480);
  EXPECT_EQ(FieldDefInt::ver.read(attr), 0);
  EXPECT_FALSE(FieldDefBool::enc.read(attr));
  // Null is read as missing.
  EXPECT_EQ(FieldDefStr::status.read(Json{{"status", nullptr}}), QString("open"));
}

TEST(FieldDefs, WritingTheDefaultRemovesTheKey) {
  Json attr = {{"status", "closed"}, {"chCnt", 12}, {"grp", true}, {"name", "a"}};
  FieldDefStr::status.write(attr, QString("open"));
  FieldDefInt::chCnt.write(attr, -1);
  FieldDefBool::grp.write(attr, false);
  FieldDefStr::name.write(attr, std::nullopt);
  EXPECT_EQ(attr, Json::object());
  EXPECT_EQ(FieldDefStr::status.read(attr), QString("open"));

  FieldDefStr::name.write(attr, QString("Plan"));
  FieldDefStr::icon.write(attr, QString(""));  // the default of "icon"
  FieldDefInt::ver.write(attr, 3);
  FieldDefBool::pin.write(attr, true);
  EXPECT_EQ(attr, (Json{{"name", "Plan"}, {"ver", 3}, {"pin", true}}));
  FieldDefStr::name.write(attr, QString(""));  // "name" has no default: empty is a value
  EXPECT_EQ(attr["name"], "");
}

TEST(FieldDefs, AValueOfTheWrongKindIsRefusedNamingTheKey) {
  const Json attr = {{"name", 5}, {"ver", "3"}, {"enc", 1}};
  try {
    FieldDefStr::name.read(attr);
    FAIL() << "read a number as a text";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "attribute \"name\" is not a text");
  }
  EXPECT_THROW(FieldDefInt::ver.read(attr), std::runtime_error);
  EXPECT_THROW(FieldDefBool::enc.read(attr), std::runtime_error);
}

TEST(FieldDefs, ExtraKeysCarryTheirTexts) {
  EXPECT_STREQ(ExtraType::up.key, "up");
  EXPECT_STREQ(ExtraType::popupCaretPos.key, "popupCaretPos");
  EXPECT_STREQ(FieldDefStr::keyAttr.key, "key");
}

}  // namespace
