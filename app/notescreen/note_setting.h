#pragma once
// The note settings dialog: a note page's left padding and width, and a few facts about the
// open note when one is given.
#include <QStringList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "vxproto/note_display.h"

struct ResultNoteSetting {
  DocPadding padding;
  DocWidth width;
};

/// The dialog's choices: every tap sets `changed`; "Normal" and "Wide" toggle back.
class NoteSettingState {
 public:
  NoteSettingState(DocPadding padding, DocWidth width) : padding(padding), width(width) {}
  DocPadding padding;
  DocWidth width;
  bool changed = false;
  void tapCompact();
  void tapPaddingNormal();
  void tapInfinite();
  void tapWidthNormal();
  void tapWide();
  /// What "Close" answers: the choices once anything was tapped, else none.
  std::optional<ResultNoteSetting> closeResult() const;
};

/// The facts lines of a note: line and character counts of its plain text, "srev", "ver", uid
/// and the dynamic-display flag.
QStringList noteSettingFacts(const QString &plainText, qint64 srev, qint64 ver, const QString &uid,
                             bool dynamic);

/// Shows "Note Setting" over `context`; `facts` (may be empty) are listed under the choices.
/// Answers the choices, or none (closed without a tap, or dismissed).
QCoro::Task<std::optional<ResultNoteSetting>> popupNoteSetting(QWidget *context, QStringList facts,
                                                               DocPadding padding, DocWidth width);
