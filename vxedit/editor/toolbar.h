#pragma once
// VxeToolbar: the editor's paged command toolbar. A fixed number of rows, each a horizontally
// scrolling list of the builder's buttons with an optional trailing button, showing one page at
// a time: two pages, a third (the block page) while the caret stands in a block or table cells
// are selected. The same view is the touch toolbar in the scaffold and the floating toolbar of
// the selection overlay. A right-button press anywhere on it shows the next page.
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "vxedit/controller/scope.h"

#include "coui/notifier.h"
#include "vxedit/controller/selection.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/editor/buttons.h"

class QHBoxLayout;
class QTimer;
class VxeToolbarBuilder;

/// The process-wide toolbar settings; the application sets 3 and 27 before any editor exists.
int toolbarRowCount();
int toolbarRowHeight();
void setToolbarRows(int count, int height);

/// One row's horizontally scrolling list of views, with arrows where it can scroll.
class VxeButtonList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kArrowWidth = 12;
  explicit VxeButtonList(QList<QWidget *> children, QWidget *parent = nullptr);
  bool canScrollLeft() const { return canLeft_; }
  bool canScrollRight() const { return canRight_; }
  QScrollArea *scrollArea() const { return area_; }
  const QList<QWidget *> &children() const { return children_; }

 protected:
  void paintEvent(QPaintEvent *) override;

 private:
  /// The arrows from the offset and the range, on every scroll and every new layout.
  void track();
  QScrollArea *area_;
  QList<QWidget *> children_;
  bool canLeft_ = false, canRight_ = false;
};

/// The frame of one row: the button list and the trailing button, on the toolbar colour.
class VxeToolbarScaffold : public QWidget {
  Q_OBJECT
 public:
  VxeToolbarScaffold(VxeButtonList *list, VxeButton *trailing, QWidget *parent = nullptr);
  VxeButtonList *list() const { return list_; }
  VxeButton *trailing() const { return trailing_; }

 protected:
  void paintEvent(QPaintEvent *) override;

 private:
  VxeButtonList *list_;
  VxeButton *trailing_;
};

class VxeToolbar : public QWidget, public VxeToolbarView, public UiRefresh {
  Q_OBJECT
 public:
  /// Attaches itself to the scope's toolbar key. `mouseMode`: the floating toolbar of the mouse
  /// interface (false: the touch toolbar).
  VxeToolbar(VxeScope *scope, VxeToolbarBuilder *builder, bool mouseMode, QWidget *parent = nullptr);
  ~VxeToolbar() override;

  /// The toolbar state above `context`; none when there is none.
  static VxeToolbar *of(const QWidget *context);

  int page() const { return page_; }
  int pageCount() const { return pageCnt_; }
  bool mouseMode() const { return mouseMode_; }
  VxeScope *scope() const { return scope_; }
  /// The frame of row `r`; none for a row not shown.
  VxeToolbarScaffold *row(int r) const { return r >= 0 && r < int(rows_.size()) ? rows_[r] : nullptr; }
  /// Every command button shown now, trailing ones included.
  QList<VxeButton *> buttons() const;
  /// The shown button of `action`; none when it is not on the page.
  VxeButton *button(VxeAction action) const;

  /// Recounts the pages, closes the rows' overlays when the selection moved, and rebuilds now.
  void markNeedsRebuild() override;
  /// No part of the editor opens a row overlay, so there is never one to close.
  void closeOverlay(int row) override { (void)row; }
  void pageNext() override;
  void updatePageCnt();
  VxeButton *buildButton(VxeAction action);
  /// Taken out of its editor: it leaves the scope's key and rebuilds no more (it may be deleted
  /// later than its editor).
  void retire();
  /// Rebuilds the rows at once (uiRefresh does it at the next turn of the event loop).
  void rebuildNow() { rebuild(); }
  QSize sizeHint() const override;

  void refresh() override { uiRefresh(); }

 protected:
  void rebuild() override;
  void mousePressEvent(QMouseEvent *e) override;

 private:
  VxeToolbarScaffold *buildRow(int r);
  QPointer<VxeScope> scope_;
  VxeToolbarBuilder *builder_;
  bool mouseMode_;
  int pageCnt_ = 2;
  int page_ = 0;
  TextSelection lastSelection_;
  std::vector<VxeToolbarScaffold *> rows_;
};
