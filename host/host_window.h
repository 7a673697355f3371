#pragma once
// HostWindow: the frameless top-level window of the host, for the main window and note windows.
//
// No caption and no frame of its own; the top 5 pixels are the top resize band and, when
// enabled, a strip in the application's bar colour. The content (the engine view) has the whole
// client size and sits below the band, so its lowest 5 pixels lie outside the window: the
// application lays itself out for the window's full height.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "host/win_mng_core.h"

class HostWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBand = 5;

  /// The rectangle is in physical pixels, as the window manager's callers give it.
  HostWindow(const QString &title, QRect physical);

  void setContent(QWidget *content);
  QWidget *content() const { return content_; }
  /// Closing this window ends the process's event loop.
  void setQuitOnClose(bool on) { quitOnClose_ = on; }
  void enableStrip(quint32 colour);
  void setStripColour(quint32 colour);
  bool stripEnabled() const { return stripEnabled_; }
  QColor stripColour() const { return stripColour_; }
  /// Shows the window in its normal state in front and gives it the keyboard.
  void bringToFront();
  /// Puts the top resize band in front of every filter of the top-level window installed so
  /// far (a plug-in's move bar along the top must not take the band's presses).
  void claimResizeBand();
  /// Called for each event of the top-level window before the window's own handling; true
  /// ends the event there (the engine's delegates).
  std::function<bool(QEvent *)> topLevelFilter;

  /// 0x00BBGGRR, red in the lowest byte.
  static QColor fromWindowsColour(quint32 colour);

 protected:
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void closeEvent(QCloseEvent *e) override;

 private:
  bool eventFilter(QObject *watched, QEvent *e) override;
  void placeContent();

  QPointer<QWidget> content_;
  bool quitOnClose_ = false;
  bool stripEnabled_ = false;
  QColor stripColour_;
};

/// The window manager's operations on a HostWindow; nothing once the window is gone.
class HostWindowOps : public WinOps {
 public:
  explicit HostWindowOps(HostWindow *w) : w_(w) {}
  void enableStrip(quint32 colour) override;
  void setStripColour(quint32 colour) override;
  void forcedRefresh(int heightStep, Placement placement) override;
  void setAlpha(int alpha) override;
  void postClose() override;
  void bringToFront() override;
  QPoint mousePos() override;

 private:
  QPointer<HostWindow> w_;
};
