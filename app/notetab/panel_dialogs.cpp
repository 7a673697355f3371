#include "app/notetab/panel_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "app/guarded.h"
#include "app/notetab/note_tree_select.h"
#include "vxedit/editor/insert_object.h"

namespace {

QPointer<QWidget> g_context;

// The standard dialogs over the application's window.
class StandardDialogs : public PanelDialogs {
 public:
  QCoro::Task<bool> question(QString title, QString text) override {
    QWidget *context = g_context;
    const bool yes = co_await cuQuestion(context, title, text);
    co_return yes;
  }
  QCoro::Task<std::optional<QString>> input(QString title, QString header, CuInputOptions options) override {
    QWidget *context = g_context;
    std::optional<QString> text = co_await cuInput(context, title, header, options);
    co_return text;
  }
  void failure(QString title, QString message, const std::exception &error) override {
    const QString text = error.what();
    auto show = [](QString title, QString message, QString text) -> QCoro::Task<> {
      QWidget *context = g_context;
      const std::runtime_error copy(text.toStdString());
      co_await cuException(context, title, message, copy);
    };
    appSpawn(show(title, message, text));
  }
  void information(QString title, QString text) override {
    auto show = [](QString title, QString text) -> QCoro::Task<> {
      QWidget *context = g_context;
      co_await cuInformation(context, title, text);
    };
    appSpawn(show(title, text));
  }
  void toast(QString text) override { cuToast(text); }
  QCoro::Task<NoteItem *> pickFolder(NoteItem::Ptr item) override {
    QWidget *context = g_context;
    NoteItem *chosen = co_await popupNoteTreeSelect(context, item);
    co_return chosen;
  }
  void showFile(QString path, bool open) override {
    QDesktopServices::openUrl(QUrl::fromLocalFile(open ? path : QFileInfo(path).absolutePath()));
  }
  QCoro::Task<std::optional<QColor>> pickColor(QColor start) override {
    const QColor picked = QColorDialog::getColor(start, g_context, QString(), QColorDialog::ShowAlphaChannel);
    std::optional<QColor> result;
    if (picked.isValid()) result = picked;
    co_return result;
  }
  QCoro::Task<std::optional<IconChoice>> pickIcon(QString title, QString cr,
                                                  std::optional<QString> id) override {
    QWidget *context = g_context;
    std::optional<IconChoice> choice;
    // A pick closes the picker at once: the choice is the dialog's whole answer.
    InsertObject::OnSelect onSelect = [&choice, context](const EmojiIcon &icon, std::optional<QColor> color) {
      choice = IconChoice{icon.id, color};
      cuCloseTop(context);
    };
    co_await popupInsertObject(context, title, onSelect, cr, id);
    co_return choice;
  }
};

StandardDialogs g_standard;
PanelDialogs *g_dialogs = nullptr;

}  // namespace

PanelDialogs &PanelDialogs::g() {
  return g_dialogs ? *g_dialogs : g_standard;
}

void PanelDialogs::set(PanelDialogs *dialogs) {
  g_dialogs = dialogs;
}

void PanelDialogs::setContext(QWidget *context) {
  g_context = context;
}

QWidget *PanelDialogs::context() {
  return g_context;
}
