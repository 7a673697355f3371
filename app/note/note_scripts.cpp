// The scripts of an open note: read when it opens, run on their line targets.
#include <QTimer>

#include "app/guarded.h"
#include "app/note/note_data.h"
#include "app/script/script_line.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

void NoteData::scriptsRead(const NoteItem &from) {
  noteDoc->scripts.clear();
  if (!from.data || !from.data.others().contains("scripts")) return;
  const Json &list = from.data.others()["scripts"].value("lst", Json::array());
  for (const Json &entry : list) noteDoc->scripts.push_back(ScriptItem::fromJson(noteDoc.get(), entry));
}

void NoteData::scriptInit() {
  scriptsRead(*item);
  if (noteDoc->scripts.empty()) return;
  // After the first frame, so that the lines exist as views before their text is replaced.
  QTimer::singleShot(0, this, [this] {
    try {
      scriptRunAll();
    } catch (const std::exception &e) {
      appGuardedError(e);
    }
  });
}

void NoteData::scriptRunAll() {
  if (!scriptsAllowed) return;
  // Copied: a run may change the list (a script's own record).
  std::vector<ScriptItem> scripts = noteDoc->scripts;
  VxeSubDoc *main = noteDoc->rootSubDoc();
  for (ScriptItem &script : scripts) {
    for (const Json &target : script.targetLines) {
      if (target.value("type", std::string()) != "line" || !target.contains("id")) continue;
      VxeLine *line = main->lineByUid(target["id"].get<qint64>());
      if (line) scriptRun(line, script);
    }
  }
}

void NoteData::scriptRun(VxeLine *line, ScriptItem &script) {
  if (!scriptsAllowed) return;
  auto *my = dynamic_cast<MyNoteLine *>(line);
  if (my) {
    my->boundScript = script;
    if (!my->marking) my->marking = LineMarking::scriptLine;
  }
  MyLua *lua = MyLua::g();
  if (!lua) throw std::runtime_error("the script engine is not started");
  lua->set(luaNote(), line->subDoc, line->uid);
  std::optional<QString> result = lua->expression(script.code.trimmed());
  if (result) scriptLineWrite(line, *result);
}
