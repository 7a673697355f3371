#include "app/insertdlg/script_dlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/guarded.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"
#include "render/focus_node.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/line_map.h"
#include "vxedit/editor/editor.h"
#include "vxedit/editor/scaffold.h"
#include "vxedit/field/text_controller.h"
#include "vxedit/lines/doc_ui.h"

namespace {

constexpr int kUidTries = 100;

ScriptItem newScript(VxeDoc *doc, VxeLine *line) {
  if (!line) throw std::invalid_argument("a new script needs its line");
  for (int i = 0; i < kUidTries; ++i) {
    const QString uid = uidGen(15);
    const bool taken = std::any_of(doc->scripts.begin(), doc->scripts.end(),
                                   [&](const ScriptItem &s) { return s.uid == uid; });
    if (taken) continue;
    ScriptItem script(doc, uid, QStringLiteral("Script-") + uidGen(5));
    script.targetAdd(line);
    return script;
  }
  throw std::runtime_error("failed to alloc uid for scriptItem");
}

ScriptItem existingScript(VxeDoc *doc, const QString &uid) {
  for (const ScriptItem &s : doc->scripts)
    if (s.uid == uid) return s;
  throw std::invalid_argument("no script " + uid.toStdString() + " in the note");
}

}  // namespace

VxeLine *scriptTargetFirst(const ScriptItem &script) {
  for (const Json &t : script.targetLines) {
    if (t.value("type", std::string()) != "line") continue;
    const auto id = t.find("id");
    if (id == t.end() || !id->is_number_integer()) return nullptr;
    return script.doc ? script.doc->lineByUid(id->get<qint64>()) : nullptr;
  }
  return nullptr;
}

InsertScript::InsertScript(NoteData &data, std::optional<QString> existing, NoteLineRef line, QWidget *parent)
    : QWidget(parent),
      add(!existing),
      data_(&data),
      line_(std::move(line)),
      script_(existing ? existingScript(data.noteDoc.get(), *existing)
                       : newScript(data.noteDoc.get(), line_.line())) {
  setFixedSize(500, 500);
  nameField = new QLineEdit(script_.name, this);
  nameField->setObjectName(QStringLiteral("scriptName"));
  scriptText = std::make_unique<VxeLinesController>(script_.code);
  scriptInput_ = std::make_unique<FocusNode>();
  scriptInput_->setObjectName(QStringLiteral("scriptInput"));
  VxeEditor::Config config;
  config.controller = scriptText.get();
  config.focusNode = scriptInput_.get();
  auto *editor = new VxeEditor(config);
  editor->setObjectName(QStringLiteral("scriptKey"));
  // Every key typed in the code stays in the code: none travels on to a focus node above it.
  scriptInput_->onKey = [own = std::move(scriptInput_->onKey)](QKeyEvent *e) {
    if (own) own(e);
    return true;
  };
  auto *scaffold = new VxeScaffold(editor, scriptText.get(), {}, this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(ml("Name"), this));
  column->addWidget(nameField);
  column->addWidget(scaffold, 1);
  setFocusProxy(nameField);
}

InsertScript::~InsertScript() {
  // The editor goes before the controller and focus node it works on.
  qDeleteAll(findChildren<VxeScaffold *>(Qt::FindDirectChildrenOnly));
}

ScriptItem *InsertScript::docScript() {
  if (add) return nullptr;
  for (ScriptItem &s : data_->noteDoc->scripts)
    if (s.uid == script_.uid) return &s;
  return nullptr;
}

void InsertScript::handleCreate() {
  VxeLine *given = line_.line();
  if (!data_ || (line_.named() && !given)) {
    if (CuDialog *dialog = CuDialog::of(this)) dialog->closeWith(false);
    return;
  }
  const QString code = scriptText->text(), name = nameField->text();
  const std::vector<ScriptItem> &scripts = data_->noteDoc->scripts;
  QString refusal;
  if (name.isEmpty())
    refusal = ml("Input a name for script");
  else if (std::any_of(scripts.begin(), scripts.end(),
                       [&](const ScriptItem &s) { return s.uid != script_.uid && s.name == name; }))
    refusal = ml("Duplicated Script name");
  VxeLine *line = given ? given : scriptTargetFirst(script_);
  if (refusal.isEmpty() && !line) refusal = ml("The script has no line to run on");
  if (!refusal.isEmpty()) {
    appSpawn(cuWarning(this, ml("Script"), refusal));
    return;
  }
  ScriptItem *own = docScript();
  ScriptItem &script = own ? *own : script_;
  script.name = name;
  script.code = code;
  script_ = script;
  try {
    data_->scriptRun(line, script_);
  } catch (const std::exception &e) {
    if (auto *my = dynamic_cast<MyNoteLine *>(line)) {
      my->boundScript.reset();
      my->marking = LineMarking::scriptErr;
    }
    appSpawn(
        cuWarning(this, QStringLiteral("InsertScript"), "Script Error - " + QString::fromUtf8(e.what())));
    return;
  }
  if (add)
    data_->noteDoc->opScriptAdd(script_);
  else
    data_->noteDoc->opScriptModify(script_);
  data_->noteDoc->testCheck();
  line->subDoc->changeMark();
  if (CuDialog *dialog = CuDialog::of(this)) dialog->closeWith(true);
}

QCoro::Task<bool> popupInsertScript(QWidget *context, NoteData &data, std::optional<QString> existing,
                                    NoteLineRef line) {
  auto *form = new InsertScript(data, existing, line);
  auto *ok = new CuTextButton(QStringLiteral("btnCreate"), form->add ? ml("Create") : ml("Modify"),
                              [form] { form->handleCreate(); });
  auto *cancel = new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [form] {
    if (CuDialog *dialog = CuDialog::of(form)) dialog->closeWith(false);
  });
  CuDialogOptions options;
  options.enterAction = CuDialogAction::none;  // Enter belongs to the code
  const CuView titleView = ml("Insert script"), content = form;
  const QList<QWidget *> actions{ok, cancel};
  QVariant result = co_await cuDialog(context, titleView, content, actions, options);
  const bool changed = result.toBool();
  // Found only while the note is open: `data` is then still the note's.
  auto *my = changed ? dynamic_cast<MyNoteLine *>(line.line()) : nullptr;
  if (my && my->boundScript) {
    ScriptItem bound = *my->boundScript;
    data.scriptRun(my, bound);
  }
  co_return changed;
}
