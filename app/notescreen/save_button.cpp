#include "app/notescreen/save_button.h"

#include "cobase/ml.h"

namespace {
constexpr const char *kUnsavedCss = "QToolButton { color: #2196F3; }";
}

NoteSaveButton::NoteSaveButton(std::function<bool()> unsaved, std::function<void()> save, QWidget *parent)
    : QToolButton(parent), unsaved_(std::move(unsaved)) {
  setObjectName(QStringLiteral("btnSave"));
  setText(QStringLiteral("\U0001F4BE"));
  setToolTip(ml("Save"));
  setAutoRaise(true);
  setFixedHeight(30);
  connect(this, &QToolButton::clicked, this, [save = std::move(save)] { save(); });
  refresh();
}

bool NoteSaveButton::offeredFor(const NoteItem &item) {
  return !item.isReadOnly() && !item.isBinItem() && !item.isDemo;
}

void NoteSaveButton::refresh() {
  const bool now = unsaved_ && unsaved_();
  if (now == marked_) return;
  marked_ = now;
  setStyleSheet(marked_ ? QString::fromLatin1(kUnsavedCss) : QString());
}
