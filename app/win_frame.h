#pragma once
// The window-size service over a top-level widget: the screens, placing and showing the window,
// and the first placing of the main window once it is ready.
#include <QPointer>
#include <QWidget>

#include "vxstore/setting_theme.h"

class WidgetFrameHost : public WinFrameHost {
 public:
  explicit WidgetFrameHost(QWidget *window) : window_(window) {}
  QList<QRect> screens() override;
  void setFrame(const QRect &frame) override;
  void show() override;

 private:
  QPointer<QWidget> window_;
};

/// The main window's first frame: at least 500 by 500, 1200 by 800 (less on a smaller screen),
/// at the top left of its screen's available area, until the saved frame is restored.
void mainWindowFirstFrame(QWidget *window);
