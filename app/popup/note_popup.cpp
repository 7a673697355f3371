#include "app/popup/note_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/my_core.h"
#include "cobase/ml.h"
#include "vxedit/input/vx_channel.h"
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
  const auto tool = [&](const char *key, const QString &glyph, const QString &tip) {
    auto *b = new QToolButton(titleRow);
    b->setObjectName(QLatin1String(key));
    b->setText(glyph);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    row->addWidget(b);
    return b;
  };
  QToolButton *pin = tool("btnPopupPin", QStringLiteral("\U0001F4CC"), ml("Top most(Click)"));
  QToolButton *minimise = tool("btnPopupMinimize", QStringLiteral("\u2013"), ml("Minimize the window"));
  QToolButton *close = tool("btnPopupClose", QStringLiteral("\u2715"), ml("Close the window"));
  connect(pin, &QToolButton::clicked, this, [this] { appSpawn(togglePin()); });
  connect(minimise, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
  connect(close, &QToolButton::clicked, this, [this] { appSpawn(closeWindow()); });
  layout_->addWidget(titleRow);
  static_cast<QLabel *>(body_)->setText(ml("Loading..."));
  static_cast<QLabel *>(body_)->setAlignment(Qt::AlignCenter);
  layout_->addWidget(body_, 1);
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
    co_await vx->setMoveBar(32, 200, 0);
  }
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
  co_await extraUpdate();
}

QCoro::Task<> NotePopup::extraUpdate() {
  PiWinMng *winMng = PiWinMng::g();
  if (!winMng) co_return;
  const QString text = QString::fromStdString(extra_.dump());
  co_await winMng->mainUpdateExtra(text);
}
