#include "app/note/note_doc.h"

#include <QTimer>
#include <stdexcept>

#include "app/note/joint_edit.h"
#include "app/note/note_data.h"
#include "cobase/single.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/lines2root.h"
#include "vxedit/controller/scope.h"
#include "vxnote/note.h"
#include "vxproto/msg_data.h"
#include "vxstore/setting.h"

namespace {

// Every line of the main tree below the root, in visiting order.
void eachLine(VxeSubDoc *sd, void (*fn)(VxeLine *)) {
  sd->root->lineVisit([&](VxeLine *line) {
    if (line != sd->root) fn(line);
    return true;
  });
}

bool isBlock(const VxeLine *line, const char *kind) {
  const Json *blk = line->attrFind("blk");
  return blk && blk->is_string() && blk->get<std::string>() == kind;
}

double attrNumber(const VxeLine *line, std::string_view key, double fallback) {
  const Json *v = line->attrFind(key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

// Stored notes before version 4: legacy grids and paper blocks got widths of 0 for "as wide as
// the rest" and kept a division's size on the division itself.
void migrateBelow4(VxeLine *line) {
  if (isBlock(line, "grid")) {
    if (VxeLine *firstRow = line->first()) {
      for (VxeLine *cell : firstRow->children()) {
        if (attrNumber(cell, "cellW", 0) == 0) cell->attrSetValue(LineAttr::cellW, 100);
        if (attrNumber(cell, "cellFlex", 0) == 0) cell->attrSetValue(LineAttr::cellFlex, 100);
      }
    }
  } else if (isBlock(line, "paper") && line->attrFind("cellW") && attrNumber(line, "cellW", 1) == 0) {
    line->attrSetValue(LineAttr::cellW, 100);
  }
  const Json *paperTy = line->attrFind("paperTy");
  if (paperTy && paperTy->is_string() && (*paperTy == "v" || *paperTy == "h") && line->first())
    line->first()->attrSetValue(LineAttr::paperSize, attrNumber(line, "paperSz", 100));
}

// Before version 5 a line's colour was its fill, and a grid always filled its width.
void migrateBelow5(VxeLine *line) {
  const Json *fill = line->attrFind("fill");
  if (fill && fill->is_string() && !fill->get<std::string>().empty())
    line->attrSetValue(LineAttr::lineCr, *fill);
  if (isBlock(line, "grid")) {
    const Json *infinite = line->attrFind("infiniteW");
    line->attrSetValue(LineAttr::fillH, infinite && infinite->is_boolean() ? infinite->get<bool>() : true);
  }
}

}  // namespace

void MyNoteDoc::expressionsInit(VxeSubDoc *sd) {
  std::vector<MyNoteLine *> lines;
  sd->root->lineVisit([&](VxeLine *line) {
    if (line->attrGetBool(LineAttr::exp) || line->styleNextIdx(0, "expression") >= 0)
      if (auto *my = dynamic_cast<MyNoteLine *>(line)) lines.push_back(my);
    return true;
  });
  for (MyNoteLine *line : lines) line->initLine();
}

bool MyNoteSubDoc::changeMark(qint64 nowMs) {
  ++changeCount_;
  const bool marked = VxeSubDocUi::changeMark(nowMs);
  if (auto *my = dynamic_cast<MyNoteDoc *>(doc); my && my->noteData) my->noteData->edited();
  return marked;
}

QString MyNoteSubDoc::title() const {
  return noteItem ? noteItem->getName() : QStringLiteral("null ---");
}

MyNoteDoc::MyNoteDoc(NoteData *noteData) : noteData(noteData) {}
MyNoteDoc::~MyNoteDoc() = default;

VxeLine *MyNoteDoc::lineAlloc(VxeSubDoc *subDoc) {
  return lineArena().make<MyNoteLine>(subDoc);
}

std::unique_ptr<VxeSubDoc> MyNoteDoc::subDocGen(qint64 id) {
  return std::make_unique<MyNoteSubDoc>(id, this);
}

MyNoteSubDoc *MyNoteDoc::rootSubDocMy() const {
  auto *sd = dynamic_cast<MyNoteSubDoc *>(rootSubDoc());
  Q_ASSERT(sd);
  return sd;
}

MyNoteSubDoc *MyNoteDoc::subDocGetByDocId(qint64 id) const {
  MyNoteSubDoc *main = rootSubDocMy();
  if (main->noteItem && main->noteItem->rec.id == id) return main;
  for (VxeSubDoc *sd : subDocs) {
    auto *my = dynamic_cast<MyNoteSubDoc *>(sd);
    if (my && my->noteItem && my->noteItem->rec.id == id) return my;
  }
  throw std::runtime_error("invalid subDoc docId[" + std::to_string(id) + "]");
}

void MyNoteDoc::initMyNoteDoc(NoteItem &item, std::optional<QString> key) {
  pubKey = std::move(key);
  charIdCnt = 1;
  if (!item.isNew()) {
    qint64 ver = item.attrGetInt(FieldDefInt::ver);
    // A stored text not parsed yet is read straight into the lines, in one parse; its other
    // keys go back to the item, whose map is parsed only when something asks for it.
    const std::string *stored = ver > 2 ? item.data.storedText() : nullptr;
    Json others;
    const bool read = stored && loadStoredMember(*stored, "root", others);
    if (read) item.data.rootTaken(std::move(others));
    const Json *data = !read && item.data ? &*item.data : nullptr;
    if (read) {
      // Loaded above.
    } else if (ver > 2 && data && data->contains("root") && (*data)["root"].is_object()) {
      initRoot((*data)["root"]);
    } else if (ver <= 2 && data && data->contains("lines")) {
      Json lines = (*data)["lines"];
      if (lines.is_string()) {
        // Older stores kept the list as JSON text: decoded in place once.
        lines = Json::parse(lines.get<std::string>());
        (*item.data)["lines"] = lines;
      }
      if (item.attrGetBool(FieldDefBool::non)) {
        Json name = {{"u", 0}, {"a", {{"i", 0}}}, {"c", {item.getName().toStdString()}}};
        lines.insert(lines.begin(), name);
      }
      initRoot(lines2root(std::move(lines)));
    }
    rootSubDocMy()->noteItem = item.self();
    if (ver < 4) eachLine(rootSubDoc(), migrateBelow4);
    if (ver < 5) eachLine(rootSubDoc(), migrateBelow5);
  }
  expressionsInit(rootSubDoc());
  VxeSubDoc *main = rootSubDoc();
  // Reading changes nothing of the note; only evaluated expressions count as edits.
  const bool marked = main->changeTime.has_value();
  bool hasLines = false;
  for (VxeLine *l : main->root->children())
    if (l != main->endLineGet()) hasLines = true;
  if (!hasLines && main->root->childrenCount() == 0) {
    main->root->lineAdd(true);
    Setting *s = Setting::g();
    if (!s || !s->defaultOutliner) main->root->docSetRaw();
    main->postRoot();
    if (!marked) main->changeClear();
  }
}

void MyNoteDoc::notiLineEvent(VxeLine *line, LineEvent event) {
  VxeDocUi::notiLineEvent(line, event);
  switch (event) {
    case LineEvent::lineChanged: {
      auto *ui = dynamic_cast<VxeLineUi *>(line);
      if (!ui || !ui->refBy || !noteData) break;
      // Copied: a script run replaces the reference lists it walks.
      std::vector<VxeLineUi *> referrers = *ui->refBy;
      for (VxeLineUi *ref : referrers) {
        auto *my = dynamic_cast<MyNoteLine *>(ref);
        if (my && my->boundScript) {
          ScriptItem script = *my->boundScript;
          noteData->scriptRun(my, script);
        }
      }
      break;
    }
    case LineEvent::tocChanged:
      if (line && Single::runType != RunType::unittest) {
        auto *ui = dynamic_cast<VxeLineUi *>(line);
        if (ui && line->attrGetInt(LineAttr::lc) == 2)
          markingAdd(ui, MarkingType::inprogress);
        else if (ui)
          std::erase(markings, MarkingLine{ui, MarkingType::inprogress});
        markingRepaint();
      }
      if (noteData && noteData->tocKey.current()) noteData->tocKey.current()->refreshAll();
      break;
    case LineEvent::qnaAdd: {
      MyNoteSubDoc *main = rootSubDocMy();
      if (main->noteItem) main->noteItem->attrSetBool(FieldDefBool::qna, true);
      main->changeMark();
      break;
    }
    default:
      break;
  }
}

void MyNoteDoc::notiCharOp(const CharOp &op) {
  if (op.type == CharOpType::scriptRun && noteData) noteData->scriptRunAll();
  VxeDocUi::notiCharOp(op);
  // Joint editing: every local operation goes to the server in the order applied, unawaited.
  if (jointOn && noteData && noteData->joint) noteData->joint->localOp(op);
}

void MyNoteTitle::notiCharOp(const CharOp &op) {
  MyNoteDoc::notiCharOp(op);
  if (op.type != CharOpType::caret && onEdited) onEdited();
}

MyNoteDoc *MyNoteLine::myDoc() const {
  return dynamic_cast<MyNoteDoc *>(doc());
}

void MyNoteLine::qnaUpdated(const QnaStatus &status) {
  VxeLineUi::qnaUpdated(status);
  MyNoteDoc *d = myDoc();
  NoteData *data = d ? d->noteData : nullptr;
  if (data && !d->clubUid && data->item) data->item->qnaLineUpdate(uid, status);
  if (data && data->tocKey.current()) data->tocKey.current()->uiRefresh();
  subDoc->changeMark();
  if (groupKey.current()) groupRefresh();
}
