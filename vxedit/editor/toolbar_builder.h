#pragma once
// The toolbar builder turns editor commands into buttons: the glyph, size, colour and tooltip
// of each (from the command table), whether it is enabled at the caret and whether it shows its
// active state, and which commands stand in which row of which desktop page. One per editor,
// made by its scope; items and buttons are made anew at every request, so each rebuild reads
// the caret, the selection, the undo lists and the host flags again.
#include <QFont>
#include <QList>
#include <functional>
#include <optional>

#include "vxedit/controller/vx_action.h"
#include "vxedit/editor/toolbar_icons.h"

class QWidget;
class VxeButton;
class VxeLine;
class VxeScope;
class VxeToolbar;

/// One prepared button.
struct VxeToolbarBtnItem {
  VxeAction action;
  std::function<void()> onPressed;  // none: disabled
  std::optional<QColor> color;      // blue shows the active state
  std::optional<double> size;
  std::optional<QString> label;  // the heading levels' text in place of a glyph
  std::optional<QFont> labelStyle;
  std::optional<MyToolbarIcon> icon;
  std::optional<QString> tooltip;
};

/// The colour of an active button.
inline const QColor kVxeActiveColor = QColor::fromRgba(0xFF2196F3);

class VxeToolbarBuilder {
 public:
  explicit VxeToolbarBuilder(VxeScope &scope) : scope(scope) {}
  virtual ~VxeToolbarBuilder() = default;
  VxeScope &scope;

  /// The elements of one row of `page` (buttons, separators, a label), made for `toolbar`.
  virtual QList<QWidget *> buildButtons(QWidget *context, VxeToolbar *toolbar, int page, int row) = 0;
  /// The item of `action` at the caret. Only commands with a table entry and the three heading
  /// levels are passed; the editor's document view must exist.
  VxeToolbarBtnItem buildToolbarItem(QWidget *context, VxeAction action);
  VxeButton *item2widget(const VxeToolbarBtnItem &item) const;
  VxeButton *buildButton(QWidget *context, VxeAction action) {
    return item2widget(buildToolbarItem(context, action));
  }

 protected:
  /// The shared enable and active rules; `offset` is the caret's offset in `line`.
  virtual void onPreparedBtn(VxeLine *line, VxeAction action, VxeToolbarBtnItem &item, int offset);

 private:
  void typeProc(VxeLine *line, VxeToolbarBtnItem &item, const std::string &kind);
};

/// Whether `action` may have a button in this editor: a one-line editor leaves out the
/// structure commands.
bool validActionBtn(const VxeScope &scope, VxeAction action);

class BasicToolbarBuilder : public VxeToolbarBuilder {
 public:
  using VxeToolbarBuilder::VxeToolbarBuilder;
  QList<QWidget *> buildButtons(QWidget *context, VxeToolbar *toolbar, int page, int row) override {
    return buildButtonsDesktop(context, toolbar, page, row);
  }
  QList<QWidget *> buildButtonsDesktop(QWidget *context, VxeToolbar *toolbar, int page, int row);
  /// Appends the button of `action` unless the editor refuses it; after a fixed-size element it
  /// stands in a box 36 wide.
  void createBtn(QWidget *context, QList<QWidget *> &list, VxeAction action);
  /// A separator: a vertical white line at 70 % in a box 15 high.
  static QWidget *div();

 protected:
  void onPreparedBtn(VxeLine *line, VxeAction action, VxeToolbarBtnItem &item, int offset) override;
};
