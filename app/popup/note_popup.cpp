#include "app/popup/note_popup.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/guarded.h"
#include "app/my_core.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/title_editor.h"
#include "app/pin_button.h"
#include "app/popup/popup_color_dlg.h"
#include "app/popup/title_toolbar.h"
#include "cobase/ml.h"
#include "vxedit/input/vx_channel.h"
#include "vxedit/lines/color.h"
#include "vxproto/records.h"
#include "vxstore/setting.h"

namespace {
/// The name and extra map of a note record's JSON; an unreadable part gives none.
std::pair<QString, Json> nameAndExtra(const QString &knowJson) {
  const Json record = Json::parse(knowJson.toStdString(), nullptr, false);
  QString name;
  Json extra = Json::object();
  if (!record.is_object()) return {name, extra};
  const auto map = [&](const char *key) {
    const Json text = record.value(key, Json());
    if (!text.is_string()) return Json::object();
    Json parsed = Json::parse(text.get<std::string>(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
  };
  const Json attr = map("attr");
  if (attr.value("name", Json()).is_string()) name = QString::fromStdString(attr["name"].get<std::string>());
  extra = map("extra");
  return {name, extra};
}
}  // namespace

NotePopup::NotePopup(QWidget *parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), title_(new QLabel(this)), body_(new QLabel(this)) {
  setObjectName(QStringLiteral("popup2"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  auto *titleRow = new QWidget(this);
  titleRow->setObjectName(QStringLiteral("popup2/title"));
  titleRow->setFixedHeight(28);
  auto *row = new QHBoxLayout(titleRow);
  row->setContentsMargins(25, 0, 0, 0);
  title_->setObjectName(QStringLiteral("popupTitle"));
  row->addWidget(title_, 1);
  row->addSpacing(160);  // the toolbar's room
  layout_->addWidget(titleRow);
  static_cast<QLabel *>(body_)->setText(ml("Loading..."));
  static_cast<QLabel *>(body_)->setAlignment(Qt::AlignCenter);
  layout_->addWidget(body_, 1);
  hideTimer_ = new QTimer(this);
  hideTimer_->setSingleShot(true);
  hideTimer_->setInterval(kToolbarHideMs);
  connect(hideTimer_, &QTimer::timeout, this, [this] {
    if (mouseInWindow_ || mouseInToolbar_) return;
    // A menu of the toolbar takes the mouse (the window hears a leave) and goes with the toolbar:
    // the toolbar stays until the menu is closed.
    for (QObject *o = QApplication::activePopupWidget(); o && toolbar_; o = o->parent())
      if (o == toolbar_) {
        hideTimer_->start();
        return;
      }
    titleToolbarHide();
  });
  setAutoFillBackground(true);
  initColor();
  QTimer::singleShot(0, this, [this] { appSpawn(initState()); });
}

NotePopup::~NotePopup() {
  if (Vx *vx = Vx::g()) vx->winEventCb = nullptr;
  if (PiWinMng *winMng = PiWinMng::g()) winMng->eventCallback = nullptr;
}

QCoro::Task<> NotePopup::initState() {
  QPointer<NotePopup> self(this);
  MyCore *core = MyCore::g();
  if (!core) co_return;
  co_await core->initPopup(this);
  if (!self) co_return;
  PiWinMng *winMng = PiWinMng::g();
  if (!winMng) co_return;  // no host: nothing to show
  const int topColour = Setting::g()->win32TopColor(true);
  co_await winMng->doWinInitPost(topColour);
  if (!self) co_return;
  if (Vx *vx = Vx::g()) {
    vx->winEventCb = [self](const WinEvent &e) {
      if (self) appSpawn(self->onWinEvent(e.name));
    };
  }
  co_await movebarSet(true);
  if (!self) co_return;
  winMng->eventCallback = [self](const QString &text) {
    if (self) appGuard([&] { self->eventCb(text); });
  };
  const QString answer = co_await winMng->mainKnowQuery();
  if (!self) co_return;
  const PopupKnowData data = PopupKnowData::fromString(answer);
  core->popupBinItem = data.isBinItem;
  const std::pair<QString, Json> nameExtra = nameAndExtra(data.knowJson);
  name_ = nameExtra.first;
  extra_ = nameExtra.second;
  data_ = data;
  initColor();
  title_->setText(name_);
  window()->setWindowTitle(name_);
  QWidget *body = editorFactory ? editorFactory(*this, data) : nullptr;
  if (!body) {
    auto *label = new QLabel(name_ + u'\n' + ml("This note cannot be edited in a note window yet."));
    label->setObjectName(QStringLiteral("popupPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    body = label;
  }
  delete layout_->replaceWidget(body_, body);  // the old item is ours to delete
  delete body_;
  body_ = body;
  const bool topmost = extra_.value("topmost", false) == true;
  co_await winMng->winPinTop(topmost);
  if (self) emit loadedChanged();
}

QCoro::Task<> NotePopup::onWinEvent(QString name) {
  QPointer<NotePopup> self(this);
  if (name == QLatin1String("mainClose")) {
    co_await closeWindow();
  } else if (name == QLatin1String("mainSizeMove")) {
    if (!loaded()) co_return;
    const QRect frame = window()->geometry();
    extra_["stPtX"] = frame.x();
    extra_["stPtY"] = frame.y();
    extra_["stSzW"] = frame.width();
    extra_["stSzH"] = frame.height();
    co_await extraUpdate();
  } else if (name == QLatin1String("activeWin")) {
    if (loaded() && saveNote) {
      const bool saved = co_await saveNote(*this);
      Q_UNUSED(saved);
    }
  } else if (name != QLatin1String("deactiveWin")) {
    logger_.e(QStringLiteral("unknown evtType[") + name + u']');
  }
}

void NotePopup::eventCb(const QString &text) {
  const Json event = Json::parse(text.toStdString(), nullptr, false);
  if (!event.is_object() || event.value("type", Json()) != "docUpdate") return;
  const Json record = event.value("jsonStr", Json());
  if (!record.is_string()) return;
  const QString json = QString::fromStdString(record.get<std::string>());
  if (onDocUpdate) onDocUpdate(*this, json);
}

QCoro::Task<> NotePopup::closeWindow() {
  QPointer<NotePopup> self(this);
  // Before the note is loaded there is nothing to save.
  if (loaded() && saveNote) {
    const bool saved = co_await saveNote(*this);
    Q_UNUSED(saved);
  }
  if (!self) co_return;
  if (PiWinMng *winMng = PiWinMng::g()) co_await winMng->doWinClose();
}

QCoro::Task<> NotePopup::togglePin() {
  PiWinMng *winMng = PiWinMng::g();
  if (!loaded() || !winMng) co_return;
  const bool on = !(extra_.value("topmost", false) == true);
  co_await winMng->winPinTop(on);
  extra_["topmost"] = on;
  if (toolbar_) toolbar_->refresh();
  co_await extraUpdate();
}

int NotePopup::transVal() const {
  const Json value = extra_.value("transVal", Json(200));
  return value.is_number_integer() ? std::clamp(value.get<int>(), 50, 250) : 200;
}

QCoro::Task<> NotePopup::toggleTrans() {
  PiWinMng *winMng = PiWinMng::g();
  if (!loaded() || !winMng) co_return;
  const bool on = !(extra_.value("trans", false) == true);
  co_await winMng->winSetTrans(on ? transVal() : 255);
  extra_["trans"] = on;
  co_await extraUpdate();
}

QCoro::Task<> NotePopup::transDragStart() {
  PiWinMng *winMng = PiWinMng::g();
  if (!loaded() || !winMng) co_return;
  dragStartVal_ = transVal();
  co_await winMng->winSetTrans(dragStartVal_);
  extra_["trans"] = true;
  co_await extraUpdate();
}

QCoro::Task<> NotePopup::transDragTo(int dx) {
  PiWinMng *winMng = PiWinMng::g();
  if (!loaded() || !winMng) co_return;
  const int value = PinButton::dragAlpha(dragStartVal_, dx);
  co_await winMng->winSetTrans(value);
  extra_["transVal"] = value;
  co_await extraUpdate();
}

QCoro::Task<> NotePopup::popupColor() {
  if (!loaded()) co_return;
  QPointer<NotePopup> self(this);
  PopupColorCfg cfg;
  const Json stored = extra_.value("noteColor", Json());
  cfg.noColor = !stored.is_string();
  if (!cfg.noColor) cfg.color = hex2color(QString::fromStdString(stored.get<std::string>()));
  co_await doPopupColor(this, cfg);
  if (!self || !cfg.isChanged) co_return;
  if (cfg.noColor)
    extra_.erase("noteColor");
  else
    extra_["noteColor"] = color2hex(cfg.color).toStdString();
  initColor();
  // Sent at once, as the pin is: the main window keeps the note's colour with its frame.
  co_await extraUpdate();
}

void NotePopup::titleRowSet(NoteTitleRow *row) {
  titleRow_ = row;
  if (!row) return;
  auto *area = static_cast<QHBoxLayout *>(title_->parentWidget()->layout());
  area->insertWidget(area->indexOf(title_) + 1, row, 1);
  title_->hide();
  // The name shows again while the body reopens its note without a row.
  connect(row, &QObject::destroyed, title_, &QWidget::show);
  QPointer<NotePopup> self(this);
  connect(row->titleEdit(), &NoteTitleEdit::editEnded, this, [self] {
    if (self) appSpawn(self->movebarSet(true));
  });
}

QCoro::Task<> NotePopup::movebarSet(bool on) {
  movebarOn_ = on;
  if (toolbar_) toolbar_->refresh();
  if (titleRow_) {
    titleRow_->setLocked(on);
    if (!on) titleRow_->titleEdit()->editStart();
  }
  Vx *vx = Vx::g();
  if (!vx) co_return;
  if (on)
    co_await vx->setMoveBar(32, 200, 0);
  else
    co_await vx->setMoveBar(0, 0, 0);
}

QColor NotePopup::canvasColor() const {
  const Json stored = extra_.value("noteColor", Json());
  if (stored.is_string()) {
    const QColor colour = hex2color(QString::fromStdString(stored.get<std::string>()), QColor());
    if (colour.isValid()) return colour;
  }
  // The theme's canvas, as the main window's screens have it: the body's text colours come from
  // the same palette, so they read on it.
  if (const Setting *s = Setting::g()) return s->themeData.palette.color(QPalette::Window);
  return QApplication::palette(this).color(QPalette::Window);
}

void NotePopup::initColor() {
  QPalette p = Setting::g() ? Setting::g()->themeData.palette : QApplication::palette(this);
  p.setColor(QPalette::Window, canvasColor());
  setPalette(p);
  if (toolbar_) toolbar_->refresh();
}

void NotePopup::titleToolbarShow() {
  hideTimer_->stop();
  if (toolbar_) return;
  toolbar_ = new TitleToolbar(*this);
  placeToolbar();
  toolbar_->show();
  toolbar_->raise();
}

void NotePopup::titleToolbarHide() {
  hideTimer_->stop();
  // Later: the hide may come while one of its buttons is still handling the mouse.
  if (toolbar_) toolbar_->deleteLater();
  toolbar_ = nullptr;
  mouseInToolbar_ = false;
}

void NotePopup::titleToolbarHidePost() {
  hideTimer_->start();
}

void NotePopup::setMouseInToolbar(bool in) {
  mouseInToolbar_ = in;
  if (!in) titleToolbarHidePost();
}

void NotePopup::placeToolbar() {
  if (toolbar_) toolbar_->move(width() - toolbar_->width(), 0);
}

void NotePopup::enterEvent(QEnterEvent *e) {
  mouseInWindow_ = true;
  titleToolbarShow();
  QWidget::enterEvent(e);
}

void NotePopup::leaveEvent(QEvent *e) {
  mouseInWindow_ = false;
  titleToolbarHidePost();
  QWidget::leaveEvent(e);
}

void NotePopup::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  placeToolbar();
}

QCoro::Task<> NotePopup::extraUpdate() {
  PiWinMng *winMng = PiWinMng::g();
  if (!winMng) co_return;
  const QString text = QString::fromStdString(extra_.dump());
  co_await winMng->mainUpdateExtra(text);
}
