#include "app/notetab/note_tab.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notetab/dismiss_keyboard.h"
#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/note_tab_tree.h"
#include "app/notetab/split_bar.h"
#include "app/notetab/tag_panel.h"
#include "app/notetab/tree_header.h"
#include "vxstore/setting.h"

namespace {

void storeTreeWidth(double width) {
  appSpawn([](double v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateTreeWidth(v); }(width));
}

void storeListWidth(double width) {
  appSpawn([](double v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateListWidth(v); }(width));
}

void storeListWeight(double weight) {
  appSpawn([](qint64 v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateListWeight(v); }(qint64(weight)));
}

void storeTocWeight(double weight) {
  appSpawn([](qint64 v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateTocWeight(v); }(qint64(weight)));
}

QFrame *divider(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFixedWidth(1);
  return line;
}

QFrame *hDivider(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  return line;
}

// A panel moved between the split bar and the floating column keeps no width of the other place.
void unpin(QWidget *panel, QWidget *holder) {
  panel->setParent(holder);
  panel->setMinimumWidth(0);
  panel->setMaximumWidth(QWIDGETSIZE_MAX);
  panel->hide();
}

}  // namespace

NoteTab::NoteTab(NoteTabState &state, QWidget *editorArea, QWidget *parent)
    : QWidget(parent),
      state_(state),
      tree_(new NoteTabTree(state, this)),
      treeHeader_(new NoteTreeHeader(state, this)),
      treeColumn_(new QWidget(this)),
      list_(new NoteTabList(state, this)),
      listColumn_(new QWidget(this)),
      tocEmpty_(new QWidget(this)),
      toc_(tocEmpty_),
      editorArea_(editorArea),
      strip_(new QWidget(this)) {
  setObjectName(QStringLiteral("noteTab"));
  editorArea_->setParent(this);
  strip_->setObjectName(QStringLiteral("noteTab/hoverStrip"));
  hoverBox_ = new QFrame(strip_);
  hoverBox_->setObjectName(QStringLiteral("noteTab/hoverBox"));
  hoverBox_->setStyleSheet(
      QStringLiteral("#noteTab\\/hoverBox { border: 1px solid rgba(0,0,0,40); border-radius: 5px; }"));
  hoverBox_->setGeometry(0, 0, kStripWidth, kStripBoxHeight);
  hoverBox_->installEventFilter(this);
  treeColumn_->setObjectName(QStringLiteral("noteTab/treeColumn"));
  auto *treeColumn = new QVBoxLayout(treeColumn_);
  treeColumn->setContentsMargins(0, 0, 0, 0);
  treeColumn->setSpacing(0);
  connect(treeHeader_, &NoteTreeHeader::treeRepaint, tree_->viewport(), qOverload<>(&QWidget::update));
  treeColumn_->installEventFilter(this);
  list_->installEventFilter(this);
  list_->view()->viewport()->installEventFilter(this);
  // Layout changes wait for the event that caused them to end: it may come from a moved panel.
  connect(&state_, &NoteTabState::refreshed, this,
          [this] { QMetaObject::invokeMethod(this, &NoteTab::relayout, Qt::QueuedConnection); });
  listColumn_->setObjectName(QStringLiteral("noteTab/listColumn"));
  tocEmpty_->setObjectName(QStringLiteral("noteTab/tocEmpty"));
  auto *column = new QVBoxLayout(listColumn_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  connect(&state_, &NoteTabState::listPanelRefreshed, list_, [this] {
    list_->update();
    buildListColumn();
  });
  buildListColumn();
  relayout();
}

void NoteTab::setTocPanel(QWidget *toc) {
  QWidget *next = toc ? toc : tocEmpty_;
  if (next == toc_) return;
  if (toc_ != tocEmpty_) unpin(toc_, nullptr);
  toc_ = next;
  listShape_.reset();
  buildListColumn();
}

void NoteTab::buildListColumn() {
  const Setting &s = *Setting::g();
  const bool full = s.hideToc && (state_.hoverHold || state_.rowMenuOpen);
  // Hover changes only matter while the contents yield to the list.
  const std::pair<bool, bool> shape{s.hideToc, full};
  if (listShape_ == shape) return;
  listShape_ = shape;
  QLayout *column = listColumn_->layout();
  while (QLayoutItem *item = column->takeAt(0)) {
    if (QWidget *w = item->widget(); w && w != list_ && w != toc_ && w != tocEmpty_ && w != listSplit_)
      delete w;
    delete item;
  }
  for (QWidget *panel : {static_cast<QWidget *>(list_), toc_, tocEmpty_}) {
    panel->setParent(listColumn_);
    panel->setMinimumHeight(0);
    panel->setMaximumHeight(QWIDGETSIZE_MAX);
    panel->hide();
  }
  delete listSplit_;
  listSplit_ = nullptr;
  if (s.hideToc) {
    if (full) {
      column->addWidget(list_);
      column->addWidget(hDivider(listColumn_));
    } else {
      list_->setFixedHeight(kHiddenTocListHeight);
      column->addWidget(list_);
      column->addWidget(hDivider(listColumn_));
      column->addWidget(toc_);
      toc_->show();
    }
    list_->show();
    return;
  }
  SplitBar::Options options;
  options.horizontal = false;
  options.proportional = true;
  options.onChanged = [](int index, double size) {
    if (index == 0) storeListWeight(size);
    if (index == 1) storeTocWeight(size);
  };
  listSplit_ = new SplitBar({list_, toc_},
                            {SplitSize{false, double(s.listWeight)}, SplitSize{false, double(s.tocWeight)}},
                            options, listColumn_);
  column->addWidget(listSplit_);
  list_->show();
  toc_->show();
}

void NoteTab::buildTreeColumn(const Shape &shape) {
  // The panels outlive the frame they may be in.
  unpin(tree_, this);
  delete treeDismiss_;
  if (tags_ && !shape.tags) delete tags_;
  if (tags_) unpin(tags_, this);
  if (shape.tags && !tags_) tags_ = new NoteTags(state_, this);
  QLayout *column = treeColumn_->layout();
  while (QLayoutItem *item = column->takeAt(0)) delete item;
  column->addWidget(treeHeader_);
  QWidget *body = shape.tags ? static_cast<QWidget *>(tags_) : tree_;
  if (shape.treeFloats) {
    // A drag that scrolls the floating tree closes the on-screen keyboard.
    auto *dismiss = new DismissKeyboardOnScroll(tree_, treeColumn_);
    dismiss->setObjectName(QStringLiteral("noteTab/treeDismiss"));
    treeDismiss_ = dismiss;
    body = dismiss;
    tree_->show();
  }
  body->setParent(treeColumn_);
  column->addWidget(body);
  treeHeader_->show();
  body->show();
}

NoteTab::Shape NoteTab::shapeNow() const {
  const Setting &s = *Setting::g();
  Shape shape;
  shape.right = s.rightLayout;
  shape.autoHide = shape.right && s.noteAutoHideTree;
  shape.strip = shape.autoHide && s.hoverShowSideBar;
  shape.treeFloats = shape.right && state_.treeVisible;
  shape.listFloats = shape.autoHide && state_.listVisible;
  shape.tags = !shape.right && state_.tagListVisible;
  return shape;
}

void NoteTab::relayout() {
  buildListColumn();
  const Shape shape = shapeNow();
  if (shape_ && *shape_ == shape) return;
  shape_ = shape;
  build(shape);
}

void NoteTab::build(const Shape &shape) {
  // The panels outlive every bar and column they are put into.
  for (QWidget *panel : {treeColumn_, listColumn_, editorArea_, strip_}) unpin(panel, this);
  buildTreeColumn(shape);
  delete bar_;
  bar_ = nullptr;
  delete overlay_;
  overlay_ = nullptr;

  const Setting &s = *Setting::g();
  std::vector<QWidget *> panels;
  std::vector<SplitSize> sizes;
  SplitBar::Options options;
  if (!shape.right) {
    panels = {treeColumn_, listColumn_, editorArea_};
    sizes = {SplitSize{false, s.treeWidth}, SplitSize{false, s.listWidth}, SplitSize{false, 0}};
    options.onChanged = [](int index, double size) {
      if (index == 0) storeTreeWidth(size);
      if (index == 1) storeListWidth(size);
    };
    options.onHover = [this](int index, bool entered) {
      if (index == 0) state_.hoverHold = entered;
    };
  } else {
    options.reversed = true;
    panels = {editorArea_};
    sizes = {SplitSize{false, 0}};
    if (!shape.autoHide) {
      panels.push_back(listColumn_);
      sizes.push_back(SplitSize{false, s.listWidth});
      options.onChanged = [](int index, double size) {
        if (index == 1) storeListWidth(size);
      };
      options.onHover = [this](int index, bool entered) {
        if (index == 0 && state_.treeVisible) state_.hoverHold = entered;
      };
    } else if (shape.strip) {
      // A fixed entry: no minimum at start; a drag widens it for the moment and stores nothing.
      panels.push_back(strip_);
      sizes.push_back(SplitSize{true, double(kStripWidth)});
    }
  }
  bar_ = new SplitBar(panels, sizes, options, this);
  bar_->setGeometry(rect());
  for (QWidget *panel : panels) panel->show();
  bar_->show();

  if (shape.treeFloats || shape.listFloats) {
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("noteTab/overlay"));
    overlay_->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(overlay_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    int width = 1;
    row->addWidget(divider(overlay_));
    if (shape.treeFloats) {
      treeColumn_->setFixedWidth(int(s.treeWidth));
      row->addWidget(treeColumn_);
      treeColumn_->show();
      width += int(s.treeWidth);
    }
    if (shape.listFloats) {
      if (shape.treeFloats) {
        row->addWidget(divider(overlay_));
        width += 1;
      }
      listColumn_->setFixedWidth(int(s.listWidth));
      row->addWidget(listColumn_);
      listColumn_->show();
      width += int(s.listWidth);
    }
    overlay_->setFixedWidth(width);
    placeOverlay();
    overlay_->show();
    overlay_->raise();
  }
  placeSide();
}

void NoteTab::placeOverlay() {
  if (!overlay_ || !bar_) return;
  // Attached to the editor area's right edge, top to bottom.
  const int right = editorArea_->geometry().right() + 1;
  overlay_->setGeometry(right - overlay_->width(), 0, overlay_->width(), height());
}

void NoteTab::setSidePanel(QWidget *panel, int leftExtra, int rightExtra) {
  delete side_;
  side_ = nullptr;
  if (!panel) return;
  side_ = new QWidget(this);
  side_->setObjectName(QStringLiteral("noteTab/sidePanel"));
  side_->setAutoFillBackground(true);
  auto *row = new QHBoxLayout(side_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(divider(side_));
  row->addWidget(panel, 1);
  sideLeftExtra_ = leftExtra;
  sideRightExtra_ = rightExtra;
  placeSide();
  side_->show();
}

void NoteTab::placeSide() {
  if (!side_) return;
  const Setting &s = *Setting::g();
  const int list = int(s.listWidth);
  if (s.rightLayout) {
    const int w = 1 + list + sideRightExtra_;
    side_->setGeometry(width() - w, 0, w, height());
  } else {
    side_->setGeometry(int(s.treeWidth), 0, 1 + list + sideLeftExtra_, height());
  }
  side_->raise();
}

void NoteTab::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (bar_) bar_->setGeometry(rect());
  placeOverlay();
  placeSide();
}

bool NoteTab::eventFilter(QObject *watched, QEvent *e) {
  if (watched == treeColumn_) {
    if (e->type() == QEvent::Enter) state_.treeHoverEnter();
    if (e->type() == QEvent::Leave) state_.treeHoverLeave();
  } else if (watched == list_) {
    if (e->type() == QEvent::Leave) state_.listHoverLeave();
  } else if (watched == list_->view()->viewport()) {
    if (e->type() == QEvent::MouseMove) {
      const QPoint global = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
      state_.listHoverMove(list_->mapFromGlobal(global).x());
    }
  } else if (watched == hoverBox_) {
    if (e->type() == QEvent::Enter) state_.sideBarShow();
  }
  return QWidget::eventFilter(watched, e);
}

NoteTags *NoteTab::tags() const {
  return tags_;
}
