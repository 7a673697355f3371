#pragma once
// ToolbarPanel: the desktop side panel that lists the editor's formatting and structure commands
// in named groups, in place of the floating edit toolbar. The note screen shows it beside the
// editor while the host reports the panel in use. Its buttons come from the editor's toolbar
// builder, so they have the toolbar's glyphs, tooltips, enabled states and active colours, and
// their presses run the same commands through the controller. It registers no listener: the
// screen that holds it rebuilds it, which reads every rule again at the current caret.
#include <QScrollArea>

#include "vxedit/controller/vx_action.h"

class QVBoxLayout;
class VxeButton;
class VxeScope;

class ToolbarPanel : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 30;
  explicit ToolbarPanel(VxeScope *scope, QWidget *parent = nullptr);
  VxeScope *scope() const { return scope_; }

  /// Builds the panel's column anew (the scroll position stays).
  void rebuild();
  /// Every command button on the panel, in order.
  QList<VxeButton *> buttons() const;
  /// The first button of `action`; none when not on the panel.
  VxeButton *button(VxeAction action) const;

  VxeButton *genBtn(VxeAction action);
  /// One command as a row: `preWidget` (an indent), its button and its tooltip text; a press
  /// anywhere on the row runs the command (nothing when it is disabled).
  QWidget *genRow1(VxeAction action, QWidget *preWidget = nullptr);
  QWidget *genRowGroup(std::initializer_list<VxeAction> actions);
  QWidget *genRowGroupDesc(std::initializer_list<VxeAction> actions, const QString &description);
  /// A group heading: a gap 5 high and the title.
  void genGroup(QVBoxLayout *list, const QString &title);

 private:
  VxeScope *scope_;
};
