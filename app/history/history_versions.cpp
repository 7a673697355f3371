#include "app/history/history_versions.h"

#include <memory>

#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/interchange/note_merge.h"
#include "vxnote/note.h"
#include "vxnote/note_item.h"
#include "vxproto/msg_data.h"
#include "vxstore/db.h"

namespace {

Json asMap(const Json &value) {
  if (value.is_string()) return Json::parse(value.get<std::string>());
  return value.is_object() ? value : Json::object();
}

Json decode(const RecordComOld &record) {
  const Json whole = Json::parse(record.data.toStdString());
  return Json{{"attr", asMap(whole.value("attr", Json::object()))},
              {"data", asMap(whole.value("data", Json::object()))}};
}

qint64 checkState(const VxeLine &line) {
  const Json attr = line.attr();
  const auto it = attr.find("lc");
  return it != attr.end() && it->is_number_integer() ? it->get<qint64>() : -1;
}

bool checkFlag3(const VxeLine &line) {
  const Json attr = line.attr();
  const auto it = attr.find("lc3");
  return it != attr.end() && it->is_boolean() && it->get<bool>();
}

/// The changes of `newer` against `older`, read out of the line-by-uid comparison.
VersionChanges changesOf(VxeDoc &older, VxeDoc &newer) {
  const DocDiffResult diff(older, newer, true);
  VersionChanges out;
  for (VxeLine *line : diff.added) out.added.push_back({line->uid, cnode2str(line->content())});
  for (VxeLine *line : diff.removed) {
    std::optional<qint64> at;
    for (VxeLine *p = line->linePrevious(); p && !at; p = p->linePrevious())
      if (newer.lineByUid(p->uid)) at = p->uid;
    out.removed.push_back({at, cnode2str(line->content())});
  }
  for (size_t i = 0; i < diff.changed.size(); ++i) {
    const VxeLine &now = *diff.changed[i];
    const VxeLine &before = *diff.changedOrig[i];
    out.changed.push_back({now.uid, cnode2str(before.content()), cnode2str(now.content()), checkState(before),
                           checkState(now), checkFlag3(now)});
  }
  return out;
}

}  // namespace

Json HistoryVersion::decoded() const {
  return decode(record);
}

Json HistoryVersion::attr() const {
  return decoded()["attr"];
}

bool HistoryVersion::encrypted(const Json &attr) {
  const auto it = attr.find("enc");
  return it != attr.end() && it->is_boolean() && it->get<bool>();
}

bool HistoryVersion::sameAs(const HistoryVersion &other) const {
  return record.rowid == other.record.rowid && record.rev == other.record.rev &&
         record.date == other.record.date && record.sync == other.record.sync;
}

QCoro::Task<std::vector<RecordComOld>> historyFetch(NoteItem &note, bool server) {
  const qint64 groupUid = note.rec.groupUid;
  const qint64 id = note.rec.id;
  std::vector<RecordComOld> out;
  if (server) {
    CmdHistoryFind cmd;
    cmd.groupUid = groupUid;
    cmd.dataId = id;
    cmd.rev = -1;
    const ResHistoryFind reply = co_await sendCmdR(Note::g()->env(), cmd);
    out = reply.lst;
    co_return out;
  }
  auto work = [groupUid, id](Txn txn) -> QCoro::Task<QList<RecordComOld>> {
    co_return Db::g()->oldQuery(txn, groupUid, id);
  };
  const QList<RecordComOld> rows = co_await Db::g()->trans(work);
  out.assign(rows.begin(), rows.end());
  co_return out;
}

std::vector<HistoryVersion> historyCompare(std::vector<RecordComOld> records) {
  std::vector<HistoryVersion> out;
  out.reserve(records.size());
  // The older partner of one comparison is the newer one of the next: it is decoded once.
  std::unique_ptr<VxeDoc> current;
  for (size_t i = 0; i < records.size(); ++i) {
    HistoryVersion version{std::move(records[i]), std::nullopt};
    if (i + 1 < records.size()) {
      if (!current) current = json2doc(decode(version.record)["data"]);
      std::unique_ptr<VxeDoc> older = json2doc(decode(records[i + 1])["data"]);
      version.changes = changesOf(*older, *current);
      current = std::move(older);
    }
    out.push_back(std::move(version));
  }
  return out;
}

QString historyVersionTitle(const HistoryVersion &version, bool summary, const QDateTime &now) {
  const RecordComOld &r = version.record;
  const QDateTime date = r.getDate();
  const QString when = date.toString(date.date().year() == now.date().year() ? QStringLiteral("MM-dd HH:mm")
                                                                             : QStringLiteral("yyyy-MM-dd"));
  QString text =
      QStringLiteral("r%1 - %2 - %3KB").arg(r.rev).arg(when).arg(r.data.size() / 1024.0, 0, 'f', 1);
  const Json attr = version.attr();
  if (HistoryVersion::encrypted(attr)) text += QStringLiteral(" - <encrypted>");
  text += u' ';
  if (summary && version.changes)
    text += QStringLiteral("(+%1 -%2 M%3)")
                .arg(version.changes->added.size())
                .arg(version.changes->removed.size())
                .arg(version.changes->changed.size());
  const auto email = attr.find("updateEmail");
  if (email != attr.end() && email->is_string() && !email->get<std::string>().empty())
    text += QStringLiteral(" by ") + QString::fromStdString(email->get<std::string>());
  return text;
}

std::vector<HistoryLineEntry> historyLineEntries(const VersionChanges &changes) {
  using Style = HistoryLineEntry::Style;
  std::vector<HistoryLineEntry> out;
  for (const VersionChanges::Added &a : changes.added)
    out.push_back({"+", a.text, Style::plain, 0, false, a.uid});
  for (const VersionChanges::Removed &r : changes.removed)
    out.push_back({"-", r.text, Style::plain, 0, false, r.at});
  for (const VersionChanges::Changed &c : changes.changed) {
    if (c.oldText != c.newText) {
      out.push_back({"M", c.oldText, Style::struck, 0, false, c.uid});
      out.push_back({"", c.newText, Style::plain, 0, false, c.uid});
    } else if (c.oldLc == c.newLc) {
      out.push_back({"S", c.newText, Style::plain, 0, false, c.uid});
    } else {
      // Only the check state changed: the box in this version's state before the text.
      out.push_back({{}, c.newText, Style::check, c.newLc, c.newLc3, c.uid});
    }
  }
  return out;
}
