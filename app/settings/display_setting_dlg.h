#pragma once
// The display settings of one open note: its edit mode, and the two scroll-bar marks that apply
// to every note. Every change takes effect at once.
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

class ConCheckTile;
class DocEditMode;
class NoteController;

class DisplaySettingDlg : public QWidget {
  Q_OBJECT
 public:
  explicit DisplaySettingDlg(NoteController *controller, QWidget *parent = nullptr);
  /// The note takes the mode at once (stored in the note, its editor rebuilt).
  void setEditMode(const DocEditMode &mode);
  QCoro::Task<> toggleScrollModified();
  QCoro::Task<> toggleScrollInprogress();
  /// Shows the current values.
  void refresh();

 private:
  QPointer<NoteController> controller_;
  ConCheckTile *edit_, *view_, *study_, *modified_, *inprogress_;
};

/// Shows the dialog "Setting" for the note of `controller`; completes when it closes.
QCoro::Task<> popupDisplaySetting(QWidget *context, NoteController *controller);
