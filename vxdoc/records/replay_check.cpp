// The replay twin of a document and the debug print.
#include "vxdoc/records/replay_check.h"

#include <QDebug>
#include <algorithm>

#include "cobase/cl.h"
#include "vxdoc/blocks/block_prepare.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/sub_doc.h"

namespace {

const ClLogger kReplayLog(QStringLiteral("testCheck"));

// The stored text without the change stamps: every "m" member of an attribute map ("a") goes.
// A scan of the text, not a parse, as notes nest deeper than a recursive writer or reader
// could take on a small stack; inside a string every quote is escaped, so a quote outside one
// always starts a key or a value.
std::string withoutStamps(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  std::vector<bool> attrMap;  // for every open map: whether it is an attribute map
  bool nextIsAttr = false;    // the key just read was "a"
  size_t i = 0, n = text.size();
  auto stringEnd = [&](size_t from) {  // the index after the string starting at `from`
    size_t k = from + 1;
    while (k < n && text[k] != '"') k += text[k] == '\\' ? 2 : 1;
    return k + 1;
  };
  while (i < n) {
    char c = text[i];
    if (c == '"') {
      size_t end = stringEnd(i);
      bool isKey = end < n && text[end] == ':';
      if (isKey && !attrMap.empty() && attrMap.back() && text.compare(i, end - i, "\"m\"") == 0) {
        // The member and the comma that joins it to the next one (or the one before it).
        size_t v = end + 1;
        while (v < n && text[v] != ',' && text[v] != '}') ++v;
        if (v < n && text[v] == ',')
          ++v;
        else if (!out.empty() && out.back() == ',')
          out.pop_back();
        i = v;
        continue;
      }
      nextIsAttr = isKey && text.compare(i, end - i, "\"a\"") == 0;
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    if (c == '{') {
      attrMap.push_back(nextIsAttr);
      nextIsAttr = false;
    } else if (c == '}') {
      if (!attrMap.empty()) attrMap.pop_back();
    } else if (c == '[') {
      attrMap.push_back(false);
    } else if (c == ']') {
      if (!attrMap.empty()) attrMap.pop_back();
    } else if (c != ':') {
      nextIsAttr = false;
    }
    out += c;
    ++i;
  }
  return out;
}

// What a twin must reproduce: the stored form with character ids, but for the change stamps
// ("m"), which each copy takes from its own clock, followed by the lines whose text takes no
// positions (derived, not stored).
QString replayForm(VxeDoc &doc) {
  std::string out = withoutStamps(doc.storedText(true));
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

// The twin holds the extra sub-documents too (the daily view's day memos), each under the
// same id, at the same place among the main root's children and with the same end-line rule,
// so that records addressed to any of them replay on it.
void VxeDoc::testInit() {
  std::erase_if(observers_, [](const auto &o) { return dynamic_cast<ReplayTwin *>(o.get()) != nullptr; });
  for (VxeSubDoc *sd : subDocs) sd->correctUnique();
  Json mainMap = jsonGetRoot(true);
  // The main tree's map holds the extra roots among its children: they leave it, to be added
  // as sub-documents of the twin.
  struct Extra {
    VxeSubDoc *sd;
    int childPos;
    Json map;
  };
  std::vector<Extra> extras;
  const auto &kids = root()->children();
  for (int i = int(kids.size()) - 1; i >= 0; --i) {
    VxeSubDoc *owner = kids[i]->subDoc;
    if (owner == rootSubDoc()) continue;
    extras.push_back({owner, i, mainMap["l"][i]});
    mainMap["l"].erase(size_t(i));
  }
  // An extra tree hung deeper than the main root's children would be read into the twin's
  // main tree: such a document gets no twin.
  if (extras.size() != subDocs.size()) return;
  std::reverse(extras.begin(), extras.end());
  auto twin = std::make_unique<VxeDoc>();
  twin->isReplayTwin_ = true;
  twin->initRoot(mainMap, rootSubDoc()->useEndLine);
  for (const Extra &e : extras) {
    twin->subDocIdCnt = e.sd->id;
    twin->subDocAdd(twin->root(), e.map, e.sd->useEndLine, std::nullopt, e.childPos);
  }
  auto rank = [&](const VxeSubDoc *t) {
    return std::find_if(subDocs.begin(), subDocs.end(), [&](VxeSubDoc *sd) { return sd->id == t->id; }) -
           subDocs.begin();
  };
  std::sort(twin->subDocs.begin(), twin->subDocs.end(),
            [&](VxeSubDoc *a, VxeSubDoc *b) { return rank(a) < rank(b); });
  twin->subDocIdCnt = subDocIdCnt;
  twin->charIdCnt = charIdCnt;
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
  {
    // As another copy applies a received step: its blocks prepared once, at the end.
    DocPrepareBatch prepareOnce(*testDoc);
    for (CharOp &op : ops) {
      try {
        testDoc->charOpDo(OpFrom::peer(1), op, 1, {});
      } catch (const std::exception &e) {
        failure = "replay of " + op.toString() + " failed: " + e.what();
        break;
      }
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
  kReplayLog.d(diff.toString());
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
