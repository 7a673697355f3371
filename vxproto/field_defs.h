#pragma once
// Typed keys of a note item's attribute map, and the keys of its extra map. Reads give the
// key's default when the key is missing (or null); writes of the default remove the key, so a
// stored map only holds what differs from the defaults.
#include "cobase/json.h"

#include <QString>

#include <optional>

struct FieldDefStr {
  const char *key;
  const char *defaultValue;  // nullptr: a missing key reads as no value at all

  // The text under the key, else the default. A value that is not a text is refused with an
  // error naming the key.
  std::optional<QString> read(const Json &map) const;
  // A value equal to the default (no value included) removes the key.
  void write(Json &map, const std::optional<QString> &value) const;

  static const FieldDefStr name, unique, mcls, ntstyle, fkey;
  static const FieldDefStr keyAttr;  // the key "key": sent as "d_key" when uploaded as new
  static const FieldDefStr shareGsId, ntcr, ownerEmail, icon, iconCr, pub, ml, dsc, childOrder, updateEmail,
      status, editMode, docWidth, docPadding;
};

struct FieldDefInt {
  const char *key;
  qint64 defaultValue;

  qint64 read(const Json &map) const;
  void write(Json &map, qint64 value) const;

  static const FieldDefInt ver, srev, srev2, chCnt, li, bp, expectMin, allocMin, updateUid;
};

struct FieldDefBool {
  const char *key;  // the default is false

  bool read(const Json &map) const;
  // True is stored, false removes the key.
  void write(Json &map, bool value) const;

  static const FieldDefBool enc, grp, binItem, qna, non, pin, daymemo;
};

// Keys of the extra map: local window and upload state that travels with an item.
struct ExtraType {
  const char *key;

  static const ExtraType up, topmost, noteColor, trans, transVal, localPath, stPtX, stPtY, stSzW, stSzH,
      stScrollV, stCaretPos, popupScrollV, popupCaretPos;
};

inline constexpr FieldDefStr FieldDefStr::name{"name", nullptr};
inline constexpr FieldDefStr FieldDefStr::unique{"unique", nullptr};
inline constexpr FieldDefStr FieldDefStr::mcls{"mcls", nullptr};
inline constexpr FieldDefStr FieldDefStr::ntstyle{"ntstyle", nullptr};
inline constexpr FieldDefStr FieldDefStr::fkey{"fkey", nullptr};
inline constexpr FieldDefStr FieldDefStr::keyAttr{"key", nullptr};
inline constexpr FieldDefStr FieldDefStr::shareGsId{"shareGsId", ""};
inline constexpr FieldDefStr FieldDefStr::ntcr{"ntcr", ""};
inline constexpr FieldDefStr FieldDefStr::ownerEmail{"ownerEmail", ""};
inline constexpr FieldDefStr FieldDefStr::icon{"icon", ""};
inline constexpr FieldDefStr FieldDefStr::iconCr{"iconCr", ""};
inline constexpr FieldDefStr FieldDefStr::pub{"pub", ""};
inline constexpr FieldDefStr FieldDefStr::ml{"ml", ""};
inline constexpr FieldDefStr FieldDefStr::dsc{"dsc", ""};
inline constexpr FieldDefStr FieldDefStr::childOrder{"childOrder", ""};
inline constexpr FieldDefStr FieldDefStr::updateEmail{"updateEmail", ""};
inline constexpr FieldDefStr FieldDefStr::status{"status", "open"};
inline constexpr FieldDefStr FieldDefStr::editMode{"editMode", "edit"};
inline constexpr FieldDefStr FieldDefStr::docWidth{"docWidth", "infinite"};
inline constexpr FieldDefStr FieldDefStr::docPadding{"docPadding", "compact"};

inline constexpr FieldDefInt FieldDefInt::ver{"ver", 0};
inline constexpr FieldDefInt FieldDefInt::srev{"srev", 0};
inline constexpr FieldDefInt FieldDefInt::srev2{"srev2", 0};
inline constexpr FieldDefInt FieldDefInt::chCnt{"chCnt", -1};
inline constexpr FieldDefInt FieldDefInt::li{"li", -1};
inline constexpr FieldDefInt FieldDefInt::bp{"bp", 0};
inline constexpr FieldDefInt FieldDefInt::expectMin{"expectMin", 480};
inline constexpr FieldDefInt FieldDefInt::allocMin{"allocMin", 480};
inline constexpr FieldDefInt FieldDefInt::updateUid{"updateUid", 0};

inline constexpr FieldDefBool FieldDefBool::enc{"enc"};
inline constexpr FieldDefBool FieldDefBool::grp{"grp"};
inline constexpr FieldDefBool FieldDefBool::binItem{"binItem"};
inline constexpr FieldDefBool FieldDefBool::qna{"qna"};
inline constexpr FieldDefBool FieldDefBool::non{"non"};
inline constexpr FieldDefBool FieldDefBool::pin{"pin"};
inline constexpr FieldDefBool FieldDefBool::daymemo{"daymemo"};

inline constexpr ExtraType ExtraType::up{"up"};
inline constexpr ExtraType ExtraType::topmost{"topmost"};
inline constexpr ExtraType ExtraType::noteColor{"noteColor"};
inline constexpr ExtraType ExtraType::trans{"trans"};
inline constexpr ExtraType ExtraType::transVal{"transVal"};
inline constexpr ExtraType ExtraType::localPath{"localPath"};
inline constexpr ExtraType ExtraType::stPtX{"stPtX"};
inline constexpr ExtraType ExtraType::stPtY{"stPtY"};
inline constexpr ExtraType ExtraType::stSzW{"stSzW"};
inline constexpr ExtraType ExtraType::stSzH{"stSzH"};
inline constexpr ExtraType ExtraType::stScrollV{"stScrollV"};
inline constexpr ExtraType ExtraType::stCaretPos{"stCaretPos"};
inline constexpr ExtraType ExtraType::popupScrollV{"popupScrollV"};
inline constexpr ExtraType ExtraType::popupCaretPos{"popupCaretPos"};
