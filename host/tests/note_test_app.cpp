// An application library for the note-window tests: it claims its window, asks for its note,
// saves it back with "!" appended, and reports the save's result to the main window as its extra
// data ("result:" and the result). A note "close-after-save" closes its window after saving.
#include <QWidget>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/vx_engine.h"

namespace {

QString describe(const QVariant &v) {
  if (v.typeId() != QMetaType::QVariantList) return v.toString();
  QStringList parts;
  for (const QVariant &e : v.toList()) parts << e.toString();
  return "[" + parts.join(", ") + "]";
}

struct NoteApp : QObject {
  NoteApp(VxMessengerHandle h, QObject *parent)
      : QObject(parent), messenger(h), channel(&messenger, "winMngPlugin") {
    channel.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
      if (c.method == "knowUpdateResult")
        channel.invokeMethod("mainUpdateExtra", QVariantList{"result:" + describe(c.arguments)});
      r->success();
    });
    channel.invokeMethod("winInit", {}, [this](const MethodReply &) {
      channel.invokeMethod("mainKnowQuery", QVariantList{}, [this](const MethodReply &note) {
        const QString text = note.value.toString();
        channel.invokeMethod("mainKnowUpdate", QVariantList{text + "!"});
        if (text == "close-after-save") channel.invokeMethod("winClose");
      });
    });
  }
  BinaryMessenger messenger;
  MethodChannel channel;
};

}  // namespace

extern "C" VX_EXPORT void VxAppMain(const VxAppEngine *engine) {
  new NoteApp(engine->messenger, static_cast<QWidget *>(engine->view));
}
