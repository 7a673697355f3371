#pragma once
// A known local database for the application's start benchmarks, made by the application itself
// against a local server: sign-up, `kKnownNotes` notes, one of them a `kKnownLines`-line note
// that is open when the application ends, each batch synchronised. The data folder is the one
// LOCALAPPDATA names.
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "app/main/my_main.h"
#include "app/my_app.h"
#include "app/tests/app_session.h"
#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnet/net.h"

constexpr int kKnownNotes = 10'000;
constexpr int kKnownLines = 10'000;

/// A note root of `lines` lines.
inline Json knownLinesRoot(int lines) {
  Json l = Json::array();
  for (int i = 0; i < lines; ++i)
    l.push_back(
        {{"u", i + 2}, {"a", {{"p", 1}}}, {"c", {"line " + std::to_string(i) + " of a long shopping list"}}});
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"title"}}, {"l", l}};
}

/// Makes the known database of `notes` notes in `view` against the server at `base` and ends
/// the application; the open note's stored content, as the start reads it.
inline QString makeKnownDatabase(QWidget &view, const QString &base, int notes = kKnownNotes) {
  // Local ids are few (the server's start at 10,000): the notes go up in batches, each
  // synchronised before the next is made.
  constexpr int kBatch = 2'000;
  Net::bases().autoTest = base;
  appRestart(&view, RunType::autotest);
  QString failure;
  MyMain *main = signInToMainScreen(QStringLiteral("bench@example.org"), true, failure);
  if (!main) throw std::runtime_error(failure.toStdString());
  NoteItem::Ptr open;
  for (int made = 0; made < notes;) {
    const int batch = std::min(kBatch, notes - made);
    runTask(Db::g()->trans([&](Txn t) -> QCoro::Task<> {
      NoteItem *folder = co_await Note::g()->env().root(0)->packageNote(t);
      for (int i = made; i < made + batch; ++i) {
        const bool last = i == notes - 1;
        QString name = last ? QStringLiteral("the long one") : QStringLiteral("note %1").arg(i);
        Json data = {{"root", knownLinesRoot(last ? kKnownLines : 3)}};
        NoteItem::Ptr note = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), data);
        if (last) {
          note->attrSetInt(FieldDefInt::ver, 5);
          note->attrSetInt(FieldDefInt::chCnt, kKnownLines);
          open = note;
        }
        co_await note->doAdd(t);
      }
    }));
    made += batch;
    runTask(Data::g()->perGroup().syncAll());
  }
  const QString strId = open->strId();
  runTask(MyMain::openNote(strId));  // remembered as the open note
  const QString stored = QString::fromStdString(open->data->dump());
  delete appRoot();
  QCoreApplication::processEvents();
  return stored;
}
