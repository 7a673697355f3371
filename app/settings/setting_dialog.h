#pragma once
// The frame the small settings dialogs share: their content, a divider and their own buttons,
// shown modal without buttons of the dialog's own.
#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class ConCheckTile;
class CuTextButton;
class QWidget;

/// Builds the content with `build` (which also gives the buttons for the bottom row), then shows
/// it titled `title` with the insets 40, 24, 40, 12; completes with the value it closed with.
/// A content that cannot be built shows the error under the title instead (invalid result).
QCoro::Task<QVariant> settingDialog(QWidget *context, QString title,
                                    std::function<QWidget *(QList<QWidget *> &buttons)> build,
                                    Qt::Alignment buttonsAlign = Qt::AlignHCenter);
/// A "Close" button that closes the dialog around `inside`.
CuTextButton *settingCloseButton(QWidget *inside);
/// A check tile named `name` showing `text`; without `fullWidth` it is as wide as its text.
ConCheckTile *settingCheckTile(const QString &name, const QString &text, std::function<void(bool)> onChanged,
                               bool fullWidth, QWidget *parent);
