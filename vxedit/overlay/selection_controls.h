#pragma once
// The editor's text selection controls: what the floating selection toolbar offers (cut, copy,
// paste, select all, and "LineCopy", which copies the caret's whole line), where it stands
// relative to the selection, what each button does through the controller, and the size and
// anchor of the touch selection handles. One instance serves every editor of the process; the
// overlay sets its controller before it asks for a toolbar, so the buttons act on the editor
// whose toolbar was built last.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "vxedit/controller/view_api.h"
#include "vxedit/controller/vx_action.h"

class VxeController;
class VxeSelectionOverlay;

/// One toolbar button: its label and the command it runs.
struct VxeSelectionButton {
  QString label;
  VxeAction action;
  bool operator==(const VxeSelectionButton &) const = default;
};

enum class VxeHandleType { left, right, collapsed };

class MyTextSelectionControls {
 public:
  static constexpr qreal kHandleSize = 22;
  VxeController *controller = nullptr;

  /// Cut, Copy, Paste (only when `pasteable`), Select all and LineCopy, each when it applies;
  /// none while a paste button is due and the clipboard's status is not known yet (`pasteable`
  /// none), so that nothing shows until it is.
  std::optional<std::vector<VxeSelectionButton>> buttons(const VxeSelectionOverlay &delegate,
                                                         std::optional<bool> pasteable) const;
  /// Selecting is allowed, the document has text and not all of it is selected.
  bool canSelectAll(const VxeSelectionOverlay &delegate) const;
  /// Runs a button: cut, copy and paste through the commands, then the toolbar hides; select all
  /// selects up to the root's total length and keeps the toolbar; LineCopy first collapses a
  /// range at its extent.
  void press(VxeAction action, VxeSelectionOverlay &delegate, VxeViewContext context);

  /// The toolbar's top-left corner (global) for a toolbar of `size`: above the first end point
  /// `p0` when there is room (60 px below the top inset), else 20 px under the second `p1`;
  /// centred on the midpoint's x and kept 8 px from the screen's edges. `region` is the line's
  /// global rectangle, `lineHeight` its caret height. `above` tells which it took.
  static QPointF toolbarPosition(QRectF region, qreal lineHeight, QPointF mid, QPointF p0, QPointF p1,
                                 qreal topInset, qreal screenWidth, QSizeF size, bool *above = nullptr);
  static QSizeF getHandleSize(qreal lineHeight);
  /// The point of the handle's box that stands on the selection point.
  static QPointF getHandleAnchor(VxeHandleType type, qreal lineHeight);
};

/// The controls shared by every editor, made on first use.
MyTextSelectionControls &myTextSelectionControls();
