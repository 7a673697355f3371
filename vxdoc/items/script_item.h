#pragma once
// Scripts a document keeps: each names the lines it computes. They are added, changed and
// removed through "script" records, so a joint-editing peer gets them like any other edit.
#include <QString>
#include <vector>

#include "cobase/json.h"

class VxeDoc;
class VxeLine;

class ScriptItem {
 public:
  /// A new script: revision 1, no code, no targets; `uid` none draws 15 random characters.
  ScriptItem(VxeDoc *doc, std::optional<QString> uid, QString name);

  QString uid;
  qint64 rev = 1;
  QString name;
  QString code;
  std::vector<Json> targetLines;  // {"type": "line", "id": line uid}
  VxeDoc *doc;

  /// Reads "uid" (none: random), "rev" (none: 1), "name", "code" and "targets". Throws
  /// std::runtime_error naming the key when a required one is missing or of the wrong kind.
  static ScriptItem fromJson(VxeDoc *doc, const Json &map);
  /// "uid", "rev", "name", "code", "targets", in that order.
  Json toJson() const;
  /// Appends a target for the line, also when it is a target already.
  void targetAdd(const VxeLine *line);
};
