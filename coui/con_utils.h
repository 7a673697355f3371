#pragma once
// Small pieces every list and menu uses: the row height, the pop-up menu item and the title bar.
#include <QPoint>
#include <QString>
#include <QVariant>
#include <optional>

class QAction;
class QMenu;
class QWidget;

/// The height of one row in the application's simple lists.
inline constexpr qreal baseRowHeight = 30.0;

/// Adds to `menu` an item carrying `value` (QAction::data) and `key` (object name), 30 high,
/// showing `leading`, a 10 px gap and `label` in a row; the menu takes both widgets. Hovering and
/// choosing work as for the menu's plain items (QMenu::exec returns the item's action).
QAction *popupMenuGen(QMenu *menu, const QVariant &value, QWidget *leading, QWidget *label,
                      const QString &key = {});

/// Opens `menu` (made with new, under a parent; deleted here) at `at` until a choice: the
/// chosen item's data, or none when nothing was chosen or the parent went while it was open. A
/// menu on the stack would then be deleted twice: by its parent and at the end of its scope.
std::optional<QVariant> popupMenuRun(QMenu *menu, const QPoint &at);

/// A title bar showing `title` in white.
QWidget *macAppBar(QWidget *parent, const QString &title);
