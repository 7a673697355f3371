#include "app/notescreen/title_state.h"

#include "vxnet/net.h"

#include <gtest/gtest.h>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnote/note_item.h"

namespace {

NoteItem::Ptr note() {
  RecordNote rec;
  rec.id = 5;
  rec.setType("kn");
  auto item = std::make_shared<NoteItem>(rec);
  item->attr["mcls"] = "n";
  return item;
}

QStringList labels(const std::vector<TitleBadge> &badges) {
  QStringList out;
  for (const TitleBadge &b : badges) out << b.label;
  return out;
}

TEST(TitleState, PublishAddressIsHttpsBaseAndAnEncodedKeyOnly) {
  EXPECT_EQ(publishAddress("https://pub.example.com", "k1")->toString(),
            "https://pub.example.com/publish/k1");
  EXPECT_EQ(publishAddress("https://pub.example.com/", "a/../b?x#y")->toString(QUrl::FullyEncoded),
            "https://pub.example.com/publish/a%2F..%2Fb%3Fx%23y");
  EXPECT_FALSE(publishAddress("http://pub.example.com", "k"));
  EXPECT_FALSE(publishAddress("javascript:alert(1)", "k"));
  EXPECT_FALSE(publishAddress("file:///etc/passwd", "k"));
  EXPECT_FALSE(publishAddress("https://pub.example.com", ""));
}

// Without an override the badge uses the deliverable's configured publication base; an empty
// override goes back to it.
TEST(TitleState, ThePublicationBaseIsTheConfiguredOneUnlessReplaced) {
  setPublishBase(QString());
  EXPECT_EQ(publishBase(), Net::bases().publish);
  EXPECT_TRUE(publishAddress(publishBase(), "k"));  // the configured base is an https address
  setPublishBase("https://pub.example.com");
  EXPECT_EQ(publishBase(), "https://pub.example.com");
  setPublishBase(QString());
  EXPECT_EQ(publishBase(), Net::bases().publish);
}

TEST(TitleState, AWebBadgeFromAnotherUsersAttributeOpensOnlyThePublicationPage) {
  setPublishBase("https://pub.example.com");
  NoteItem::Ptr n = note();
  n->attr["pub"] = "javascript:alert(document.cookie)";
  const std::vector<TitleBadge> badges = titleBadges(*n, false);
  ASSERT_EQ(labels(badges), QStringList{"Web"});
  ASSERT_TRUE(badges[0].url);
  EXPECT_EQ(badges[0].url->scheme(), "https");
  EXPECT_EQ(badges[0].url->host(), "pub.example.com");
  EXPECT_TRUE(badges[0].url->path().startsWith("/publish/"));
}

// "pub" holds the page address the publish page wrote (or, from older notes, a bare key): the
// badge takes only the key out of it and puts it behind the configured base.
TEST(TitleState, TheWebBadgeOfAStoredAddressOpensItsKeyBehindTheConfiguredBase) {
  setPublishBase("https://pub.example.com");
  const struct {
    const char *pub, *url;
  } cases[] = {
      {"https://pub.example.com/publish/k9", "https://pub.example.com/publish/k9"},
      {"https://elsewhere.example/publish/k9", "https://pub.example.com/publish/k9"},
      {"k9", "https://pub.example.com/publish/k9"},
      {"https://pub.example.com/publish/a%3Fb", "https://pub.example.com/publish/a%3Fb"},
  };
  for (const auto &c : cases) {
    NoteItem::Ptr n = note();
    n->attr["pub"] = c.pub;
    const std::vector<TitleBadge> badges = titleBadges(*n, false);
    ASSERT_EQ(labels(badges), QStringList{"Web"}) << c.pub;
    ASSERT_TRUE(badges[0].url) << c.pub;
    EXPECT_EQ(badges[0].url->toString(QUrl::FullyEncoded), c.url) << c.pub;
  }
  // An address that names no key opens nothing.
  NoteItem::Ptr n = note();
  n->attr["pub"] = "https://pub.example.com/publish/";
  EXPECT_FALSE(titleBadges(*n, false)[0].url);
}

TEST(TitleState, BadgesPerNoteState) {
  setPublishBase("https://pub.example.com");
  NoteItem::Ptr pub = note();
  pub->pubKey = QString("key");
  pub->isDemo = true;
  EXPECT_EQ(labels(titleBadges(*pub, false)), (QStringList{"Web", "Demo"}));
  EXPECT_EQ(titleBadges(*pub, false)[0].url->toString(), "https://pub.example.com/publish/key");
  EXPECT_EQ(titleEditMode(*pub, false), TitleEdit::editable);
  pub->isDemo = false;
  EXPECT_EQ(labels(titleBadges(*pub, false)), (QStringList{"Web", "ReadOnly"}));
  EXPECT_EQ(titleEditMode(*pub, false), TitleEdit::selectOnly);
  EXPECT_TRUE(titleBadges(*pub, true).empty());

  NoteItem::Ptr n = note();
  n->docEditModeSet("view");
  n->flagAdd();
  n->attr["qna"] = true;
  EXPECT_EQ(labels(titleBadges(*n, false)), (QStringList{"View", "Archive", "Q&A"}));
  EXPECT_TRUE(titleBadges(*NoteItem::noteItemNew(), false).empty());

  NoteItem::Ptr enc = note();
  enc->attr["enc"] = true;
  EXPECT_EQ(titleEditMode(*enc, false), TitleEdit::selectOnly);
  enc->password = QString("pw");
  EXPECT_EQ(titleEditMode(*enc, false), TitleEdit::editable);
  EXPECT_EQ(titleEditMode(*enc, true), TitleEdit::locked);
}

TEST(TitleState, TitleCentresAbove795ForNormalAnd1295ForWide) {
  struct Case {
    double width;
    const DocWidth *docWidth;
    bool centred;
    int content;
  };
  const Case cases[] = {{795, &DocWidth::normal, false, 700},
                        {796, &DocWidth::normal, true, 700},
                        {1295, &DocWidth::wide, false, 1200},
                        {1296, &DocWidth::wide, true, 1200},
                        {5000, &DocWidth::infinite, false, 1200}};
  for (const Case &c : cases) {
    const TitleLayout l = titleLayout(c.width, *c.docWidth);
    EXPECT_EQ(l.centred, c.centred) << c.width;
    EXPECT_EQ(l.contentWidth, c.content) << c.width;
  }
}

TEST(TitleState, PathBarShowsTheEnclosingLinesOutermostFirst) {
  VxeDoc doc;
  doc.rootSubDoc()->initRoot(Json::parse(R"({"u":1,"a":{"p":1},"c":[""],"l":[
      {"u":2,"a":{"p":1},"c":["Top"],"l":[{"u":3,"a":{"p":1},"c":["Middle"],"l":[{"u":4,"a":{"p":1},"c":["Deep"]}]}]}]})"),
                             false);
  EXPECT_EQ(pathBarTexts(*doc.rootSubDoc()->lineByUid(4)), (QStringList{"Top", "Middle"}));
  EXPECT_TRUE(pathBarTexts(*doc.rootSubDoc()->lineByUid(2)).isEmpty());
}

}  // namespace

#include "app/notescreen/note_setting.h"

namespace {

TEST(NoteSetting, TapsToggleAndCloseAnswersOnlyAfterATap) {
  NoteSettingState s(DocPadding::normal, DocWidth::infinite);
  EXPECT_FALSE(s.closeResult());
  s.tapWide();
  s.tapWide();
  ASSERT_TRUE(s.closeResult());
  EXPECT_EQ(s.closeResult()->width, DocWidth::infinite);
  s.tapPaddingNormal();
  EXPECT_EQ(s.padding, DocPadding::compact);
  s.tapWidthNormal();
  EXPECT_EQ(s.width, DocWidth::normal);
  s.tapWidthNormal();
  EXPECT_EQ(s.width, DocWidth::infinite);
}

TEST(NoteSetting, FactsOfTheOpenNote) {
  EXPECT_EQ(noteSettingFacts("ab\ncd", 4, 5, "u1", true),
            (QStringList{"LineCount: 2", "CharacterCount: 5", "Revision number: 4", "DocVersion: 5",
                         "Uuid: u1", "DynamicMode: true"}));
}

}  // namespace
