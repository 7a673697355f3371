#pragma once
// What the settings turn into on screen: the application theme, the editor's theme values, the
// colour of the frameless window's top strip and the main window's saved frame.
#include <QColor>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QString>
#include <optional>

#include "cobase/editor_theme_values.h"

/// The application theme of one brightness and font.
struct AppThemeData {
  bool dark = true;
  QPalette palette;
  std::optional<QString> fontFamily;
  QColor primary;
  QColor appBarBackground;  // invalid: the palette's own
  QColor pageBackground;
  QColor smallBodyTextColor;  // invalid: the palette's text colour
  int smallBodyTextPx = 0;    // 0: the toolkit's size
  int iconSize = 0;
  QColor iconColor;
  int tooltipWaitMs = 1000;
  QColor cursorColor;
  QColor selectionColor;
};

/// The theme of the table: dark on the toolkit's dark scheme, light seeded from light blue.
AppThemeData themeGen(bool dark, const std::optional<QString> &fontFamily);

/// The application's colours of the note list (names and text of its preview entries) and of
/// rows that are over, from the dark-mode choice. One holder for the process: it outlives
/// restarts.
struct AppTheme {
  std::optional<QColor> primaryColor;   // none before the first `init`
  std::optional<QColor> textColor;      // none: the theme's default
  std::optional<QColor> pastTextColor;  // none before the first `init`

  void init(bool dark);
  /// The blue of a chosen or live row (a version, a note link, a tag, an alarm): the primary
  /// colour, which reads on the page of its own brightness; the dark one's before `init`.
  QColor markColor() const { return primaryColor.value_or(QColor(0xFF2196F3u)); }
  /// The grey of a row that is over (an alarm whose time has passed): dark enough on the light
  /// page and light enough on the dark one to be read as text; the dark one's before `init`.
  QColor pastColor() const { return pastTextColor.value_or(QColor(0xFF9E9E9Eu)); }
  static AppTheme &g();
};

/// The window-size service: the screens, and placing and showing the main window.
class WinFrameHost {
 public:
  virtual ~WinFrameHost() = default;
  virtual QList<QRect> screens() = 0;
  virtual void setFrame(const QRect &frame) = 0;
  virtual void show() = 0;
};

/// The frame to restore from the "winInfo" text: the saved one when it overlaps a screen, else
/// 300, 300, 1500 by 1000 (with `offScreen` set when a saved frame overlaps none), moved and
/// shrunk into the first screen's area so that it never opens partly off the screen. Throws
/// std::runtime_error when the text is not a JSON object of integers.
QRect winFrameFromInfo(const QString &winInfo, const QList<QRect> &screens, bool *offScreen);
