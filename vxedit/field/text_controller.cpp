#include "vxedit/field/text_controller.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include "vxdoc/core/line.h"
#include "vxdoc/stored/line_map.h"
#include "vxedit/controller/scope.h"

namespace {
VxeDocUi *loaded(std::unique_ptr<VxeDocUi> &doc, const Json &root) {
  doc = std::make_unique<VxeDocUi>();
  doc->initRoot(root, false);
  return doc.get();
}

/// The next widget of the focus chain after `from` that takes Tab focus, outside `from` itself.
QWidget *nextFocusable(QWidget *from) {
  for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
    if (!from->isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
      return w;
  return nullptr;
}
}  // namespace

VxeOwnedDoc::VxeOwnedDoc(const Json &root) {
  loaded(ownedDoc_, root);
}

VxeTextController::VxeTextController(std::function<void()> onEnter)
    : VxeOwnedDoc(genTitleLineNode(Json::array({""}))),
      VxeController(ownedDoc_.get(), InterfaceMode::mouse, ControllerOpt{.operMode = VxeOperMode::single}),
      onEnter(std::move(onEnter)) {
  tapped = true;
}

QString VxeTextController::text() const {
  VxeLine *line = doc->root()->first();
  return line ? line->text() : QString();
}

void VxeTextController::setText(const QString &text) {
  VxeLine *line = doc->root()->first();
  if (!line) return;
  Content c;
  c.push_back(CNode(text));
  line->contentReplace(std::move(c));
  notiParaRefresh(line);
  const int start = line->docOffset(), end = start + line->length();
  if (scope && (selection().base >= end || selection().extent >= end))
    updateSelection(TextSelection::collapsed(end));
  docChangeNoti.notify();
}

bool VxeTextController::handleKey(const VxeKeyEvent &event) {
  const bool used = VxeController::handleKey(event);
  if (!event.isDown) return used;
  if (event.key == VxeKeys::enter && onEnter) onEnter();
  if (event.key == VxeKeys::tab) {
    inputIgnoreOnce(QStringLiteral("tab"));
    if (QWidget *view = textContext()) {
      QPointer<QWidget> guard(view);
      QTimer::singleShot(0, view, [guard] {
        if (QWidget *next = guard ? nextFocusable(guard.data()) : nullptr) next->setFocus(Qt::TabFocusReason);
      });
    }
  }
  return used;
}

Json VxeLinesController::rootFor(const QString &text) {
  QStringList lines = text.split(QRegularExpression("\r\n|\r|\n"));
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();  // a final break adds none
  Json children = Json::array();
  qint64 uid = 2;
  for (const QString &l : lines)
    children.push_back(Json{{"u", uid++}, {"a", {{"p", 1}}}, {"c", Json::array({l.toStdString()})}});
  return Json{{"u", uid}, {"a", {{"p", 1}}}, {"c", Json::array({""})}, {"l", std::move(children)}};
}

VxeLinesController::VxeLinesController(const QString &text)
    : VxeOwnedDoc(rootFor(text)), VxeController(ownedDoc_.get(), InterfaceMode::mouse, ControllerOpt{}) {
  doc->root()->docSetRaw();
  tapped = true;
}

QString VxeLinesController::text() const {
  QString out;
  for (VxeLine *l : doc->root()->children()) out += l->text() + "\n";
  return out;
}
