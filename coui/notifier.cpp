#include "coui/notifier.h"

void UiRefresh::uiRefresh() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      self_,
      [this] {
        pending_ = false;
        rebuild();
      },
      Qt::QueuedConnection);
}
