#pragma once
// The script dialog: makes a new script for a note line, or changes one of the note's scripts,
// and tries it on its line before anything is recorded. Code runs only through the note's
// script engine (`NoteData::scriptRun`), never on its own.
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/note/note_line_ref.h"
#include "vxdoc/items/script_item.h"

class FocusNode;
class NoteData;
class QLineEdit;
class VxeLine;
class VxeLinesController;

class InsertScript : public QWidget {
  Q_OBJECT
 public:
  /// `existing`: the uid of one of the note's scripts to change; none makes a new script, with
  /// `line` (required then) as its first target. Throws when no free uid is found.
  InsertScript(NoteData &data, std::optional<QString> existing, NoteLineRef line, QWidget *parent = nullptr);
  ~InsertScript() override;

  const bool add;
  QLineEdit *nameField = nullptr;
  std::unique_ptr<VxeLinesController> scriptText;

  /// The script being edited (for a new one: not yet in the document).
  const ScriptItem &script() const { return script_; }
  /// "Create" or "Modify": refuses an empty or duplicate name and a failing run (the dialog
  /// stays open); otherwise records the script and closes the dialog with true. When the given
  /// line is gone (the note closed or read anew without it), nothing is recorded and the dialog
  /// closes with false.
  void handleCreate();

 private:
  /// The document's own entry of the script, none for a new script or one that went.
  ScriptItem *docScript();
  QPointer<NoteData> data_;  // the note may close while the dialog is open
  NoteLineRef line_;         // none: the script's first target line
  ScriptItem script_;
  std::unique_ptr<FocusNode> scriptInput_;
};

/// The first "line" target of `script` that its document still holds; none otherwise.
VxeLine *scriptTargetFirst(const ScriptItem &script);

/// Opens "Insert script" over `context` for the script `existing` (none: a new one on `line`):
/// true when a script was created or changed; then, when a line was given, it runs once more
/// on that line.
QCoro::Task<bool> popupInsertScript(QWidget *context, NoteData &data, std::optional<QString> existing,
                                    NoteLineRef line = {});
