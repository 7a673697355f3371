#include "vxedit/lines/doc_ui.h"

#include <QTimer>
#include <algorithm>
#include <charconv>
#include <utility>

#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_step.h"

QString toString(LineMarking v) {
  static const char *names[] = {"scriptLine", "scriptErr", "modified"};
  return QStringLiteral("LineMarking.") + QLatin1String(names[int(v)]);
}

QString toString(MarkingType v) {
  static const char *names[] = {"modified", "find", "inprogress"};
  return QStringLiteral("MarkingType.") + QLatin1String(names[int(v)]);
}

void TextValueNotifier::setValue(const QString &v) {
  if (v == value_) return;
  value_ = v;
  emit changed();
}

// ---------------------------------------------------------------- VxeDocUi

VxeDocUi::VxeDocUi() {
  observerAdd(std::make_unique<VxeStepObserver>(*this));
}
VxeDocUi::~VxeDocUi() = default;

VxeLine *VxeDocUi::lineAlloc(VxeSubDoc *subDoc) {
  return lineArena().make<VxeLineUi>(subDoc);
}

std::unique_ptr<VxeSubDoc> VxeDocUi::subDocGen(qint64 id) {
  return std::make_unique<VxeSubDocUi>(id, this);
}

CharOpResult VxeDocUi::charOpDo(OpFrom from, CharOp &op, OptInt caret, OptInt undoUid, bool leaveRedo) {
  CharOpResult r;
  {
    const bool outer = std::exchange(peerRecord_, from.isPeer());
    struct Restore {
      bool &flag, value;
      ~Restore() { flag = value; }
    } restore{peerRecord_, outer};
    r = VxeDoc::charOpDo(from, op, caret, undoUid, leaveRedo);
  }
  if (from.isPeer() && scope)
    if (VxeController *c = scope->controller()) c->caretAfterPeerRecord(op, r);
  return r;
}

VxeSubDoc *VxeDocUi::subDocReplace(VxeSubDoc *old, const Json &rootMap) {
  VxeSubDoc *r = VxeDoc::subDocReplace(old, rootMap);
  markingLastUpdate();
  return r;
}

std::optional<QString> VxeDocUi::ovrCodeDetect(const QString &text) {
  return codeDetect(text);
}

void VxeDocUi::commentRefresh() {
  QTimer::singleShot(0, [self = this, s = QPointer<VxeScope>(scope)] {
    if (!s || s->controller() == nullptr || s->controller()->doc != self) return;
    if (QObject *area = s->commentKey.current()) QMetaObject::invokeMethod(area, "uiRefresh");
  });
}

void VxeDocUi::notiLineEvent(VxeLine *line, LineEvent event) {
  auto *ui = static_cast<VxeLineUi *>(line);
  VxeController *c = scope ? scope->controller() : nullptr;
  switch (event) {
    case LineEvent::refresh:
    case LineEvent::lineMove:
      commentRefresh();
      break;
    case LineEvent::lineNew:
      if (ui) ui->markingModifiedSet();
      commentRefresh();
      break;
    case LineEvent::lineDel:
      if (!line) break;
      // The whole deleted subtree loses its markings, not only the line.
      line->lineVisit(
          [this](VxeLine *l) {
            markingRemove(l);
            return true;
          },
          VisitOpt{.includeRoot = true, .visitAll = true});
      if (hoverLine == line) hoverLine = nullptr;
      if (line->subDoc) std::erase(line->subDoc->commentLines, line);
      // A peer's record may still be under way (the lines below a deleted one go first): the
      // caret moves once it is in. Our own edits place the caret themselves.
      if (c && !peerRecord_ && c->focus().line == line) c->updateFocusLine();
      commentRefresh();
      break;
    case LineEvent::lineChanged:
      // Inside a step the marking waits for its end: a line that several records change is
      // marked once.
      if (ui && stepOpen())
        stepCollecting().marked.add(ui);
      else if (ui)
        ui->markingModifiedSet();
      break;
    case LineEvent::lvChange:
      if (c) c->notiPathUpdate();
      break;
    case LineEvent::doIndentChange:
      if (c)
        c->handleAction(c->keyStatus.shift ? VxeAction::levelUp : VxeAction::levelDown, c->textContext());
      break;
    case LineEvent::tocChanged:
    case LineEvent::qnaAdd:
      break;
  }
  VxeDoc::notiLineEvent(line, event);
}

