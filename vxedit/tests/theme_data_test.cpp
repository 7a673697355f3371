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
    const VxeThemeData t = base.merge({c.fontSize, c.indentWidth});
    EXPECT_EQ(t.defaultLineStyle.fontSize, c.wantFontSize);
    EXPECT_EQ(t.indentWidth, c.wantIndent);
    // Everything else stays the theme's.
    EXPECT_EQ(t.defaultLineStyle.color, base.defaultLineStyle.color);
    EXPECT_EQ(t.boldStyle, base.boldStyle);
    EXPECT_EQ(t.linePadding, base.linePadding);
    EXPECT_EQ(t.textSelectionColor, base.textSelectionColor);
    EXPECT_EQ(t.checkColor, base.checkColor);
  }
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
    EXPECT_EQ(t.defaultLineStyle.color, c.dark ? QColor(Qt::white) : QColor(Qt::black));
    EXPECT_EQ(t.textSelectionColor, want.textSelectionColor);
    EXPECT_EQ(t.lineFocus, want.lineFocus);
    EXPECT_EQ(t.checkColor, want.checkColor);
    EXPECT_EQ(t.defaultLineStyle.fontSize, 20);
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
