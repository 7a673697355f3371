// The replay twin of a document and the debug print.
#include "vxdoc/replay_check.h"

#include <QDebug>

#include "cobase/cl.h"
#include "vxdoc/doc.h"
#include "vxdoc/sub_doc.h"

namespace {

const ClLogger kLog(QStringLiteral("testCheck"));

// The first position where the dumps part; a dump that only grew parts where the shorter ends.
std::optional<int> firstDiff(const QString &a, const QString &b) {
  int n = int(std::min(a.size(), b.size()));
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  if (a.size() != b.size()) return n;
  return std::nullopt;
}

QString window(const QString &text, int pos) {
  int from = std::max(0, pos - 100);
  int to = std::min(int(text.size()), pos + 100);
  return from < to ? text.mid(from, to - from) : QString();
}

}  // namespace

QString ReplayDiff::toString() const {
  return (what.isEmpty() ? QString() : what + " - ") + "diffPos- " + QString::number(pos) + " test - " + twinWindow + " cur  - " + docWindow;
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
  QString twinText = testDoc->toIndentText();
  QString docText = toIndentText();
  std::optional<int> d = failure.isEmpty() ? firstDiff(twinText, docText) : std::optional<int>(0);
  if (!d && failure.isEmpty()) failure = derivedCheck();
  if (!d && failure.isEmpty()) return std::nullopt;
  if (!d) d = 0;
  ReplayDiff diff{failure, *d, window(twinText, *d), window(docText, *d)};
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
