#pragma once
// The application's document classes, which tie a document to the note it shows:
//   MyNoteDoc     the body of one open note: loads a note item's stored content (older forms
//                 migrated), runs the scripts that read a changed line, marks study notes
//   MyNoteTitle   the one-line title document of a note
//   MyNoteSubDoc  a sub-document that knows its note item and counts its changes
//   MyNoteLine    a line that evaluates its inline expressions and carries a bound script
#include <functional>
#include <optional>

#include "vxdoc/items/script_item.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnote/note_item.h"

class NoteData;

class MyNoteSubDoc : public VxeSubDocUi {
 public:
  using VxeSubDocUi::VxeSubDocUi;
  /// The note item whose content this sub-document shows, or none.
  NoteItem::Ptr noteItem;
  /// Raised by every change mark. A save compares it before and after its write: a change
  /// made while the write waited keeps the mark, so the next save stores it.
  quint64 changeCount() const { return changeCount_; }
  using VxeSubDocUi::changeMark;
  bool changeMark(qint64 nowMs) override;
  QString title() const override;

 private:
  quint64 changeCount_ = 0;
};

class MyNoteDoc : public VxeDocUi {
 public:
  explicit MyNoteDoc(NoteData *noteData = nullptr);
  ~MyNoteDoc() override;

  /// The open note, or none for documents bound to no open note (previews).
  NoteData *noteData;

  /// Loads the stored content of `item` into this document (ver 0..2 flat lines, ver 3..5
  /// root); the migrations of ver < 4 and ver < 5 run without undo records. The new-note
  /// placeholder reads nothing. An empty root gets one paragraph line.
  void initMyNoteDoc(NoteItem &item, std::optional<QString> pubKey = {});
  MyNoteSubDoc *rootSubDocMy() const;
  /// Evaluates the expressions of every line of `sd` that holds some (after a load: the
  /// reader's own pass runs before the tree is in place).
  void expressionsInit(VxeSubDoc *sd);
  /// The sub-document that shows the note with that local record id; throws
  /// std::runtime_error "invalid subDoc docId[id]" when none does.
  MyNoteSubDoc *subDocGetByDocId(qint64 id) const;

  VxeLine *lineAlloc(VxeSubDoc *subDoc) override;
  std::unique_ptr<VxeSubDoc> subDocGen(qint64 id) override;
  void notiLineEvent(VxeLine *line, LineEvent event) override;
  void notiCharOp(const CharOp &op) override;
};

class MyNoteTitle : public MyNoteDoc {
 public:
  using MyNoteDoc::MyNoteDoc;
  /// Called after every local change of the title (not the caret): the note data copies the
  /// title into the body's root line, the note's name.
  std::function<void()> onEdited;
  void notiCharOp(const CharOp &op) override;
};

class MyNoteLine : public VxeLineUi {
 public:
  using VxeLineUi::VxeLineUi;
  /// The script whose result this line shows (a copy of the document's entry), or none.
  std::optional<ScriptItem> boundScript;

  MyNoteDoc *myDoc() const;
  /// Evaluates the line's expressions; a failure is reported and leaves the line unchanged.
  void initLine() override;
  /// Re-evaluates the inline expressions: every well-formed triple of markers gets "=" and its
  /// value as its result (no undo entry when it changes), stray markers are removed, and "exp"
  /// says whether the line holds expressions. Without a running engine results stay as stored.
  void expressionUpdate();
  void qnaUpdated(const QnaStatus &status) override;
};
