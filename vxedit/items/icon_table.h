#pragma once
// The named icons users put into lines and pick from the icon picker. Stored documents name an
// icon by its id ("f.search"): a prefix for its font family, ".", and the icon's name. The one
// table is filled by `iconInit` at application start and read everywhere else.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

/// One glyph of an icon font: the font family the glyph belongs to and its code point there.
struct IconGlyph {
  QString family;
  char32_t codePoint = 0;
  bool operator==(const IconGlyph &o) const = default;
};

/// The icon font families glyphs name.
namespace IconFamily {
inline const QString material = QStringLiteral("MaterialIcons");
inline const QString community = QStringLiteral("MaterialCommunityIcons");
inline const QString antDesign = QStringLiteral("AntDesign");
inline const QString octicons = QStringLiteral("Octicons");  // toolbar glyphs only: no id prefix
}  // namespace IconFamily

/// A named glyph of the table.
struct EmojiIcon {
  IconGlyph icon;
  QString id;
};

/// The table of named icons in insertion order (the picker's order; an icon item without an id
/// shows the first entry).
class IconTable {
 public:
  static IconTable &g();
  const std::vector<EmojiIcon> &entries() const { return entries_; }
  int size() const { return int(entries_.size()); }
  /// The entry stored under `id`, or null.
  const EmojiIcon *find(const QString &id) const;
  /// Stores `icon` under its id; an entry of the same id is replaced in its place.
  void put(EmojiIcon icon);
  void clear();

 private:
  std::vector<EmojiIcon> entries_;
  QHash<QString, int> index_;
};

/// Empties the table and fills it with the 184 named icons in their fixed order.
void iconInit();

/// Stores the glyph under the id made from its family's prefix and `name`. A glyph of a family
/// without a prefix throws std::runtime_error "unknown emoji icon[<family>]".
void iconGen(const QString &name, const IconGlyph &glyph);

/// The id prefix of a font family ("f" for Material icons), or none for other families.
std::optional<QString> iconIdPrefix(const QString &family);

/// The Material glyph of `name` among those the editor and the application draw themselves (the
/// table's names and the views' own, such as "device_unknown", "insert_drive_file", "add",
/// "remove", "menu", "push_pin"); none for other names.
std::optional<IconGlyph> materialGlyph(const QString &name);
/// Every name `materialGlyph` knows.
QStringList materialGlyphNames();
