#pragma once
// The value types of inline items and of files kept on the server.
//
// Items live in content lists as plain maps ({"ty": "im", "itype": ..., ...}); these classes
// read such a map when a caller needs its fields and write it back in the stored key order.
// Readers throw std::runtime_error when a required key is missing or of the wrong kind.
#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "cobase/json.h"

/// The kind of an inline item ("itype").
class ItemType {
 public:
  std::string_view itype;
  static const ItemType chk, icon, doc, link, alarm, attach, fileKey;
  /// Throws std::runtime_error "unknown ItemType[key]" for a key outside the table.
  static const ItemType &fromStr(std::string_view key);
  bool operator==(const ItemType &o) const { return itype == o.itype; }
};

/// Who owns a file kept on the server ("grpT"). Unknown keys give a value that is not `known`.
class FileGroupType {
 public:
  std::string grpT;
  std::string name;
  bool known = false;
  static const FileGroupType chat, user, group, board;  // "c", "u", "g", "b"
  static FileGroupType fromStr(const std::string &key);
  bool operator==(const FileGroupType &o) const { return grpT == o.grpT; }
};

/// The key of a file kept on the server, stored as JSON text.
struct FileKey {
  std::string method;
  qint64 groupUid = 0;
  qint64 dataId = 0;
  std::string name;
  qint64 size = 0;
  std::string preview;  // "img" when a preview image exists
  FileGroupType grpT = FileGroupType::chat;
  qint64 w = 0;
  qint64 h = 0;
  qint64 serUid = 1;
  Json extra = Json::object();  // every other key of the map read, in order

  /// Reads a map; what is not a known key is kept in `extra`.
  static FileKey fromJson(Json map);
  /// `extra` first, then the known keys.
  Json toJson() const;
};

/// Repetition of an alarm.
enum class AlarmMode { onetime, week, month };
std::optional<AlarmMode> alarmModeFromStr(std::string_view key);
std::string_view alarmModeKey(AlarmMode m);

/// The weekdays of a weekly alarm, one bit per day from Monday (1) to Sunday (64).
struct WeekInt {
  int week = 0;
  bool mon() const { return day(0); }
  bool tue() const { return day(1); }
  bool wed() const { return day(2); }
  bool thu() const { return day(3); }
  bool fri() const { return day(4); }
  bool sat() const { return day(5); }
  bool sun() const { return day(6); }
  void setMon(bool v) { setDay(0, v); }
  void setTue(bool v) { setDay(1, v); }
  void setWed(bool v) { setDay(2, v); }
  void setThu(bool v) { setDay(3, v); }
  void setFri(bool v) { setDay(4, v); }
  void setSat(bool v) { setDay(5, v); }
  void setSun(bool v) { setDay(6, v); }
  /// Day 0 is Monday.
  bool day(int d) const { return week & (1 << d); }
  void setDay(int d, bool v) { week = v ? week | (1 << d) : week & ~(1 << d); }
};

/// An attached file ("attach": `id` is the attachment's id) or a server file ("fileKey": `id`
/// is the FileKey JSON text).
struct LineItemFile {
  bool isFileKey = false;
  std::string id;
  qint64 ow = 0;
  qint64 oh = 0;
  double scale = 0.3;
  /// An integer "scale" is turned into a real in `map` itself.
  static LineItemFile fromJson(Json &map);
  Json toJson() const;
};

struct LineItemAlarm {
  qint64 id = 0;
  QString name;
  QDateTime at;  // local time
  std::string mode = "onetime";
  WeekInt week;
  static LineItemAlarm fromJson(const Json &map);
  Json toJson() const;
};

struct LineItemDoc {
  QString name;
  std::string gsId;
  QString highlight;
  std::optional<qint64> lineUid;
  static LineItemDoc fromJson(const Json &map);
  Json toJson() const;
};

struct LineItemLink {
  QString name;
  QString url;
  bool preview = false;
  static LineItemLink fromJson(const Json &map);
  Json toJson() const;
};

struct LineItemIcon {
  std::string id;
  std::string cr;
  static LineItemIcon fromJson(const Json &map);
  Json toJson() const;
};

struct LineItemCheckBox {
  int vv = 0;  // 0 unchecked, 1 checked, 2 the third state
  bool tri = false;
  static LineItemCheckBox fromJson(const Json &map);
  Json toJson() const;
};
