#include "vxedit/blocks/grid/grid_pinned_header.h"

#include "render/render_host.h"
#include "render/render_proxy.h"
#include "vxdoc/core/line.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/overlay/stack_item.h"

namespace {
/// The box's rectangle in its window; none while it is not laid out in one.
std::optional<QRectF> globalRect(const RenderBox *box) {
  if (!box || !box->host() || !box->size().isValid()) return std::nullopt;
  return QRectF(box->host()->mapToGlobal(box->localToHost({})), box->size());
}

VxeLineUi *headerUi(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

RenderBox *viewOf(const VxeLineKey &key) {
  VxeLineViewState *v = key.current();
  return v ? v->renderBox() : nullptr;
}

/// The pinned row along the overlay's top, at the title's horizontal place.
class PinnedHeaderItem : public VxeStackItem {
 public:
  PinnedHeaderItem(QString id, VxeLineUi *title, VxeSelectionOverlay *overlay)
      : VxeStackItem(std::move(id)), title_(title), overlay_(overlay) {}
  void setRow(std::unique_ptr<RenderBox> row) {
    clearChildren();
    if (row) addChild(std::move(row));
    markNeedsLayout();
  }

 protected:
  void performLayout() override {
    const std::optional<QRectF> para = globalRect(viewOf(title_->paraKey));
    const QRectF over = overlay_->globalRect();
    const qreal x = para ? std::max<qreal>(0, para->left() - over.left()) : 0;
    RenderBox *row = child(0);
    if (!row) return setSize({0, 0});
    const qreal room = std::max<qreal>(0, constraints().maxWidth - x);
    row->layout(BoxConstraints(0, room, 0, constraints().maxHeight));
    row->setOffset({x, 0});
    setSize(constraints().constrain({x + row->size().width(), row->size().height()}));
  }

 private:
  VxeLineUi *title_;
  VxeSelectionOverlay *overlay_;
};
}  // namespace

GridPinnedHeader::GridPinnedHeader(Table table) : t_(std::move(table)) {
  Q_ASSERT(t_.scope && t_.line && t_.box && t_.headerView && t_.rebuild);
  id_ = QStringLiteral("grid/header/") + QString::number(quintptr(this));
  VxeController *c = t_.scope->controller();
  if (!c) return;
  scrollConn_ =
      QObject::connect(&c->scrollController, &VxeScrollController::changed, [this] { doFixedHeader(); });
  // A table built anew (its block rebuilt) while the editor stands scrolled pins again once it
  // is laid out, not only at the next scroll.
  vxeAfterFrame(c, [this, alive = std::weak_ptr<const int>(alive_)] {
    if (!alive.expired()) doFixedHeader();
  });
}

GridPinnedHeader::~GridPinnedHeader() {
  QObject::disconnect(scrollConn_);
  if (VxeSelectionOverlay *o = overlay()) o->stackItemRemove(id_);
}

VxeSelectionOverlay *GridPinnedHeader::overlay() const {
  return dynamic_cast<VxeSelectionOverlay *>(t_.scope->selectionKey.current());
}

bool GridPinnedHeader::pinned() const {
  VxeSelectionOverlay *o = overlay();
  return o && o->stackItemGet(id_) && t_.line->attrGetBool(LineAttr::tblFixedHeader);
}

void GridPinnedHeader::doFixedHeader() {
  VxeSelectionOverlay *o = overlay();
  if (!o || !t_.line->attrGetBool(LineAttr::tblFixedHeader)) return;
  const bool show = checkFixedHeaderShow();
  const bool shown = o->stackItemGet(id_) != nullptr;
  if (show && !shown) {
    std::unique_ptr<RenderBox> row = t_.headerView();
    if (!row) return;  // nothing to pin (a header row inside a merged run)
    auto item = std::make_unique<PinnedHeaderItem>(id_, t_.line, o);
    item->setRow(std::move(row));
    o->stackItemAdd(std::move(item));
    t_.rebuild();
  } else if (!show && shown) {
    // The pinned row lets go of its cells' keys before the table's own row takes them again.
    o->stackItemRemove(id_);
    t_.rebuild();
  }
}

bool GridPinnedHeader::checkFixedHeaderShow() const {
  VxeController *c = t_.scope->controller();
  const auto &rows = t_.line->children();
  if (!c || rows.size() < 2 || (t_.scrolls && t_.scrolls())) return false;
  // A table without a paragraph of its own (inside a division) never pins.
  if (!viewOf(t_.line->paraKey)) return false;
  const std::optional<QRectF> group = globalRect(viewOf(t_.line->groupKey));
  const std::optional<QRectF> viewport = globalRect(c->listKey.current());
  const std::optional<QRectF> table = globalRect(t_.box());
  // The first content line of the first cell of the last row but one.
  VxeLine *row = rows[rows.size() - 2];
  VxeLine *cell = row->first();
  VxeLine *content = cell ? cell->first() : nullptr;
  const std::optional<QRectF> last = content ? globalRect(viewOf(headerUi(content)->paraKey)) : std::nullopt;
  if (!group || !viewport || !table || !last) return false;
  // The title is what the line's group shows above the table. Pinned from the title's bottom
  // on, until fewer rows than the last one and a title are left below the viewport's top.
  const qreal title = std::max<qreal>(0, table->top() - group->top());
  const qreal past = viewport->top() - group->top();
  const qreal d = t_.descHeight ? std::trunc(t_.descHeight()) : 0;
  const qreal limit = group->height() - title - last->height() - d;
  return past > title && past <= limit;
}

void GridPinnedHeader::headerRebuilt() {
  VxeSelectionOverlay *o = overlay();
  auto *item = o ? static_cast<PinnedHeaderItem *>(o->stackItemGet(id_)) : nullptr;
  if (item) item->setRow(t_.headerView());
}

std::unique_ptr<RenderBox> gridHeaderPlaceholder(VxeLine *row) {
  VxeLine *cell = row->first();
  VxeLineViewState *view = cell && headerUi(cell)->blockKey ? headerUi(cell)->blockKey->current() : nullptr;
  RenderBox *box = view ? view->renderBox() : nullptr;
  const qreal h = box && box->host() ? box->size().height() : 25;
  return std::make_unique<RenderConstrainedBox>(BoxConstraints(0, 0, h, h));
}
