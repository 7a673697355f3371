#pragma once
// A loaded note in a VxeEditor inside a VxeScaffold, in an offscreen window: the fixture of the
// editor, toolbar, search bar and side panel tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "cobase/clock.h"
#include "render/focus_node.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/editor/editor.h"
#include "vxedit/editor/scaffold.h"
#include "vxedit/editor/toolbar.h"
#include "vxedit/input/key_match.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/editable_text.h"

/// Three paragraph lines (uids 2, 3, 4) and a box block line (uid 5) holding one line (uid 6).
inline const char *kEditorNote = R"({"u":1,"c":[""],"l":[
  {"u":2,"c":["first line"],"a":{"p":1}},
  {"u":3,"c":["Second LINE and line"],"a":{"p":1}},
  {"u":4,"c":["third"],"a":{"p":1}},
  {"u":5,"c":["box"],"a":{"p":1,"blk":"box"},"l":[{"u":6,"c":["in the box line"],"a":{"p":1}}]}
]})";

/// A controller that records the commands it is asked to run before the base runs them.
class RecordingController : public VxeController {
 public:
  using VxeController::VxeController;
  QStringList actions;
  VxeViewContext lastContext = nullptr;
  int toolbarShows = 0, toolbarHides = 0;
  bool handleAction(VxeAction a, VxeViewContext context) override {
    actions << QString::fromLatin1(vxeActionName(a));
    lastContext = context;
    return VxeController::handleAction(a, context);
  }
  void onToolbarShowFromEditor(bool shown) override { ++(shown ? toolbarShows : toolbarHides); }
};

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    keySetInit();
    setToolbarRows(3, 27);
  }
  void TearDown() override { closeEditor(); }

  /// Loads the note and builds the scaffold around its editor, shown at 600 x 400.
  void openEditor(InterfaceMode mode = InterfaceMode::touch, const char *note = kEditorNote,
                  ControllerOpt opt = {.useVx = false}) {
    closeEditor();
    doc = std::make_unique<VxeDocUi>();
    doc->initRoot(Json::parse(note), false);
    controller = std::make_unique<RecordingController>(doc.get(), mode, opt);
    controller->useVx = false;
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    editor = new VxeEditor({.controller = controller.get(), .focusNode = &focusNode});
    scaffold = new VxeScaffold(editor, controller.get());
    layout->addWidget(scaffold);
    window->resize(600, 400);
    window->show();
    QApplication::processEvents();
  }
  void closeEditor() {
    window.reset();  // the editor, its scope and its views
    controller.reset();
    doc.reset();
  }
  VxeLine *line(qint64 uid) { return doc->lineByUid(uid); }
  /// A caret at `offset` in the line of `uid`.
  void caretIn(qint64 uid, int offset) {
    controller->updateSelection(TextSelection::collapsed(line(uid)->docOffset() + offset));
  }
  VxeToolbar *toolbar() { return dynamic_cast<VxeToolbar *>(scope()->toolbarKey.current()); }
  VxeScope *scope() { return editor->scope(); }
  /// Gives the editor the keyboard focus, which brings the touch toolbar, and settles.
  VxeToolbar &showToolbar() {
    focusEditor();
    EXPECT_TRUE(toolbar());
    return *toolbar();
  }
  void focusEditor() {
    QApplication::setActiveWindow(window.get());
    RenderHost *host = editor->textView()->host();
    host->setFocus();
    focusNode.requestFocus(host);
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  /// Clicks the shown button of `action` (the toolbar is rebuilt after the press settles).
  void click(VxeAction action) {
    VxeButton *b = toolbar()->button(action);
    ASSERT_TRUE(b) << vxeActionName(action);
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
  }

  FocusNode focusNode;
  std::unique_ptr<VxeDocUi> doc;
  std::unique_ptr<RecordingController> controller;
  std::unique_ptr<QWidget> window;
  VxeEditor *editor = nullptr;
  VxeScaffold *scaffold = nullptr;
};
