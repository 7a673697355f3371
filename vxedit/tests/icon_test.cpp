#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "vxedit/items/icon_font.h"
#include "vxedit/items/icon_table.h"

namespace {

int inkPixels(const QImage &img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
  return n;
}

QImage drawn(const IconGlyph &g, int side = 24) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  paintIcon(p, g, {0, 0}, side, Qt::black);
  p.end();
  return img;
}

}  // namespace

TEST(IconTable, InitFillsTheFixedOrderOnceEvenWhenRunTwice) {
  iconInit();
  iconInit();
  const IconTable &t = IconTable::g();
  ASSERT_EQ(t.size(), 184);
  EXPECT_EQ(t.entries().front().id, "f.search");
  EXPECT_EQ(t.entries().back().id, "f.next_plan");
  EXPECT_EQ(t.entries()[1].id, "f.home");
}

TEST(IconTable, IdsCarryTheirFamilyPrefixAndSpecialGlyphs) {
  iconInit();
  const IconTable &t = IconTable::g();
  struct Row {
    const char *id;
    QString family;
    char32_t codePoint;
  };
  const Row rows[] = {
      {"f.search", IconFamily::material, 0xE8B6},
      {"f.copy", IconFamily::material, 0xE14D},  // the content-copy glyph
      {"antDesign.code_square", IconFamily::antDesign, 0xE6BF},
      {"communityIcons.file_tree_mco", IconFamily::community, 0xF645},
      {"communityIcons.box_mco", IconFamily::community, 0xF0D4},
      {"communityIcons.border_bottom_variant", IconFamily::community, 0xF8A1},
      {"communityIcons.border_left_variant", IconFamily::community, 0xF8A2},
  };
  for (const Row &r : rows) {
    const EmojiIcon *e = t.find(QString::fromLatin1(r.id));
    ASSERT_NE(e, nullptr) << r.id;
    EXPECT_EQ(e->id, r.id);
    EXPECT_EQ(e->icon, (IconGlyph{r.family, r.codePoint})) << r.id;
  }
  EXPECT_EQ(t.find("f.code_square"), nullptr);
  EXPECT_EQ(t.find("f.no_such_icon"), nullptr);
  EXPECT_EQ(t.find("search"), nullptr);
}

TEST(IconTable, GenReplacesInPlaceAndRefusesUnknownFamilies) {
  iconInit();
  iconGen("home", {IconFamily::material, 0xE88B});
  EXPECT_EQ(IconTable::g().size(), 184);
  EXPECT_EQ(IconTable::g().entries()[1].icon.codePoint, 0xE88Bu);
  try {
    iconGen("x", {"Emoji", 0x41});
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "unknown emoji icon[Emoji]");
  }
  EXPECT_EQ(IconTable::g().size(), 184);
  iconInit();
}

TEST(IconFont, EveryNamedIconIsAGlyphOfTheInstalledIconFonts) {
  iconInit();
  const IconTable &t = IconTable::g();
  for (const EmojiIcon &e : t.entries()) {
    const IconFace face = iconFace(e.icon, 24);
    ASSERT_TRUE(face.valid()) << e.id.toStdString();
    EXPECT_FALSE(face.fallback) << e.id.toStdString();
    EXPECT_GT(inkPixels(drawn(e.icon)), 10) << e.id.toStdString();
  }
  for (const QString &name : materialGlyphNames())
    EXPECT_FALSE(iconFace(*materialGlyph(name), 24).fallback) << name.toStdString();
  // Different icons draw differently; a family without a packaged font and no stand-in draws
  // device_unknown, never an empty square.
  EXPECT_NE(drawn(t.find("f.search")->icon), drawn(t.find("f.home")->icon));
  EXPECT_NE(drawn(t.find("antDesign.code_square")->icon), drawn(*materialGlyph("device_unknown")));
  EXPECT_TRUE(iconFace({"NoSuchFamily", 0x41}, 24).fallback);
}

// The community glyphs are named by the font's older numbering; each draws the glyph of its
// name in the packaged font, whose own map names them.
TEST(IconFont, CommunityIconsDrawTheGlyphsOfTheirNames) {
  iconInit();
  const QString dir = QStringLiteral("/usr/share/python-qtawesome/fonts/");
  QFile map(dir + "materialdesignicons6-webfont-charmap.json");
  ASSERT_TRUE(map.open(QIODevice::ReadOnly));
  const QJsonObject names = QJsonDocument::fromJson(map.readAll()).object();
  QFile file(dir + "materialdesignicons6-webfont.ttf");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QRawFont font(file.readAll(), 24);
  const std::pair<const char *, const char *> cases[] = {
      {"communityIcons.file_tree_mco", "file-tree"},
      {"communityIcons.box_mco", "box"},
      {"communityIcons.border_bottom_variant", "border-bottom-variant"},
      {"communityIcons.border_left_variant", "border-left-variant"}};
  for (auto [id, name] : cases) {
    const char32_t cp = char32_t(names.value(QLatin1String(name)).toString().toUInt(nullptr, 16));
    ASSERT_NE(cp, 0u) << name;
    const quint32 expected = font.glyphIndexesForString(QString::fromUcs4(&cp, 1)).value(0);
    EXPECT_EQ(iconFace(IconTable::g().find(QLatin1String(id))->icon, 24).glyphIndex, expected) << id;
  }
}

// Widgets that show a glyph as text take the packaged font, which holds it.
TEST(IconFont, TheMaterialFontShowsTheGlyphsAsText) {
  const QFont font = materialIconFont(18);
  EXPECT_EQ(QFontInfo(font).family(), font.family());
  const QFontMetrics m(font);
  for (const QString &name : materialGlyphNames()) {
    EXPECT_TRUE(m.inFontUcs4(uint(materialGlyph(name)->codePoint))) << name.toStdString();
    EXPECT_EQ(materialGlyphText(name).toUcs4(), QList<uint>{uint(materialGlyph(name)->codePoint)})
        << name.toStdString();
  }
  // A name the table lacks shows the unknown-device glyph, never an empty text or a letter.
  EXPECT_EQ(materialGlyphText("no_such_glyph"), materialGlyphText("device_unknown"));
}
