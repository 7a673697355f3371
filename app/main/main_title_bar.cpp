#include "app/main/main_title_bar.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/main/my_main.h"
#include "app/pi_win_mng.h"
#include "app/pin_button.h"
#include "app/routes.h"
#include "cobase/ml.h"
#include "vxedit/items/icon_font.h"
#include "vxstore/setting.h"

namespace {
const QString kButtonCss = QStringLiteral("QToolButton{padding:0 5px;}");
constexpr int kGlyphPx = 18;
// The glyph and its padding: the style's own minimum width would push the row into the move bar.
constexpr int kButtonWidth = kGlyphPx + 2 * 5;

QString colourCss(const std::optional<QColor> &colour) {
  return colour ? QStringLiteral("color:%1;").arg(colour->name()) : QString();
}
}  // namespace

MainTitleBar::MainTitleBar(MyMain *main, QWidget *parent)
    : QWidget(parent),
      main_(main),
      row_(new QHBoxLayout(this)),
      dot_(new QLabel(this)),
      title_(new QLabel(this)) {
  setObjectName(QStringLiteral("main/appBar"));
  setFixedHeight(kHeight);
  setAutoFillBackground(true);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  QToolButton *drawer = iconButton("btnDrawer", "menu", QString());
  drawer->setFixedWidth(20);
  connect(drawer, &QToolButton::clicked, this, &MainTitleBar::drawerRequested);
  dot_->setObjectName(QStringLiteral("statusDot"));
  dot_->setFixedSize(10, 10);
  dot_->setToolTip(ml("Server connected status"));
  title_->setObjectName(QStringLiteral("mainTitle"));
  row_->addSpacing(4);
  row_->addWidget(dot_);
  row_->addSpacing(4);
  row_->addWidget(title_, 1);

  QToolButton *search = iconButton("btnSearch", "search", ml("Full search(F3)"));
  connect(search, &QToolButton::clicked, this, [this] { appSpawn(main_->handleSearchNotes()); });
  divider();
  notes_ = iconButton("noteTabBtn", "edit", ml("Note"));
  connect(notes_, &QToolButton::clicked, this, [this] { appSpawn(main_->tabChange(MyMain::notes)); });
  divider();
  // Made hidden and shown by `refresh`: the main screen is built before the settings are read,
  // and these buttons depend on them.
  todo_ = iconButton("btnTodo", "check_box", ml("Todo"));
  connect(todo_, &QToolButton::clicked, this, [this] { appSpawn(main_->tabChange(MyMain::todo)); });
  chat_ = iconButton("btnChat", "chat", ml("Chat"));
  connect(chat_, &QToolButton::clicked, this, [this] { appSpawn(main_->tabChange(MyMain::chat)); });
  club_ = iconButton("btnClub", "group", ml("Club"));
  connect(club_, &QToolButton::clicked, this, [this] {
    AppNavigator *nav = AppNavigator::of(main_);
    if (!nav) return;
    appSpawn([](AppNavigator *nav) -> QCoro::Task<> {
      const QString path = QStringLiteral("clubs");
      co_await nav->push(path);
    }(nav));
  });
  clubDivider_ = divider();
  sidebar_ = iconButton("btnSidebar", "vertical_split", QString());
  connect(sidebar_, &QToolButton::clicked, this, [this] {
    Setting *s = Setting::g();
    if (!s || !s->rightLayout) return;  // the left layout has no auto-hidden sidebar
    appSpawn([](QPointer<MyMain> main) -> QCoro::Task<> {
      Setting *s = Setting::g();
      const bool on = !s->noteAutoHideTree;
      co_await s->dbUpdateNoteAutoHideTree(on);
      if (main) main->uiRefresh();
    }(main_));
  });
  QToolButton *settings = iconButton("btnSetting", "settings", ml("Setting"));
  connect(settings, &QToolButton::clicked, this, [this] {
    AppNavigator *nav = AppNavigator::of(main_);
    if (!nav) return;
    appSpawn([](AppNavigator *nav, QPointer<MyMain> main) -> QCoro::Task<> {
      const QString path = QStringLiteral("setting");
      const QVariant closed = co_await nav->push(path);
      Q_UNUSED(closed);
      if (main) main->uiRefresh();
    }(nav, main_));
  });
  divider();
  pin_ = new PinButton({.tap =
                            [this] {
                              appSpawn([](QPointer<MyMain> main) -> QCoro::Task<> {
                                Setting *s = Setting::g();
                                const bool on = !s->winTopmost;
                                if (PiWinMng *winMng = PiWinMng::g()) co_await winMng->winPinTop(on);
                                co_await s->dbUpdateWinTopmost(on);
                                if (main) main->uiRefresh();
                              }(main_));
                            },
                        .longPress =
                            [this] {
                              // Transparency on (the stored alpha) or off (opaque).
                              appSpawn([](QPointer<MyMain> main) -> QCoro::Task<> {
                                Setting *s = Setting::g();
                                const bool on = !s->winTrans;
                                const int alpha = on ? int(s->winTransVal) : 255;
                                if (PiWinMng *winMng = PiWinMng::g()) co_await winMng->winSetTrans(alpha);
                                co_await s->dbUpdateWinTrans(on);
                                if (main) main->uiRefresh();
                              }(main_));
                            },
                        .dragStart =
                            [this] {
                              dragStartAlpha_ = int(Setting::g()->winTransVal);
                              appSpawn([](int alpha) -> QCoro::Task<> {
                                if (PiWinMng *winMng = PiWinMng::g()) co_await winMng->winSetTrans(alpha);
                                co_await Setting::g()->dbUpdateWinTrans(true);
                              }(dragStartAlpha_));
                            },
                        .dragTo =
                            [this](int dx) {
                              appSpawn([](int alpha) -> QCoro::Task<> {
                                if (PiWinMng *winMng = PiWinMng::g()) co_await winMng->winSetTrans(alpha);
                                co_await Setting::g()->dbUpdateWinTransVal(alpha);
                              }(PinButton::dragAlpha(dragStartAlpha_, dx)));
                            }},
                       this);
  iconButtonSet(pin_, "btnPin", "push_pin",
                ml("Top most(Click)") + u'\n' + ml("Transparency(Long click)") + u'\n' +
                    ml("Change transparency(Drag)"));
  QToolButton *minimise = iconButton("btnMinimize", "remove", ml("Minimize"));
  connect(minimise, &QToolButton::clicked, this, [this] {
    Setting *s = Setting::g();
    if (s && s->trayicon)
      main_->hideToTray();
    else
      window()->showMinimized();
  });
  close_ = iconButton("mainExitBtn", "close", QString());
  onTapOrLongPress(
      close_, [this] { appSpawn(main_->doExit()); }, [this] { appSpawn(main_->doExit(true)); });
  refresh();
}

