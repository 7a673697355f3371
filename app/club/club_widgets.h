#pragma once
// The small widgets the club screens are made of: plain texts (never markup), icon and outlined
// buttons, icons, dividers, the busy indicator, and the time shown for a post.
#include <QDateTime>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace club {

/// A wrapping plain text, at `size` px when given, grey when asked.
QLabel *text(const QString &t, QWidget *parent, int size = 0, bool grey = false);
/// A button that shows the Material icon `glyph` as its text in the packaged icon font, so that
/// its palette paints it in the theme's colour.
QToolButton *iconButton(const QString &key, const char *glyph, const QString &tip, QWidget *parent);
/// The Material icon `glyph` at `size` px as a label's text, grey when asked.
QLabel *iconLabel(const char *glyph, QWidget *parent, int size = 20, bool grey = false);
/// The Material icon `glyph` as a span of rich text, `size` px in `color`.
QString iconHtml(const char *glyph, int size, const QString &color);
QPushButton *outlined(const QString &key, const QString &label, QWidget *parent);
/// A line `extent` px thick.
QFrame *divider(QWidget *parent, bool vertical = false, int extent = 1);
/// An indicator that fills its place while something loads.
QWidget *progress(QWidget *parent);
/// "HH:mm" for a time after the local midnight that began the day of `now`, else "MM-dd".
QString postTime(const QDateTime &cts, const QDateTime &now = QDateTime::currentDateTime());
/// Developer-debug mode.
bool devDebug();

}  // namespace club
