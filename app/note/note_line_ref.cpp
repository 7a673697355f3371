#include "app/note/note_line_ref.h"

#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

NoteLineRef::NoteLineRef(NoteData *note, VxeLine *line) {
  if (!note || !line || !line->subDoc) return;
  note_ = note;
  named_ = true;
  inTitle_ = note->titleDoc && line->doc() == note->titleDoc.get();
  subDocId_ = line->subDoc->id;
  uid_ = line->uid;
}

NoteLineRef NoteLineRef::of(VxeLine *line) {
  auto *doc = line ? dynamic_cast<MyNoteDoc *>(line->doc()) : nullptr;
  return NoteLineRef(doc ? doc->noteData : nullptr, line);
}

VxeLine *NoteLineRef::line() const {
  if (!note_) return nullptr;
  const VxeDoc *doc = inTitle_ ? static_cast<VxeDoc *>(note_->titleDoc.get()) : note_->noteDoc.get();
  if (!doc) return nullptr;
  for (VxeSubDoc *sd : doc->allSubDocs())
    if (sd->id == subDocId_) return sd->lineByUid(uid_);
  return nullptr;
}
