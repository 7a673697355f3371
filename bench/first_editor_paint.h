#pragma once
// Notices the first paint of a widget inside an editor, installed as an event filter of the
// application.
#include <QEvent>
#include <QWidget>
#include <functional>

#include "vxedit/editor/editor.h"

struct FirstEditorPaint : QObject {
  bool painted = false;
  std::function<void()> onPainted;  // run once, at that paint
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() != QEvent::Paint || painted) return false;
    for (auto *w = qobject_cast<QWidget *>(o); w; w = w->parentWidget())
      if (qobject_cast<VxeEditor *>(w)) {
        painted = true;
        if (onPainted) onPainted();
        break;
      }
    return false;
  }
};
