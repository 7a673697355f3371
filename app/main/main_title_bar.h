#pragma once
// The main screen's 28-pixel title bar: the drawer button, the title row (the connection dot and
// the current note's name) and the row of icon buttons. The native move bar leaves the drawer
// button and the icon row free.
#include <QWidget>
#include <functional>

class MyMain;
class QFrame;
class QLabel;
class QToolButton;
class QHBoxLayout;

class MainTitleBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 28;
  /// The native move bar of the main window: a press in its top kMoveBarHeight pixels drags the
  /// window, except in the left kMoveBarLeft (the drawer button) and the right kMoveBarRight
  /// pixels, where the icon row lies (ten buttons and four dividers at its widest).
  static constexpr int kMoveBarHeight = 32, kMoveBarRight = 300, kMoveBarLeft = 40;
  /// A press held this long is a long press.
  static constexpr int kLongPressMs = 500;

  MainTitleBar(MyMain *main, QWidget *parent);
  /// Redraws the title row and the buttons' states.
  void refresh();
  /// The connection dot's colour: green while the notice socket is connected.
  void setConnected(bool connected);
  QString titleText() const;

 signals:
  void drawerRequested();

 private:
  /// A button showing the Material glyph named `glyph`.
  QToolButton *iconButton(const char *key, const char *glyph, const QString &tooltip);
  /// Dresses `b` as such a button and adds it to the row.
  void iconButtonSet(QToolButton *b, const char *key, const char *glyph, const QString &tooltip);
  QFrame *divider();
  /// `tap` on a short press of `button`, `longPress` when it was held.
  void onTapOrLongPress(QToolButton *button, std::function<void()> tap, std::function<void()> longPress);

  MyMain *main_;
  QHBoxLayout *row_;
  QLabel *dot_;
  QLabel *title_;
  QToolButton *notes_ = nullptr, *todo_ = nullptr, *chat_ = nullptr, *sidebar_ = nullptr, *pin_ = nullptr,
              *close_ = nullptr;
  QToolButton *club_ = nullptr;
  QFrame *clubDivider_ = nullptr;
  bool connected_ = false;
  int dragStartAlpha_ = 0;  // "win.transVal" when the pin's drag began
};
