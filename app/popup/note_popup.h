#pragma once
// NotePopup: the screen of the route "knowPopup", the one note a note window shows. It runs the
// note window's start of the core, asks the main window for its note, shows the title row over
// the note's body and sends the window's position, size and pin back as the note's extra data.
// The note editor is hosted through `editorFactory`; until it is set the body shows the note's
// name and that the note cannot be edited here yet.
#include <qcoro/qcorotask.h>

#include <QWidget>
#include <functional>
#include <optional>

#include "app/pi_win_mng.h"
#include "cobase/cl.h"
#include "cobase/json.h"

class QLabel;
class QVBoxLayout;

class NotePopup : public QWidget {
  Q_OBJECT
 public:
  /// The body for the note; the window owns what it returns.
  static inline std::function<QWidget *(NotePopup &popup, const PopupKnowData &data)> editorFactory;
  /// Saves the open note (before closing and on activation); true when it saved.
  static inline std::function<QCoro::Task<bool>(NotePopup &popup)> saveNote;
  /// The main window's newer version of the note ("docUpdate"): the record's JSON.
  static inline std::function<void(NotePopup &popup, const QString &recordJson)> onDocUpdate;

  explicit NotePopup(QWidget *parent = nullptr);
  ~NotePopup() override;

  bool loaded() const { return data_.has_value(); }
  const std::optional<PopupKnowData> &data() const { return data_; }
  /// The note's extra map as this window keeps it ("stPtX", "topmost", ...).
  const Json &extra() const { return extra_; }
  QString noteName() const { return name_; }

  /// One window event: "mainClose" saves and closes, "mainSizeMove" sends the frame, the
  /// activation events save.
  QCoro::Task<> onWinEvent(QString name);
  /// One event the main window relays (JSON with "type").
  void eventCb(const QString &text);
  /// Saves, then asks the host to close the window.
  QCoro::Task<> closeWindow();
  /// Toggles the pin on top and sends the extra map.
  QCoro::Task<> togglePin();

 signals:
  void loadedChanged();

 private:
  QCoro::Task<> initState();
  QCoro::Task<> extraUpdate();

  ClLogger logger_{QStringLiteral("knowPopupDlg")};
  std::optional<PopupKnowData> data_;
  Json extra_ = Json::object();
  QString name_;
  QVBoxLayout *layout_;
  QLabel *title_;
  QWidget *body_;
};
