#include <gtest/gtest.h>

#include "view_test_util.h"

#include "item_fixture.h"
#include "render_fixture.h"
#include "testing/contrast.h"
#include "vxedit/items/check_box.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/icon_table.h"
#include "vxedit/items/item_button.h"

namespace {

Json chk(int vv, bool tri) {
  return {{"ty", "im"}, {"itype", "chk"}, {"vv", vv}, {"tri", tri}};
}

using InlineItems = ItemFixture;

TEST_F(InlineItems, TristateCheckBoxCyclesWithOneUndoStepAndAChangeMarkPerClick) {
  load(Json::array({"a", chk(0, true), "b"}));
  const int states[] = {2, 1, 0};
  size_t undoBefore = doc->undoList.size();
  for (int i = 0; i < 3; ++i) {
    show(1);
    click({12, 7});
    EXPECT_EQ(itemAt(1)["vv"], states[i]) << i;
    EXPECT_EQ(doc->undoList.size(), undoBefore + 1) << i;
    undoBefore = doc->undoList.size();
    EXPECT_EQ(subDoc()->marks, i + 1);
    EXPECT_EQ(controller->lineRefreshes, i + 1);
  }
  EXPECT_EQ(line->text().size(), 3);  // the item is still one character between "a" and "b"
  // Each step undoes alone: 0 -> 1 -> 2 -> 0.
  const int undone[] = {1, 2, 0};
  for (int u : undone) {
    doc->actUndo(std::nullopt);
    EXPECT_EQ(itemAt(1)["vv"], u);
  }
}

TEST_F(InlineItems, PlainCheckBoxTogglesAndALongPressMakesItTristate) {
  load(Json::array({chk(0, false)}));
  show(0);
  click({12, 7});
  EXPECT_EQ(itemAt(0)["vv"], 1);
  show(0);
  click({12, 7});
  EXPECT_EQ(itemAt(0)["vv"], 0);

  load(Json::array({chk(1, false)}));
  show(0);
  const size_t undoBefore = doc->undoList.size();
  press({12, 7});
  CoClock::advance(600);
  release({12, 7});
  EXPECT_EQ(itemAt(0), Json::parse(R"({"ty":"im","itype":"chk","vv":2,"tri":true})"));
  // The same recorded path as a click: one undo step and a change mark.
  EXPECT_EQ(doc->undoList.size(), undoBefore + 1);
  EXPECT_EQ(subDoc()->marks, 1);
  EXPECT_EQ(controller->lineRefreshes, 1);
  show(0);
  press({12, 7});
  CoClock::advance(600);
  release({12, 7});
  EXPECT_EQ(itemAt(0), Json::parse(R"({"ty":"im","itype":"chk","vv":0,"tri":false})"));
  EXPECT_EQ(subDoc()->marks, 2);
  doc->actUndo(std::nullopt);
  EXPECT_EQ(itemAt(0), Json::parse(R"({"ty":"im","itype":"chk","vv":2,"tri":true})"));
  doc->actUndo(std::nullopt);
  EXPECT_EQ(itemAt(0), Json::parse(R"({"ty":"im","itype":"chk","vv":1,"tri":false})"));
}

TEST_F(InlineItems, CheckBoxLooksByItsState) {
  load(Json::array({chk(0, true), chk(1, true), chk(2, true), chk(1, false)}));
  QImage strip(4 * 30, 20, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::white);
  QPainter p(&strip);
  for (int i = 0; i < 4; ++i) {
    show(i);
    auto *box = findBox<VxeCheckBox>(host.root());
    ASSERT_NE(box, nullptr);
    if (i == 2) {
      EXPECT_EQ(box->fillColor(), QColor::fromRgba(VxeCheckBox::kTriFill));
    }
    if (i == 0) {
      EXPECT_EQ(box->borderColor(), QColor::fromRgba(VxeCheckBox::kTriBorder));
    }
    if (i == 3) {
      EXPECT_EQ(box->borderColor(), QColor::fromRgba(VxeCheckBox::kPlainBorder));
    }
    p.drawImage(i * 30, 2, host.renderToImage().copy(0, 0, 25, 15));
  }
  p.end();
  keepImage(strip, "check-boxes");
  // Empty: the centre stays white; checked and in progress fill it.
  EXPECT_EQ(strip.pixelColor(12, 9), QColor(Qt::white));
  EXPECT_NE(strip.pixelColor(30 + 7, 9), QColor(Qt::white));
}

TEST_F(InlineItems, WebLinkOpensOnCtrlPressOrDoubleClickButNotOnAPlainClick) {
  setWebLinkPublishPrefix("https://pages.example.org/publish/");
  load(Json::array(
      {{{"ty", "im"}, {"itype", "link"}, {"name", "Docs"}, {"url", "https://example.com/docs"}},
       {{"ty", "im"}, {"itype", "link"}, {"name", "Pub"}, {"url", "https://pages.example.org/publish/k9"}},
       {{"ty", "im"}, {"itype", "link"}, {"name", "Evil"}, {"url", "file:///etc/passwd"}}}));
  show(0);
  keepImage(host.renderToImage(), "web-link");
  click({10, 10});
  EXPECT_TRUE(opened.isEmpty());
  click({10, 10}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(opened, QStringList{"https://example.com/docs"});
  controller->keyStatus.ctrl = true;  // Ctrl held as the controller saw it
  click({10, 10});
  EXPECT_EQ(opened.size(), 2);
  EXPECT_FALSE(controller->keyStatus.ctrl);  // taken by the open
  press({10, 10});
  CoClock::advance(20);
  release({10, 10});
  CoClock::advance(100);
  press({10, 10});
  CoClock::advance(20);
  release({10, 10});
  CoClock::advance(400);
  EXPECT_EQ(opened.size(), 3);

  show(1);
  click({10, 10}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(opened.size(), 3);  // a published note does not go to the browser
  EXPECT_TRUE(tunnel->calls.contains("openPublish k9"));

  show(0);
  click({10, 10}, Qt::RightButton);
  EXPECT_TRUE(tunnel->calls.contains("editLink 0"));
  EXPECT_EQ(subDoc()->marks, 1);
  setWebLinkPublishPrefix({});
}

TEST_F(InlineItems, RefusedWebLinkNeverReachesTheBrowser) {
  load(Json::array({{{"ty", "im"}, {"itype", "link"}, {"name", "x"}, {"url", "javascript:alert(1)"}}}));
  show(0);
  click({10, 10}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(InlineItems, DocumentLinkNamesAndOpening) {
  struct Row {
    const char *stored;
    std::optional<QString> current;
    const char *label;
  };
  const Row rows[] = {
      {"", QString("Linked note"), "Linked note"},
      {"", std::nullopt, "<DeletedNote>"},
      {"Plans", std::nullopt, "Plans<DeletedNote>"},
      {"Plans", QString("Renamed"), "Plans"},
  };
  for (const Row &r : rows) {
    tunnel->name = r.current;
    load(Json::array(
        {{{"ty", "im"}, {"itype", "doc"}, {"name", r.stored}, {"gsId", "u.7.42"}, {"lineUid", 5}}}));
    show(0);
    auto *button = findBox<ItemButton>(host.root());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->spec().label, r.label);
  }
  keepImage(host.renderToImage(), "doc-link");
  click({10, 10});
  EXPECT_TRUE(tunnel->calls.contains("openNote u.7.42 5"));
  auto *tip = findBox<TooltipBox>(host.root());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->tooltipText().contains("the found line"));
  // The stored map is untouched by the correction.
  EXPECT_EQ(itemAt(0)["name"], "Plans");
}

TEST_F(InlineItems, IconItemsFallBackAndUnknownKindsShowTheirName) {
  iconInit();
  load(Json::array({{{"ty", "im"}, {"itype", "icon"}, {"id", 3}},
                    {{"ty", "im"}, {"itype", "icon"}, {"id", "f.no_such"}},
                    {{"ty", "im"}, {"itype", "icon"}, {"id", "f.home"}, {"cr", "#ffff0000"}},
                    {{"ty", "im"}, {"itype", "sticker"}}}));
  show(0);
  EXPECT_EQ(findBox<IconBox>(host.root())->glyph(), IconTable::g().entries().front().icon);
  show(1);
  EXPECT_EQ(findBox<IconBox>(host.root())->glyph(), *materialGlyph("device_unknown"));
  show(2, 14);
  IconBox *icon = findBox<IconBox>(host.root());
  EXPECT_EQ(icon->size(), QSizeF(19, 19));
  EXPECT_EQ(icon->color(), QColor(Qt::red));
  show(3);
  auto *label = findBox<LabelBox>(host.root());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "<Unknown(sticker)>");
  EXPECT_EQ(host.root()->child()->size().height(), 20);
  keepImage(host.renderToImage(), "unknown-item");
}

TEST_F(InlineItems, AlarmButtonShowsItsLabelInItsColour) {
  qputenv("TZ", "UTC");
  tzset();
  load(Json::array({{{"ty", "im"},
                     {"itype", "alarm"},
                     {"id", 1},
                     {"name", "Call"},
                     {"at", "2026-06-15T16:30:00.000"},
                     {"mode", "onetime"}},
                    {{"ty", "im"},
                     {"itype", "alarm"},
                     {"id", 2},
                     {"name", ""},
                     {"at", "2026-06-15T09:00:00.000"},
                     {"mode", "onetime"}}}));
  show(0);
  auto *b = findBox<ItemButton>(host.root());
  EXPECT_EQ(b->spec().label, "Call - 02:30");
  EXPECT_EQ(b->spec().style.text, QColor::fromRgba(ItemColors::alarmSoon));
  EXPECT_EQ(findBox<TooltipBox>(host.root())->tooltipText(), "Today 16:30");
  keepImage(host.renderToImage(), "alarm");
  // A passed alarm's grey reads as text on the page of either brightness (the application's
  // white light page, its dark page and list).
  const struct {
    bool dark;
    QRgb grey;
    std::vector<QColor> pages;
  } themes[] = {{false, ItemColors::alarmPassedLight, {Qt::white}},
                {true, ItemColors::alarmPassed, {QColor(0x30, 0x30, 0x30), QColor(0x21, 0x21, 0x21)}}};
  for (const auto &t : themes) {
    SCOPED_TRACE(t.dark ? "dark" : "light");
    tunnel->dark = t.dark;
    show(1);
    b = findBox<ItemButton>(host.root());
    EXPECT_EQ(b->spec().label, "Passed");
    EXPECT_EQ(b->spec().style.text, QColor::fromRgba(t.grey));
    for (const QColor &page : t.pages)
      EXPECT_GE(contrast(b->spec().style.text, page), 4.5) << page.name().toStdString();
  }
}

}  // namespace
