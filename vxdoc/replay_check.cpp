// The replay twin of a document and the debug print.
#include "vxdoc/replay_check.h"

#include <QDebug>

#include "cobase/cl.h"
#include "vxdoc/doc.h"
#include "vxdoc/sub_doc.h"

namespace {

const ClLogger kLog(QStringLiteral("testCheck"));

// What a twin must reproduce: the stored form with character ids, but for the change stamps
// ("m"), which each copy takes from its own clock, followed by the lines whose text takes no
// positions (derived, not stored). Line maps nest as deep as the reader accepts: a list of
// maps still to visit, not recursion.
QString replayForm(VxeDoc &doc) {
  Json root = doc.jsonGetRoot(true);
  std::vector<Json *> todo{&root};
  while (!todo.empty()) {
    Json &m = *todo.back();
    todo.pop_back();
    if (auto a = m.find("a"); a != m.end() && a->is_object()) a->erase("m");
    for (const char *list : {"l", "cmts", "widgets"})
      if (auto it = m.find(list); it != m.end() && it->is_array())
        for (Json &c : *it) todo.push_back(&c);
    if (auto d = m.find("desc"); d != m.end() && d->is_object()) todo.push_back(&*d);
  }
  std::string out = root.dump();
  out += "\nuncounted:";
  doc.root()->lineVisit([&](VxeLine *l) {
    if (!l->textCounted()) out += ' ' + std::to_string(l->uid);
    return true;
  });
  return QString::fromStdString(out);
}

// The first position where the forms part; none when they agree as far as the shorter goes.
std::optional<int> firstDiff(const QString &a, const QString &b) {
  int n = int(std::min(a.size(), b.size()));
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return std::nullopt;
}

QString window(const QString &text, int pos) {
  int from = std::max(0, pos - 100);
  int to = std::min(int(text.size()), pos + 100);
  return from < to ? text.mid(from, to - from) : QString();
}

}  // namespace

QString ReplayDiff::toString() const {
  return (what.isEmpty() ? QString() : what + " - ") + "diffPos- " + QString::number(pos) + " test - " +
         QString::number(twinLength) + " cur  - " + QString::number(docLength);
}

ReplayTwin::ReplayTwin(std::unique_ptr<VxeDoc> twin) : twin_(std::move(twin)) {}

ReplayTwin::~ReplayTwin() = default;

void VxeDoc::observerAdd(std::unique_ptr<DocObserver> observer) {
  observers_.push_back(std::move(observer));
}

VxeDoc *VxeDoc::replayTwin() const {
  for (const auto &o : observers_)
    if (auto *t = dynamic_cast<ReplayTwin *>(o.get())) return t->twin();
  return nullptr;
}

void VxeDoc::testInit() {
  if (!subDocs.empty()) return;
  auto twin = std::make_unique<VxeDoc>();
  twin->isReplayTwin_ = true;
  twin->initRoot(jsonGetRoot(true), rootSubDoc()->useEndLine);
  std::erase_if(observers_, [](const auto &o) { return dynamic_cast<ReplayTwin *>(o.get()) != nullptr; });
  observerAdd(std::make_unique<ReplayTwin>(std::move(twin)));
}

std::optional<ReplayDiff> VxeDoc::testCheck() {
  ReplayTwin *replay = nullptr;
  for (const auto &o : observers_)
    if (auto *t = dynamic_cast<ReplayTwin *>(o.get())) replay = t;
  if (!replay) return std::nullopt;
  VxeDoc *testDoc = replay->twin();
  std::vector<CharOp> ops = replay->takeOps();
  QString failure;
  for (CharOp &op : ops) {
    try {
      testDoc->charOpDo(OpFrom::peer(1), op, 1, {});
    } catch (const std::exception &e) {
      failure = "replay of " + op.toString() + " failed: " + e.what();
      break;
    }
  }
  QString twinText = replayForm(*testDoc);
  QString docText = replayForm(*this);
  std::optional<int> d = failure.isEmpty() ? firstDiff(twinText, docText) : std::optional<int>(0);
  if (!d && failure.isEmpty()) failure = derivedCheck();
  if (!d && failure.isEmpty()) return std::nullopt;
  if (!d) d = 0;
  ReplayDiff diff{
      failure, *d, window(twinText, *d), window(docText, *d), int(twinText.size()), int(docText.size())};
  // The log gets where and how long, never the note's text.
  kLog.d(diff.toString());
  if (ReplayCheck::onDiff) ReplayCheck::onDiff(diff);
  return diff;
}

QString VxeDoc::derivedCheck() {
  listsUpdate();
  for (VxeSubDoc *sd : allSubDocs()) {
    if (std::string e = sd->root->indexCheck(); !e.empty())
      return "position index: " + QString::fromStdString(e);
    if (std::string e = sd->uidMapCheck(); !e.empty()) return "uid map: " + QString::fromStdString(e);
    if (std::string e = sd->listsCheck(); !e.empty()) return "lists: " + QString::fromStdString(e);
  }
  return {};
}

void VxeDoc::print1(const QString &label) const {
  qDebug().noquote() << label + " ----------------------------\n" + toIndentText(true);
  auto printList = [](const char *name, const std::deque<UndoItem> &list) {
    qDebug().noquote() << QString("  %1 - %2").arg(name).arg(list.size());
    for (const UndoItem &item : list) qDebug().noquote() << "  - " + item.toString();
  };
  printList("redo", redoList);
  printList("undo", undoList);
}
