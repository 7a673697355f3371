#include "vxedit/items/icon_table.h"

#include <stdexcept>

namespace {

enum Family { kMaterial, kCommunity, kAntDesign };

struct IconRow {
  const char *name;
  Family family;
  char32_t codePoint;
};

const QString &familyName(Family f) {
  switch (f) {
    case kCommunity:
      return IconFamily::community;
    case kAntDesign:
      return IconFamily::antDesign;
    case kMaterial:
      break;
  }
  return IconFamily::material;
}

// The named icons in the order the picker shows them. Material names with a style suffix
// ("_outlined", "_sharp", "_rounded") carry the glyph of their plain name: the packaged Material
// font has one style. "copy" is the Material content_copy glyph.
const IconRow kIcons[] = {
    {"search", kMaterial, 0xE8B6},
    {"home", kMaterial, 0xE88A},
    {"settings", kMaterial, 0xE8B8},
    {"done", kMaterial, 0xE876},
    {"check_circle", kMaterial, 0xE86C},
    {"account_circle", kMaterial, 0xE853},
    {"face", kMaterial, 0xE87C},
    {"info", kMaterial, 0xE88E},
    {"fingerprint", kMaterial, 0xE90D},
    {"delete", kMaterial, 0xE872},
    {"favorite", kMaterial, 0xE87D},
    {"favorite_border", kMaterial, 0xE87E},
    {"shopping_cart", kMaterial, 0xE8CC},
    {"visibility", kMaterial, 0xE8F4},
    {"logout", kMaterial, 0xE9BA},
    {"description", kMaterial, 0xE873},
    {"help_outline", kMaterial, 0xE8FD},
    {"language", kMaterial, 0xE894},
    {"lock", kMaterial, 0xE897},
    {"schedule", kMaterial, 0xE8B5},
    {"thumb_up", kMaterial, 0xE8DC},
    {"thumb_down", kMaterial, 0xE8DB},
    {"verified", kMaterial, 0xEF76},
    {"lightbulb", kMaterial, 0xE0F0},
    {"event", kMaterial, 0xE878},
    {"list", kMaterial, 0xE896},
    {"window", kMaterial, 0xF088},
    {"dashboard", kMaterial, 0xE871},
    {"filter_alt", kMaterial, 0xEF4F},
    {"calendar_today", kMaterial, 0xE935},
    {"trending_up", kMaterial, 0xE8E5},
    {"trending_flat", kMaterial, 0xE8E4},
    {"trending_down", kMaterial, 0xE8E3},
    {"login", kMaterial, 0xEA77},
    {"question_answer", kMaterial, 0xE8AF},
    {"visibility_off", kMaterial, 0xE8F5},
    {"open_in_new", kMaterial, 0xE89E},
    {"check_circle_outline", kMaterial, 0xE92D},
    {"shopping_bag", kMaterial, 0xF1CC},
    {"date_range", kMaterial, 0xE916},
    {"help", kMaterial, 0xE887},
    {"highlight_off", kMaterial, 0xE888},
    {"android", kMaterial, 0xE859},
    {"arrow_right_alt", kMaterial, 0xE941},
    {"pets", kMaterial, 0xE91D},
    {"article", kMaterial, 0xEF42},
    {"star_rate", kMaterial, 0xF0EC},
    {"build", kMaterial, 0xE869},
    {"credit_card", kMaterial, 0xE870},
    {"perm_identity", kMaterial, 0xE8A6},
    {"verified_user", kMaterial, 0xE8E8},
    {"history", kMaterial, 0xE889},
    {"fact_check", kMaterial, 0xF0C5},
    {"assignment", kMaterial, 0xE85D},
    {"analytics", kMaterial, 0xEF3E},
    {"accessibility", kMaterial, 0xE84E},
    {"delete_outline", kMaterial, 0xE92E},
    {"report_problem", kMaterial, 0xE8B2},
    {"work", kMaterial, 0xE8F9},
    {"code", kMaterial, 0xE86F},
    {"autorenew", kMaterial, 0xE863},
    {"print", kMaterial, 0xE8AD},
    {"add_shopping_cart", kMaterial, 0xE854},
    {"account_balance", kMaterial, 0xE84F},
    {"account_balance_wallet", kMaterial, 0xE850},
    {"today", kMaterial, 0xE8DF},
    {"grade", kMaterial, 0xE885},
    {"view_list", kMaterial, 0xE8EF},
    {"store", kMaterial, 0xE8D1},
    {"delete_forever", kMaterial, 0xE92B},
    {"lock_open", kMaterial, 0xE898},
    {"admin_panel_settings", kMaterial, 0xEF3D},
    {"watch_later", kMaterial, 0xE924},
    {"room", kMaterial, 0xE8B4},
    {"power_settings_new", kMaterial, 0xE8AC},
    {"explore", kMaterial, 0xE87A},
    {"update", kMaterial, 0xE923},
    {"launch", kMaterial, 0xE895},
    {"bug_report", kMaterial, 0xE868},
    {"pan_tool", kMaterial, 0xE925},
    {"done_outline", kMaterial, 0xE92F},
    {"done_all", kMaterial, 0xE877},
    {"thumb_up_off_alt", kMaterial, 0xE9F3},
    {"view_in_ar", kMaterial, 0xE9FE},
    {"account_box", kMaterial, 0xE851},
    {"contact_support", kMaterial, 0xE94C},
    {"bookmark", kMaterial, 0xE866},
    {"receipt", kMaterial, 0xE8B0},
    {"feedback", kMaterial, 0xE87F},
    {"shopping_basket", kMaterial, 0xE8CB},
    {"touch_app", kMaterial, 0xE913},
    {"accessibility_new", kMaterial, 0xE92C},
    {"timeline", kMaterial, 0xE922},
    {"note_add", kMaterial, 0xE89C},
    {"supervisor_account", kMaterial, 0xE8D3},
    {"reorder", kMaterial, 0xE8FE},
    {"payment", kMaterial, 0xE8A1},
    {"zoom_in", kMaterial, 0xE8FF},
    {"bookmark_border", kMaterial, 0xE867},
    {"drag_indicator", kMaterial, 0xE945},
    {"assessment", kMaterial, 0xE85C},
    {"flight_takeoff", kMaterial, 0xE905},
    {"exit_to_app", kMaterial, 0xE879},
    {"leaderboard", kMaterial, 0xF20C},
    {"stars", kMaterial, 0xE8D0},
    {"pending", kMaterial, 0xEF64},
    {"open_in_full", kMaterial, 0xF1CE},
    {"check_box_outlined", kMaterial, 0xE834},
    {"check_box", kMaterial, 0xE834},
    {"insert_emoticon_outlined", kMaterial, 0xE24E},
    {"document_scanner", kMaterial, 0xE5FA},
    {"link", kMaterial, 0xE157},
    {"alarm", kMaterial, 0xE855},
    {"code_square", kAntDesign, 0xE6BF},
    {"draw", kMaterial, 0xE746},
    {"merge", kMaterial, 0xEB98},
    {"calculate", kMaterial, 0xEA5F},
    {"speaker_notes", kMaterial, 0xE8CD},
    {"label", kMaterial, 0xE892},
    {"toc", kMaterial, 0xE8DE},
    {"format_list_bulleted", kMaterial, 0xE241},
    {"format_list_numbered", kMaterial, 0xE242},
    {"file_tree_mco", kCommunity, 0xF645},
    {"short_text", kMaterial, 0xE261},
    {"format_bold", kMaterial, 0xE238},
    {"format_italic", kMaterial, 0xE23F},
    {"strikethrough_s", kMaterial, 0xE257},
    {"format_underline", kMaterial, 0xE249},
    {"title", kMaterial, 0xE264},
    {"color_lens", kMaterial, 0xE3B7},
    {"format_size", kMaterial, 0xE245},
    {"text_snippet", kMaterial, 0xF1C6},
    {"border_color", kMaterial, 0xE22B},
    {"colorize", kMaterial, 0xE3B8},
    {"superscript", kMaterial, 0xF112},
    {"subscript", kMaterial, 0xF111},
    {"post_add", kMaterial, 0xEA20},
    {"notes", kMaterial, 0xE26C},
    {"box_mco", kCommunity, 0xF0D4},
    {"view_column", kMaterial, 0xE8EC},
    {"cake", kMaterial, 0xE7E9},
    {"cake_outlined", kMaterial, 0xE7E9},
    {"abc", kMaterial, 0xEB94},
    {"horizontal_split", kMaterial, 0xE947},
    {"vertical_split", kMaterial, 0xE949},
    {"comment", kMaterial, 0xE0B9},
    {"format_quote", kMaterial, 0xE244},
    {"report", kMaterial, 0xE160},
    {"textsms_sharp", kMaterial, 0xE0D8},
    {"translate", kMaterial, 0xE8E2},
    {"clear", kMaterial, 0xE14C},
    {"align_horizontal_left", kMaterial, 0xE00D},
    {"align_horizontal_center", kMaterial, 0xE00F},
    {"align_horizontal_right", kMaterial, 0xE010},
    {"align_vertical_top", kMaterial, 0xE00C},
    {"align_vertical_center", kMaterial, 0xE011},
    {"align_vertical_bottom", kMaterial, 0xE015},
    {"north", kMaterial, 0xF1E0},
    {"south", kMaterial, 0xF1E3},
    {"west", kMaterial, 0xF1E6},
    {"east", kMaterial, 0xF1DF},
    {"table_rows", kMaterial, 0xF101},
    {"table_view", kMaterial, 0xF1BE},
    {"view_column_outlined", kMaterial, 0xE8EC},
    {"border_bottom_variant", kCommunity, 0xF8A1},
    {"border_left_variant", kCommunity, 0xF8A2},
    {"copy", kMaterial, 0xE14D},
    {"delete_rounded", kMaterial, 0xE872},
    {"delete_sweep", kMaterial, 0xE16C},
    {"format_indent_decrease", kMaterial, 0xE23D},
    {"format_indent_increase", kMaterial, 0xE23E},
    {"arrow_circle_up_sharp", kMaterial, 0xF182},
    {"arrow_circle_down_sharp", kMaterial, 0xF181},
    {"undo", kMaterial, 0xE166},
    {"redo", kMaterial, 0xE15A},
    {"arrow_left", kMaterial, 0xE5DE},
    {"arrow_right", kMaterial, 0xE5DF},
    {"remove_circle_outline", kMaterial, 0xE15D},
    {"folder_sharp", kMaterial, 0xE2C7},
    {"tag", kMaterial, 0xE9EF},
    {"horizontal_rule", kMaterial, 0xF108},
    {"close", kMaterial, 0xE5CD},
    {"keyboard_hide", kMaterial, 0xE31A},
    {"next_plan", kMaterial, 0xEF5D},
};

// Material glyphs the editor's and the application's own views draw besides the named icons.
const IconRow kViewGlyphs[] = {
    {"device_unknown", kMaterial, 0xE339},
    {"insert_drive_file", kMaterial, 0xE24D},
    {"add", kMaterial, 0xE145},
    {"save", kMaterial, 0xE161},
    {"remove", kMaterial, 0xE15B},
    {"hide_image", kMaterial, 0xF022},
    {"content_copy", kMaterial, 0xE14D},
    {"error", kMaterial, 0xE000},
    {"more_horiz", kMaterial, 0xE5D3},
    {"arrow_back", kMaterial, 0xE5C4},
    {"arrow_forward", kMaterial, 0xE5C8},
    {"keyboard_arrow_left", kMaterial, 0xE314},
    {"keyboard_arrow_right", kMaterial, 0xE315},
    {"menu", kMaterial, 0xE5D2},
    {"edit", kMaterial, 0xE3C9},
    {"chat", kMaterial, 0xE0B7},
    {"group", kMaterial, 0xE7EF},
    {"push_pin", kMaterial, 0xF10D},
    {"person", kMaterial, 0xE7FD},
    {"keyboard", kMaterial, 0xE312},
    {"more_vert", kMaterial, 0xE5D4},
    {"dns", kMaterial, 0xE875},
    {"create_new_folder", kMaterial, 0xE2CC},
    {"refresh", kMaterial, 0xE5D5},
    {"hourglass_empty", kMaterial, 0xE88B},
    {"check", kMaterial, 0xE5CA},
    {"palette", kMaterial, 0xE40A},
    {"do_not_touch", kMaterial, 0xF1B0},
    {"star", kMaterial, 0xE838},
    {"publish", kMaterial, 0xE255},
    {"share", kMaterial, 0xE80D},
    {"enhanced_encryption", kMaterial, 0xE63F},
    {"no_encryption", kMaterial, 0xE641},
    {"local_offer", kMaterial, 0xE54E},
    {"terminal", kMaterial, 0xEB8E},
    {"restore_from_trash", kMaterial, 0xE938},
};

}  // namespace

