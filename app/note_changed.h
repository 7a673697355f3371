#pragma once
// ProviderNoteChanged: the notifier of changed notes of one screen tree. It is made with the
// tree (so that a note changed in the main window reaches its open note window, also when that
// window's own save caused the change) and listens to the note store's batches of changes.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <optional>
#include <vector>

#include "vxnote/note_item.h"
class PiWinMng;

class ProviderNoteChanged : public QObject {
  Q_OBJECT
 public:
  /// Installs itself in the slot and hears the note store's changes while both exist.
  explicit ProviderNoteChanged(QObject *parent = nullptr);
  ~ProviderNoteChanged() override;
  /// The notifier of the current screen tree, or null.
  static ProviderNoteChanged *g();

  /// Tells the listeners; with a list, then pushes the first changed note that an open note
  /// window shows to that window.
  QCoro::Task<> update(std::optional<NoteItem::List> items);
  /// Goes through the open note windows in order; the first whose note is in `items` gets
  /// "popupUpdate" with the note's JSON, and only that one.
  static QCoro::Task<> notiToPopup(PiWinMng &winMng, NoteItem::List items);

 signals:
  void changed();
};
