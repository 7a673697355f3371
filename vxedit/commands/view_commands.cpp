// The commands that act on the editor's views and host rather than on the document: undo and
// redo, the search bar, the toolbars and their panel, the soft keyboard, speech and save.
#include "vxdoc/core/line.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/text_util.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/tts.h"

namespace {

// The text the speech command reads: the line's, or for Korean text its first child line's when
// that one holds fewer Hangul letters (a translation under it).
QString speechText(VxeLine *line) {
  QString text = line->text();
  if (const int n = hangleCount(text); n > 0)
    if (VxeLine *child = line->childGroupFirst(); child && hangleCount(child->text()) < n)
      text = child->text();
  return text;
}

QCoro::Task<> speakLine(QString text) {
  try {
    QCoro::Task<> speaking = Tts::g().speak(std::move(text));
    co_await speaking;
  } catch (const std::exception &e) {
    ClLogger("tts").ex("speak failed", e);
  }
}

}  // namespace

std::optional<bool> VxeCommands::view(VxeController &c, VxeActionCall &call, VxeAction a) {
  using A = VxeAction;
  VxeScope *scope = c.scope;
  VxeToolbarView *toolbar = scope ? scope->toolbarKey.current() : nullptr;
  VxeOverlayView *overlay = c.selOverlay();
  switch (a) {
    case A::undo:
    case A::redo:
      if (call.context) c.actUndoRedo(a == A::undo);  // the caret is restored in a view
      return true;
    case A::save:
      c.eventNoti.notifyListeners(QStringLiteral("save"));
      return true;
    case A::attrDialog:
      c.settingPanelShow(call.focus);
      return true;
    case A::findDialog:
      if (scope) scope->searchRequest.notifyListeners(true);
      return true;
    case A::toolbar:
      if (overlay) overlay->editToolShow();
      return true;
    case A::close:
      if (toolbar) toolbar->closeOverlay(0);
      return true;
    case A::second:
      if (toolbar) {
        toolbar->pageNext();
        toolbar->refresh();
      }
      return true;
    case A::setting:
      c.actionSetting();
      return true;
    case A::hideKeyboard:
      if (scope) scope->keyboardShow(false);
      return true;
    case A::toggleToolbar: {
      VxeTunnel &host = VxeTunnel::g();
      host.setToolbarPanel(!host.useToolbarPanel());
      if (overlay) {
        overlay->editToolHide();
        overlay->editToolShow();
      }
      return true;
    }
    case A::tts: {
      const QString text = speechText(call.focus);
      if (!Tts::exists()) {
        c.logger.w("tts: no text-to-speech service in this program");
        return true;
      }
      speakLine(text);
      return true;
    }
    default:
      return std::nullopt;
  }
}