// ---------------------------------------------------------------- VxeSubDocUi

bool VxeSubDocUi::changeMark(qint64 nowMs) {
  static_cast<VxeDocUi *>(doc)->eventNoti.setValue(QStringLiteral("changed"));
  return VxeSubDoc::changeMark(nowMs);
}

// ---------------------------------------------------------------- VxeLineUi

namespace {

// "line/block" and the uid, in one allocation: a note's load makes one for every line.
QString blockLabel(qint64 uid) {
  static constexpr QStringView kPrefix = u"line/block";
  char digits[24];
  const int n = int(std::to_chars(digits, digits + sizeof digits, uid).ptr - digits);
  QString label(kPrefix.size() + n, Qt::Uninitialized);
  QChar *out = label.data();
  std::copy(kPrefix.begin(), kPrefix.end(), out);
  for (int i = 0; i < n; ++i) out[kPrefix.size() + i] = QLatin1Char(digits[i]);
  return label;
}

}  // namespace

// The key is labelled with the uid once the line is read (`readDone`); until then it holds the
// prefix alone, which takes no allocation.
VxeLineUi::VxeLineUi(VxeSubDoc *subDoc)
    : VxeLine(subDoc), blockKey(std::make_unique<VxeLineKey>(QStringLiteral("line/block"))) {}

VxeLineUi::~VxeLineUi() = default;

VxeDocUi *VxeLineUi::docUi() const {
  return static_cast<VxeDocUi *>(doc());
}

void VxeLineUi::readDone() {
  blockKey = std::make_unique<VxeLineKey>(blockLabel(uid));
}

void VxeLineUi::changeNoti() {
  if (changeNotifier) changeNotifier->notify();
}

QMetaObject::Connection VxeLineUi::addChangeCb(QObject *context, std::function<void()> cb) {
  if (!changeNotifier) changeNotifier = std::make_unique<CustomNotifier>();
  return changeNotifier->addListener(context, std::move(cb));
}

CustomNotifier &VxeLineUi::treeRepaint() {
  if (!treeRepaintNotifier) treeRepaintNotifier = std::make_unique<CustomNotifier>();
  return *treeRepaintNotifier;
}

void VxeLineUi::treeRepaintNotify() {
  if (treeRepaintNotifier) treeRepaintNotifier->notify();
}

void VxeLineUi::updateMts() {
  VxeLine::updateMts();
  changeNoti();
}

void VxeLineUi::refUpdate(const std::vector<VxeLineUi *> &lines) {
  if (!refs) refs.emplace();
  auto has = [](const std::vector<VxeLineUi *> &list, VxeLineUi *l) {
    return std::find(list.begin(), list.end(), l) != list.end();
  };
  for (VxeLineUi *l : lines)
    if (!has(*refs, l)) {
      if (!l->refBy) l->refBy.emplace();
      l->refBy->push_back(this);
    }
  for (VxeLineUi *l : *refs)
    if (!has(lines, l) && l->refBy) {
      auto it = std::find(l->refBy->begin(), l->refBy->end(), this);
      if (it != l->refBy->end()) l->refBy->erase(it);
    }
  refs = lines;
}

VxeLine *VxeLineUi::widgetAdd(OptInt caret, OptInt undoUid) {
  VxeVxvObject shapes;
  shapes.list.push_back(std::make_unique<VxeVxvRect>(0, 0));
  Json attrs = Json::object();
  // "p" first, where the floating kind's own mark stands in every stored object.
  attrs[std::string(LineAttr::p.key)] = 1;
  attrs[std::string(LineAttr::widgetType.key)] = "vxv";
  attrs[std::string(LineAttr::ptX.key)] = 50;
  attrs[std::string(LineAttr::ptY.key)] = 50;
  attrs[std::string(LineAttr::widgetSvg.key)] = shapes.toJson();
  return widgetGen(caret, undoUid, std::move(attrs));
}

void VxeLineUi::groupRefresh() {
  VxeLineViewState *group = groupKey.current();
  Q_ASSERT(group);
  group->uiRefresh();
}

void VxeLineUi::blockRefresh() {
  VxeLineViewState *block = blockKey->current();
  Q_ASSERT(block);
  block->uiRefresh();
}
