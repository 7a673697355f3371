#pragma once
// Small pieces the settings side panels build their rows from: a bold title with its divider,
// a colour swatch that opens the colour picker, and the caret offset undo restores for a line's
// document.
#include <QColor>
#include <QString>
#include <functional>

#include "vxdoc/core/opt_int.h"

class QCheckBox;
class QPushButton;
class QVBoxLayout;
class QWidget;
class VxeLine;

/// A swatch of `shown`; a press opens the colour picker at that colour and hands a chosen colour
/// to `chosen` (nothing when the dialog is cancelled or the swatch is gone by then). The pick runs
/// through the host's `VxeTunnel::spawn`: an error of the picker or of `chosen` is reported there,
/// and the swatch opens the picker again at the next press.
QPushButton *settingColorSwatch(const QColor &shown, std::function<void(QColor)> chosen);
/// A bold title and a divider under it, appended to `list`.
void settingTitle(QVBoxLayout *list, const QString &title);
/// A horizontal divider appended to `list`.
void settingDivider(QVBoxLayout *list);
/// A check box reading `checked` whose every toggle by the user calls `changed`.
QCheckBox *settingCheck(const QString &text, bool checked, std::function<void(bool)> changed);
/// Calls `hovered` with true when the pointer enters `widget` and with false when it leaves it.
void settingOnHover(QWidget *widget, std::function<void(bool)> hovered);
/// Runs `raw` (plain attribute writes on `line`) and records the net change as one record of the
/// line's whole map under `undo`: it undoes with the rest of the step and reaches peers.
void settingLineWrite(VxeLine *line, qint64 undo, const std::function<void()> &raw);
/// The caret offset of the controller of the editor that shows `line`'s document; none when no
/// editor shows it.
OptInt settingCaret(VxeLine *line);