IconTable &IconTable::g() {
  static IconTable table;
  return table;
}

const EmojiIcon *IconTable::find(const QString &id) const {
  const auto it = index_.constFind(id);
  return it == index_.cend() ? nullptr : &entries_[size_t(*it)];
}

void IconTable::put(EmojiIcon icon) {
  const auto it = index_.constFind(icon.id);
  if (it != index_.cend()) {
    entries_[size_t(*it)] = std::move(icon);
    return;
  }
  index_.insert(icon.id, int(entries_.size()));
  entries_.push_back(std::move(icon));
}

void IconTable::clear() {
  entries_.clear();
  index_.clear();
}

std::optional<QString> iconIdPrefix(const QString &family) {
  if (family == IconFamily::material) return QStringLiteral("f");
  if (family == IconFamily::community) return QStringLiteral("communityIcons");
  if (family == IconFamily::antDesign) return QStringLiteral("antDesign");
  return std::nullopt;
}

void iconGen(const QString &name, const IconGlyph &glyph) {
  const std::optional<QString> prefix = iconIdPrefix(glyph.family);
  if (!prefix) throw std::runtime_error("unknown emoji icon[" + glyph.family.toStdString() + "]");
  const QString id = *prefix + '.' + name;
  IconTable::g().put({glyph, id});
}

void iconInit() {
  IconTable::g().clear();
  for (const IconRow &row : kIcons)
    iconGen(QString::fromLatin1(row.name), {familyName(row.family), row.codePoint});
}

std::optional<IconGlyph> materialGlyph(const QString &name) {
  static const QHash<QString, char32_t> byName = [] {
    QHash<QString, char32_t> h;
    for (const IconRow &row : kIcons)
      if (row.family == kMaterial) h.insert(QString::fromLatin1(row.name), row.codePoint);
    for (const IconRow &row : kViewGlyphs) h.insert(QString::fromLatin1(row.name), row.codePoint);
    return h;
  }();
  const auto it = byName.constFind(name);
  if (it == byName.cend()) return std::nullopt;
  return IconGlyph{IconFamily::material, *it};
}

QStringList materialGlyphNames() {
  QStringList names;
  for (const IconRow &row : kIcons)
    if (row.family == kMaterial) names << QString::fromLatin1(row.name);
  for (const IconRow &row : kViewGlyphs) names << QString::fromLatin1(row.name);
  return names;
}
