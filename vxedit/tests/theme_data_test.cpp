#include <gtest/gtest.h>
#include <QPalette>
#include <QWidget>

#include "vxedit/theme/theme_data.h"

namespace {

TEST(VxeThemeMerge, ApplicationFontSizeWinsWhereSetAndItsIndentWidthAlways) {
  struct Case {
    std::optional<qreal> fontSize;
    qreal indentWidth;
    qreal wantFontSize, wantIndent;
  };
  const Case cases[] = {
      {std::nullopt, 14, 16, 14},  // nothing of the application's but the indent
      {18, 14, 18, 14},
      {std::nullopt, 22, 16, 22},  // an indent equal to the fallback's is no "unset"
      {12, 30, 12, 30},
  };
  VxeThemeData base = VxeThemeData::fallback(false, 16);
  base.indentWidth = 9;  // the application's indent replaces even a theme's own
  for (const Case &c : cases) {
    SCOPED_TRACE(c.wantFontSize * 100 + c.wantIndent);
    const VxeThemeData t = base.merge(VxeThemeData::ofApplication({c.fontSize, c.indentWidth}));
    EXPECT_EQ(t.defaultLineTheme.textStyle.fontSize, c.wantFontSize);
    EXPECT_EQ(t.indentWidth, c.wantIndent);
    // Everything else stays the theme's: family, height and colour of the line, its padding,
    // the attribute styles and every colour.
    EXPECT_EQ(t.defaultLineTheme.textStyle.height, 1.3);
    EXPECT_EQ(t.defaultLineTheme.textStyle.color, base.defaultLineTheme.textStyle.color);
    EXPECT_EQ(t.defaultLineTheme.textStyle.family, base.defaultLineTheme.textStyle.family);
    EXPECT_EQ(t.defaultLineTheme.padding, base.defaultLineTheme.padding);
    EXPECT_EQ(t.attributeTheme, base.attributeTheme);
    EXPECT_EQ(t.textSelectionColor, base.textSelectionColor);
    EXPECT_EQ(t.fontRed, base.fontRed);
    EXPECT_EQ(t.checkBoxColor, base.checkBoxColor);
  }
}

TEST(VxeThemeMerge, SetColoursAndStylesOfTheOtherWinTheRestStays) {
  const VxeThemeData a = VxeThemeData::fallback(false);
  VxeThemeData b = VxeThemeData::ofApplication({std::nullopt, 14});
  b.fontRed = QColor(1, 2, 3);
  b.fontGrey = QColor(4, 5, 6);  // the grey and the check box colour stay the first's
  b.checkBoxColor = QColor(7, 8, 9);
  AttributeTheme attrs = *a.attributeTheme;
  attrs.heading1.textStyle.fontSize = 40;
  attrs.codeBlock.linePadding.reset();  // unset line padding keeps the first's
  b.attributeTheme = attrs;
  const VxeThemeData m = a.merge(b);
  EXPECT_EQ(m.fontRed, QColor(1, 2, 3));
  EXPECT_EQ(m.fontBlue, a.fontBlue);
  EXPECT_EQ(m.fontGrey, a.fontGrey);
  EXPECT_EQ(m.checkBoxColor, a.checkBoxColor);
  EXPECT_EQ(m.attributeTheme->heading1.textStyle.fontSize, 40);
  EXPECT_EQ(m.attributeTheme->heading1.textStyle.weight, 300);
  EXPECT_EQ(m.attributeTheme->codeBlock.linePadding, EdgeInsets::all(0));

  // Without attribute or toolbar themes, the other keeps the first's.
  VxeThemeData first = a;
  first.toolbarTheme = ToolbarTheme::fallback(QPalette());
  const VxeThemeData kept = first.merge(VxeThemeData::ofApplication({}));
  EXPECT_EQ(kept.attributeTheme, first.attributeTheme);
  EXPECT_EQ(kept.toolbarTheme, first.toolbarTheme);
  // A first theme without them takes the other's.
  VxeThemeData bare = VxeThemeData::ofApplication({});
  EXPECT_EQ(bare.merge(first).attributeTheme, first.attributeTheme);
}

TEST(VxeThemeEquality, BrightnessChangesItAColourCodeDoesNot) {
  const VxeThemeData light = VxeThemeData::fallback(false), dark = VxeThemeData::fallback(true);
  EXPECT_FALSE(light == dark);  // the line colour differs, so every dependent rebuilds
  VxeThemeData redder = light;
  redder.fontRed = QColor(Qt::darkRed);
  EXPECT_TRUE(light == redder);
  VxeThemeData bigHeading = light;
  bigHeading.attributeTheme->heading2.textStyle.fontSize = 30;
  EXPECT_FALSE(light == bigHeading);
}

// What builds spans over the fallback alone (list prefixes, paragraph padding, check boxes) takes
// its default line style: 15 high, line height 1.3, padding 2 above and below.
TEST(VxeThemeFallback, TheDefaultLineIsFifteenHighInBothBrightnesses) {
  for (bool dark : {false, true}) {
    const LineTheme &line = VxeThemeData::fallback(dark).defaultLineTheme;
    EXPECT_EQ(line.textStyle.fontSize, 15) << dark;
    EXPECT_EQ(line.textStyle.height, 1.3) << dark;
    EXPECT_EQ(line.padding, EdgeInsets::ltrb(0, 2, 0, 2)) << dark;
  }
}

TEST(VxeThemeAttributes, HeadingsAndBlocksDeriveFromTheLineTheme) {
  const VxeThemeData t = VxeThemeData::fallback(true, 15);
  const AttributeTheme &a = *t.attributeTheme;
  struct Case {
    const LineTheme *heading;
    qreal size;
    int weight;
    qreal gap;
  } cases[] = {{&a.heading1, 34, 300, 16}, {&a.heading2, 24, 400, 8}, {&a.heading3, 20, 500, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(c.heading->textStyle.fontSize, c.size);
    EXPECT_EQ(c.heading->textStyle.weight, c.weight);
    EXPECT_EQ(c.heading->textStyle.height, 1.15);
    EXPECT_NEAR(c.heading->textStyle.color->alphaF(), 0.7, 0.01);
    EXPECT_EQ(c.heading->textStyle.color->rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(c.heading->padding, EdgeInsets::ltrb(0, c.gap, 0, c.gap));
  }
  EXPECT_EQ(a.blockA, a.blockB);
  EXPECT_TRUE(a.blockA.inheritLineStyle);
  EXPECT_FALSE(a.codeBlock.inheritLineStyle);
  EXPECT_EQ(a.codeBlock.textStyle->family, themeMonospaceFamily());
  EXPECT_EQ(a.codeBlock.textStyle->fontSize, 14);
  EXPECT_EQ(a.link.underline, true);
#if !defined(Q_OS_MACOS) && !defined(Q_OS_IOS)
  EXPECT_EQ(themeMonospaceFamily(), QStringLiteral("Consolas"));
#endif
}

QPalette paletteOf(QColor window, QColor text) {
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  return p;
}

TEST(VxeThemeGet, FollowsTheBrightnessOfTheContextAndTakesTheApplicationsValues) {
  struct Case {
    const char *name;
    QColor window, text;
    bool dark;
  };
  const Case cases[] = {
      {"dark", QColor(0x30, 0x30, 0x30), Qt::white, true},
      {"light", Qt::white, Qt::black, false},
      {"light grey on black", Qt::black, QColor(0xC0, 0xC0, 0xC0), true},
  };
  const EditorThemeValues app{20, 26};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QWidget context;
    context.setPalette(paletteOf(c.window, c.text));
    const VxeThemeData t = vxeThemeDataGet(context, app);
    const VxeThemeData want = VxeThemeData::fallback(c.dark);
    EXPECT_EQ(t.defaultLineTheme.textStyle.color, c.dark ? QColor(Qt::white) : QColor(Qt::black));
    EXPECT_EQ(t.textSelectionColor, want.textSelectionColor);
    EXPECT_EQ(t.lineFocus, want.lineFocus);
    EXPECT_EQ(t.checkBoxColor, want.checkBoxColor);
    EXPECT_EQ(t.defaultLineTheme.textStyle.fontSize, 20);
    EXPECT_EQ(t.indentWidth, 26);
  }
}

TEST(VxeThemeGet, AChildWidgetTakesItsParentsBrightness) {
  QWidget parent;
  parent.setPalette(paletteOf(QColor(0x21, 0x21, 0x21), Qt::white));
  QWidget child(&parent);
  EXPECT_EQ(vxeThemeDataGet(child, {}).textSelectionColor, QColor::fromRgba(0xFF969696));
}

}  // namespace
