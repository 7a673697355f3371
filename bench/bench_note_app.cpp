// The application library of the note-window benchmark: it claims its window and tells the main
// window when its view has painted its first frame (as its extra data "first frame").
#include <QEvent>
#include <QWidget>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/vx_engine.h"

namespace {
struct NoteApp : QObject {
  NoteApp(VxMessengerHandle h, QWidget *view)
      : QObject(view), messenger(h), channel(&messenger, "winMngPlugin") {
    channel.invokeMethod("winInit");
    view->installEventFilter(this);
  }
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint && !framed) {
      framed = true;
      channel.invokeMethod("mainUpdateExtra", QVariantList{QStringLiteral("first frame")});
    }
    return false;
  }
  BinaryMessenger messenger;
  MethodChannel channel;
  bool framed = false;
};
}  // namespace

extern "C" VX_EXPORT void VxAppMain(const VxAppEngine *engine) {
  new NoteApp(engine->messenger, static_cast<QWidget *>(engine->view));
}
