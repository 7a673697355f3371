#include "app/note/joint_marker.h"

#include <QPainter>
#include <QToolTip>

#include "app/note/joint_edit.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "cobase/cl.h"
#include "render/pointer_event.h"
#include "render/render_host.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/views/visual_lines.h"

namespace {
const ClLogger jointMarkerLog{QStringLiteral("joint")};
}  // namespace

JointCaretMarker::JointCaretMarker(JointConn &conn) : VxeStackItem(idOf(conn)), conn_(conn) {}

QString JointCaretMarker::idOf(const JointConn &conn) {
  return QStringLiteral("joint.") + conn.email;
}

void JointCaretMarker::performLayout() {
  setSize(constraints().biggest());
  bar_ = place();
}

std::optional<QRectF> JointCaretMarker::place() {
  // Looked up each time, not kept: a line a record took out is freed, and its uid could no
  // longer be read to tell.
  VxeLine *line = conn_.data->noteDoc->rootSubDoc()->lineByUid(conn_.lineId);
  if (!line) return std::nullopt;
  VxeLineViewState *view = static_cast<VxeLineUi *>(line)->lineKey.current();
  RenderEditableProxyBox *box = view && view->renderBox() ? findEditableProxy(view->renderBox()) : nullptr;
  if (!box || !box->host() || !box->size().isValid() || !host()) {
    jointMarkerLog.d(QStringLiteral("missing joint line link[%1]").arg(conn_.lineId));
    return std::nullopt;
  }
  const TextPosition caret{line->docOffset() + line->charPosById(conn_.caretId)};
  const QPointF inPara = box->getOffsetForCaret(caret, QRectF(QPointF(), kBar));
  const QPointF global = box->host()->mapToGlobal(box->localToHost(inPara));
  const QRectF rect(hostToLocal(host()->mapFromGlobal(global)), kBar);
  // A caret scrolled out of the editor shows no bar over the toolbars or the title.
  if (!QRectF(QPointF(), size()).contains(rect.center())) return std::nullopt;
  return rect;
}

void JointCaretMarker::paint(QPainter &p, QPointF offset) {
  if (bar_) p.fillRect(bar_->translated(offset), QColor::fromRgba(kColor));
}

void JointCaretMarker::handleEvent(const PointerEvent &e) {
  if (e.kind == PointerKind::enter && host())
    QToolTip::showText(host()->mapToGlobal(localToHost(e.localPosition)).toPoint(), conn_.email);
  else if (e.kind == PointerKind::exit)
    QToolTip::hideText();
}
