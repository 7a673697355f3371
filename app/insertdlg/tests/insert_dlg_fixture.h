#pragma once
// The insert dialogs over the note core's fixture: a shown window as the dialogs' context, the
// dialogs installed as at a core start, and helpers that wait for a dialog's form.
#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include "app/insertdlg/insert_dialogs.h"
#include "app/note/tests/note_core_fixture.h"
#include "coui/cu_dialog.h"
#include "testing/wait_for.h"

class DialogHost : public NoteHost {
 public:
  explicit DialogHost(QWidget *window) : window_(window) {}
  QWidget *context() const override { return window_; }

 private:
  QPointer<QWidget> window_;
};

/// A dialog host whose pop-up menus answer `choice`.
class MenuHost : public DialogHost {
 public:
  using DialogHost::DialogHost;
  std::optional<QString> choice;
  QCoro::Task<std::optional<QString>> popupMenu(QList<NoteMenuEntry>, QPointF) override { co_return choice; }
};

class InsertDlgTest : public NoteCoreTest {
 protected:
  void SetUp() override {
    NoteCoreTest::SetUp();
    if (HasFatalFailure()) return;
    window.resize(800, 600);
    window.show();
    NoteHost::install(std::make_unique<DialogHost>(&window));
    insertDialogsInstall();
  }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(&window)) d->closeWith();
    QCoreApplication::processEvents();
    NoteDialogs::g() = NoteDialogs{};
    NoteCoreTest::TearDown();
  }

  /// The form of class T in the topmost dialog, once it is shown; null after 5 seconds.
  template <class T>
  T *form() {
    T *found = nullptr;
    waitFor([&] {
      CuDialog *d = cuTopDialog(&window);
      found = d ? d->findChild<T *>() : nullptr;
      return found != nullptr;
    });
    return found;
  }
  /// Whether the topmost dialog shows `text` somewhere in a label.
  bool topShows(const QString &text) {
    CuDialog *d = cuTopDialog(&window);
    if (!d) return false;
    for (QLabel *l : d->findChildren<QLabel *>())
      if (l->text().contains(text)) return true;
    return false;
  }

  /// The note read anew, as a change from elsewhere reloads a clean note: new line objects for
  /// `texts` (uids from `firstUid` on, 2 keeps the lines' uids), a new controller.
  void reload(NoteData &data, NoteEditState &edit, const QStringList &texts, int firstUid = 2) {
    Json fresh = rootData(data.item->getName(), texts);
    for (int i = 0; i < texts.size(); ++i) fresh["root"]["l"][size_t(i)]["u"] = firstUid + i;
    data.item->data = fresh;
    edit.updateDoc(*data.item);
  }
  /// Runs the event loop, deletions asked with deleteLater too (as the application's own loop
  /// does), until `w` is gone.
  template <class T>
  static bool deleted(const QPointer<T> &w) {
    return waitFor([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !w;
    });
  }
  /// Keeps the database busy with a transaction of its own until `released` turns true, so that
  /// the transactions asked for meanwhile wait; true once that transaction runs.
  bool holdDatabase(const bool &released) {
    auto running = std::make_shared<bool>(false);
    appSpawn([](const bool *until, std::shared_ptr<bool> began) -> QCoro::Task<> {
      auto work = [until, began](Txn) -> QCoro::Task<> {
        *began = true;
        const std::chrono::milliseconds pause(5);
        while (!*until) co_await QCoro::sleepFor(pause);
      };
      co_await Db::g()->trans(work);
    }(&released, running));
    return waitFor([&] { return *running; });
  }
  static VxeLine *lineOf(NoteData &data, qint64 uid) { return data.noteDoc->rootSubDoc()->lineByUid(uid); }

  QWidget window;
};