void MainTitleBar::onTapOrLongPress(QToolButton *button, std::function<void()> tap,
                                    std::function<void()> longPress) {
  auto *held = new QElapsedTimer;
  connect(button, &QObject::destroyed, button, [held] { delete held; });
  connect(button, &QToolButton::pressed, button, [held] { held->start(); });
  connect(button, &QToolButton::clicked, button,
          [held, tap = std::move(tap), longPress = std::move(longPress)] {
            const bool isLong = held->isValid() && held->elapsed() >= kLongPressMs;
            held->invalidate();
            appGuard(isLong ? longPress : tap);
          });
}

QToolButton *MainTitleBar::iconButton(const char *key, const char *glyph, const QString &tooltip) {
  auto *b = new QToolButton(this);
  iconButtonSet(b, key, glyph, tooltip);
  return b;
}

void MainTitleBar::iconButtonSet(QToolButton *b, const char *key, const char *glyph, const QString &tooltip) {
  b->setObjectName(QLatin1String(key));
  // The glyph as text in the icon font, so that the style's colour paints it.
  const char32_t cp = materialGlyph(QLatin1String(glyph)).value_or(IconGlyph{}).codePoint;
  b->setFont(materialIconFont(kGlyphPx));
  b->setText(QString::fromUcs4(&cp, 1));
  b->setToolTip(tooltip);
  b->setAutoRaise(true);
  b->setFixedSize(kButtonWidth, kHeight);
  b->setStyleSheet(kButtonCss);
  row_->addWidget(b);
}

QFrame *MainTitleBar::divider() {
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::VLine);
  line->setFixedWidth(5);
  line->setContentsMargins(0, 10, 0, 10);
  line->setStyleSheet(QStringLiteral("color:rgba(128,128,128,100);"));
  row_->addWidget(line);
  return line;
}

void MainTitleBar::setConnected(bool connected) {
  connected_ = connected;
  refresh();
}

QString MainTitleBar::titleText() const {
  QString text = main_->titleNote().isEmpty() ? ml("Vellumix") : main_->titleNote();
  Setting *setting = Setting::g();
  if (setting && setting->isDev())
    text += QStringLiteral(" V") + QStringLiteral(VX_APP_VERSION) + setting->titleDesc();
  return text;
}

void MainTitleBar::refresh() {
  dot_->setStyleSheet(QStringLiteral("border-radius:5px;background:%1;")
                          .arg(connected_ ? QStringLiteral("#4CAF50") : QStringLiteral("#9E9E9E")));
  title_->setText(titleText());
  // A button with a style sheet keeps the colours of the palette it was polished in, so after a
  // theme switch its glyph would be painted in the old theme's colour (white on white).
  for (QToolButton *b : findChildren<QToolButton *>()) {
    b->style()->unpolish(b);
    b->style()->polish(b);
  }
  Setting *setting = Setting::g();
  todo_->setVisible(setting && setting->cfgDev().switches().dev);
  chat_->setVisible(setting && setting->isDev());
  const bool club = setting && (setting->systemLangSafe() == u"ko" || setting->isDevDebug());
  club_->setVisible(club);
  clubDivider_->setVisible(club);
  if (!setting) return;
  const auto mark = [&](QToolButton *b, bool highlighted) {
    if (b)
      b->setStyleSheet(kButtonCss + QStringLiteral("QToolButton{") +
                       colourCss(highlighted ? setting->iconActiveColor : setting->iconInactiveColor) + u'}');
  };
  mark(notes_, main_->selectedTab() == MyMain::notes);
  mark(todo_, main_->selectedTab() == MyMain::todo);
  mark(chat_, main_->selectedTab() == MyMain::chat);
  mark(club_, main_->selectedTab() == MyMain::chat);
  mark(sidebar_, setting->noteAutoHideTree);
  mark(pin_, setting->winTopmost);
  sidebar_->setToolTip(setting->rightLayout ? ml("Auto hide sidebar")
                                            : ml("Auto hide sidebar is not available in the left layout"));
  close_->setToolTip(setting->trayicon ? ml("Minimize(Close by long click)") : ml("Close"));
}
