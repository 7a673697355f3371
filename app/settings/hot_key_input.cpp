#include "app/settings/hot_key_input.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/guarded.h"
#include "app/hot_key.h"
#include "app/my_core.h"
#include "cobase/ml.h"
#include "vxstore/setting.h"

namespace {

void registerStored() {
  if (MyCore *core = MyCore::g())
    core->appKeyInit();
  else
    GlobalHotKeys::g().unregisterAll();
}

}  // namespace

HotKeyInput::HotKeyInput(std::function<void()> onStored, QWidget *parent)
    : QWidget(parent), onStored_(std::move(onStored)), hotKey_(Setting::g()->hotkey) {
  setObjectName(QStringLiteral("hotKeyInput"));
  setFocusPolicy(Qt::StrongFocus);
  new QHBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void HotKeyInput::rebuild() {
  while (QLayoutItem *old = layout()->takeAt(0)) {
    delete old->widget();
    delete old;
  }
  auto *row = static_cast<QHBoxLayout *>(layout());
  auto button = [this, row](const QString &name, const QString &text, std::function<void()> onClick) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);  // the keys go to the recorder, not to the buttons
    connect(b, &QPushButton::clicked, this, std::move(onClick));
    row->addWidget(b);
  };
  auto *keys = new QLabel(GlobalHotKeys::text(hotKey_), this);
  keys->setObjectName(QStringLiteral("hotKeyCaps"));
  keys->setStyleSheet(
      recording_ ? QStringLiteral("QLabel{border:1px solid #2196F3;border-radius:4px;padding:2px 6px;}")
                 : QStringLiteral("QLabel{border:1px solid #9E9E9E;border-radius:4px;padding:2px 6px;}"));
  row->addWidget(keys);
  if (!recording_) {
    button(QStringLiteral("btnHotKeySet"), ml("Set"), [this] { startRecording(); });
  } else {
    button(QStringLiteral("btnHotKeyUpdate"), ml("Update"), [this] { appSpawn(update()); });
    button(QStringLiteral("btnHotKeyCancel"), ml("Cancel"), [this] { rerun(); });
  }
}

void HotKeyInput::startRecording() {
  recording_ = true;
  GlobalHotKeys::g().unregisterAll();
  rebuild();
  setFocus(Qt::OtherFocusReason);
}

void HotKeyInput::keyPressEvent(QKeyEvent *e) {
  if (!recording_) return QWidget::keyPressEvent(e);
  if (const std::optional<HotKey> pressed = GlobalHotKeys::fromKeyEvent(*e)) {
    hotKey_ = *pressed;
    rebuild();
  }
  e->accept();
}

QCoro::Task<> HotKeyInput::update() {
  QPointer<HotKeyInput> self(this);
  const HotKey chosen = hotKey_;
  // The setter registers a changed key itself; an unchanged one is registered again by rerun.
  co_await Setting::g()->dbUpdateHotkey(chosen);
  if (!self) {
    registerStored();  // the page went while the key was written: the key is heard again anyway
    co_return;
  }
  rerun();
  if (onStored_) onStored_();
}

void HotKeyInput::rerun() {
  recording_ = false;
  registerStored();
  rebuild();
}
