#pragma once
// VxeScaffold: the column that hosts an editor and gives it two slots below the document: the
// touch toolbar slot and the search bar slot. An editor finds the nearest scaffold above it
// with `of`; several editors may share one, and each only ever removes the toolbar it put there.
#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class VxeController;

/// What fills a slot: a maker of the slot's view and the editor it belongs to. Two builders are
/// equal when they belong to the same editor.
struct VxeSlotBuilder {
  const void *owner = nullptr;
  std::function<QWidget *()> build;
  explicit operator bool() const { return bool(build); }
  bool operator==(const VxeSlotBuilder &o) const { return owner == o.owner; }
};

class VxeScaffold : public QWidget {
  Q_OBJECT
 public:
  /// Shows in the body's place what `wrap` makes of it (none: the body itself).
  using WrapBuilder = std::function<QWidget *(QWidget *body)>;
  VxeScaffold(QWidget *body, VxeController *controller, WrapBuilder wrap = {}, QWidget *parent = nullptr);
  /// The editors inside go first: they take their toolbars and search bars out of this.
  ~VxeScaffold() override;

  /// The nearest scaffold above `context`; none when there is none.
  static VxeScaffold *of(const QWidget *context);

  QWidget *body() const { return body_; }
  VxeController *controller() const { return controller_; }

  /// Sets the touch toolbar builder, replacing any, and counts a revision.
  void mobileToolbarShow(VxeSlotBuilder builder);
  /// Clears the touch toolbar builder when it is `builder`'s; otherwise nothing.
  void mobileToolbarHide(const VxeSlotBuilder &builder);
  bool hasToolbarBuilder() const { return bool(toolbar_); }
  const VxeSlotBuilder &toolbarBuilder() const { return toolbar_; }
  /// Incremented on every change of the touch toolbar builder.
  int toolbarRevision() const { return revision_; }
  void searchBarShow(VxeSlotBuilder builder);
  void searchBarHide();

  /// The views in the slots now; none when empty.
  QWidget *toolbarView() const { return toolbarView_; }
  QWidget *searchBarView() const { return searchView_; }

 private:
  void rebuildToolbarSlot();
  void rebuildSearchSlot();
  QWidget *body_;
  VxeController *controller_;
  QVBoxLayout *layout_;
  VxeSlotBuilder toolbar_, search_;
  int revision_ = 0;
  QPointer<QWidget> toolbarView_, searchView_;
};
