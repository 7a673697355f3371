// A note window's screen against a host that plays the window manager: it opens on the route
// "knowPopup", shows the note the main window answered, sends its frame and pin back as the
// note's extra data and asks to close; and the changed-notes push reaches only the first window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "app/guarded.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "app/note/note_data.h"
#include "app/note_changed.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/title_buttons.h"
#include "app/notescreen/title_editor.h"
#include "app/popup/note_popup.h"
#include "app/popup/popup_color_dlg.h"
#include "app/popup/popup_editor.h"
#include "app/popup/title_toolbar.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "engine/engine.h"
#include "testing/run_task.h"
#include "vxedit/editor/search_bar.h"
#include "vxedit/items/icon_font.h"
#include "vxnet/tests/local_server.h"
#include "vxnote/note_item.h"
#include "vxstore/tests/store_fixture.h"

namespace {

class NotePopupTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    host.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
      calls.push_back(c);
      r->reply(answer(c));
    });
    client.initWinMng();
    client.log = [](const QString &) {};
    view.resize(700, 500);
    view.show();
  }
  void TearDown() override {
    delete appRoot();
    StoreTest::TearDown();
  }
  MethodReply answer(const MethodCall &c) {
    if (c.method == "winInit") return MethodReply::success(winName);
    if (c.method == "getConfig") return MethodReply::success(QString(R"({"wheelAccel":9})"));
    if (c.method == "mainKnowQuery") {
      const QString record =
          R"({"groupUid":0,"id":10001,"pid":0,"uid":"a","puid":"","owner":null,"type":"kn",)"
          R"("attr":"{\"name\":\"Shopping\",\"ver\":5}",)"
          R"("content":"{\"root\":{\"u\":1,\"a\":{\"p\":1},\"c\":[\"Shopping\"]}}",)"
          R"("extra":"{\"topmost\":true}","cts":1,"mts":2})";
      return MethodReply::success(PopupKnowData{record, false}.toString());
    }
    return MethodReply::success();
  }
  QStringList methods() const {
    QStringList out;
    for (const MethodCall &c : calls) out << c.method;
    return out;
  }

  Engine engine{VX_CAP_ALL};
  BinaryMessenger platform{engine.messenger(Engine::Side::platform)};
  MethodChannel host{&platform, "winMngPlugin"};
  PiWinMng client{engine.messenger(Engine::Side::app)};
  std::vector<MethodCall> calls;
  QString winName = QStringLiteral("popup-3");
  QWidget view;
};

// What note windows send back is stored by the main window alone; a note window has no store of
// its own to put it in, and shows the main window's refusal of its save.
TEST_F(NotePopupTest, OnlyTheMainWindowStoresWhatNoteWindowsSendAndANoteWindowShowsARefusal) {
  ASSERT_EQ(runTask(client.doWinInit()), "popup-3");
  appRestart(&view, RunType::unittest);
  QPointer<MyApp> root = appRoot();
  ASSERT_TRUE(root);
  EXPECT_FALSE(client.storeNote);
  EXPECT_FALSE(client.storeExtra);
  // The window's start done: its core goes with the root below.
  auto *popup = qobject_cast<NotePopup *>(root->navigator()->currentWidget());
  ASSERT_TRUE(popup);
  ASSERT_TRUE(waitFor([&] { return popup->loaded(); }));
  host.invokeMethod("knowUpdateResult", QVariantList{"noNote", "no note 0.5"});
  const QString shown = "Failed to save document[code:noNote, msg:no note 0.5]";
  auto showsRefusal = [&] {
    CuDialog *dialog = root ? cuTopDialog(root) : nullptr;
    if (!dialog) return false;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
      if (label->text().contains(shown)) return true;
    return false;
  };
  ASSERT_TRUE(waitFor(showsRefusal));
  cuTopDialog(root)->close();
  delete appRoot();

  winName = QStringLiteral("main");
  ASSERT_EQ(runTask(client.doWinInit()), "main");
  appRestart(&view, RunType::unittest);
  ASSERT_TRUE(appRoot());
  EXPECT_TRUE(client.storeNote);
  EXPECT_TRUE(client.storeExtra);
}

TEST_F(NotePopupTest, ShowsTheMainWindowsNoteAndSendsItsFrameAndPinBack) {
  ASSERT_EQ(runTask(client.doWinInit()), "popup-3");
  ASSERT_EQ(PiWinMng::g(), &client);
  appRestart(&view, RunType::unittest);
  QPointer<MyApp> root = appRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->navigator()->currentName(), "knowPopup");
  EXPECT_TRUE(root->core()->inPopup);
  auto *popup = qobject_cast<NotePopup *>(root->navigator()->currentWidget());
  ASSERT_TRUE(popup);
  ASSERT_TRUE(waitFor([&] { return popup->loaded(); }));
  EXPECT_EQ(popup->noteName(), "Shopping");
  EXPECT_EQ(view.windowTitle(), "Shopping");
  EXPECT_EQ(Setting::g()->wheelAccel, 9);  // what the main window published
  // The body is the note editing core's editor over the note the main window handed over.
  auto *editor = popup->findChild<PopupNoteEditor *>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(waitFor([&] { return editor->editState() != nullptr; }));
  EXPECT_EQ(editor->noteData()->item->rec.id, 10001);
  // The stored pin is applied when the window opens (its call may reach the host after the
  // editor opened).
  ASSERT_TRUE(waitFor([&] { return methods().contains("winPinTop"); }));
  EXPECT_EQ(calls.back().method, "winPinTop");
  EXPECT_EQ(calls.back().arguments, QVariantList{true});

  calls.clear();
  runTask(popup->onWinEvent("mainSizeMove"));
  ASSERT_EQ(methods(), QStringList{"mainUpdateExtra"});
  const Json extra = Json::parse(calls[0].arguments.toList().value(0).toString().toStdString());
  EXPECT_EQ(extra["stSzW"], view.window()->width());
  EXPECT_EQ(extra["topmost"], true);  // the whole extra map goes back

  calls.clear();
  popup->titleToolbarShow();
  QTest::mouseClick(popup->findChild<QToolButton *>("btnPopupPin"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return methods().contains("mainUpdateExtra"); }));
  EXPECT_EQ(popup->extra()["topmost"], false);

  // Closing saves first: the editor's caret and scroll go back in the extra map, then the close.
  calls.clear();
  runTask(popup->onWinEvent("mainClose"));
  EXPECT_EQ(methods(), (QStringList{"mainUpdateExtra", "winClose"}));
}

// The toolbar carries the note's own buttons: its save button and its action menu, whose entries
// act on the window's note; a note window has no history button.
TEST_F(NotePopupTest, TheToolbarCarriesTheNotesSaveButtonAndActionMenu) {
  ASSERT_EQ(runTask(client.doWinInit()), "popup-3");
  appRestart(&view, RunType::unittest);
  auto *popup = qobject_cast<NotePopup *>(appRoot()->navigator()->currentWidget());
  ASSERT_TRUE(popup);
  ASSERT_TRUE(waitFor([&] { return popup->loaded(); }));
  auto *editor = popup->findChild<PopupNoteEditor *>();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(waitFor([&] { return editor->editState() != nullptr; }));
  popup->titleToolbarHide();
  popup->titleToolbarShow();
  TitleToolbar *toolbar = popup->titleToolbar();
  ASSERT_TRUE(toolbar);
  NoteTitleButtons *own = toolbar->noteButtons();
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->saveButton());
  EXPECT_FALSE(own->historyButton());
  EXPECT_FALSE(toolbar->findChild<QToolButton *>("btnHistory"));
  // Left to right: edit, the note's buttons, pin.
  auto *edit = toolbar->findChild<QToolButton *>("btnPopupEdit");
  auto *pin = toolbar->findChild<QToolButton *>("btnPopupPin");
  ASSERT_TRUE(edit && pin);
  EXPECT_LT(edit->x(), own->x());
  EXPECT_LT(own->x(), pin->x());
  // Every button of the bar draws a glyph of the packaged icon font, none a text sign.
  for (const char *name :
       {"btnPopupEdit", "btnPopupPin", "btnPopupMenu", "btnPopupMinimize", "btnPopupClose"}) {
    auto *b = toolbar->findChild<QToolButton *>(QLatin1String(name));
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(QFontInfo(b->font()).family(), materialIconFont(20).family()) << name;
    const QList<uint> cps = b->text().toUcs4();
    ASSERT_EQ(cps.size(), 1) << name;
    EXPECT_TRUE(QFontMetrics(b->font()).inFontUcs4(cps[0])) << name;
  }

  QTest::mouseClick(own->menuButton(), Qt::LeftButton);
  QPointer<QMenu> menu = own->shownMenu();
  ASSERT_TRUE(menu);
  // The open menu takes the mouse: the window hears it leave, and the toolbar with its menu
  // stays for as long as the menu is open.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(popup, &leave);
  waitFor([] { return false; }, NotePopup::kToolbarHideMs * 3);
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(popup->titleToolbar(), toolbar);
  QStringList values;
  for (QAction *a : menu->actions())
    if (!a->isSeparator()) values << a->objectName();
  EXPECT_TRUE(values.contains("find")) << values.join('|').toStdString();
  EXPECT_TRUE(values.contains("export")) << values.join('|').toStdString();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu, Qt::LeftButton, {},
                    menu->actionGeometry(menu->findChild<QAction *>("find")).center());
  EXPECT_TRUE(waitFor([&] { return popup->findChild<VxeSearchBar *>() != nullptr; }));
}

// The title of a note window is locked while its move bar drags the window; the edit button
// turns it into its editor with the keyboard focus, what is typed is the note's title, and once
// the editor loses the focus the move bar is back and the window's save sends the new title.
TEST_F(NotePopupTest, TheEditButtonLetsTheTitleBeTypedAndTheSaveSendsIt) {
  ASSERT_EQ(runTask(client.doWinInit()), "popup-3");
  appRestart(&view, RunType::unittest);
  auto *popup = qobject_cast<NotePopup *>(appRoot()->navigator()->currentWidget());
  ASSERT_TRUE(popup);
  ASSERT_TRUE(waitFor([&] { return popup->titleRow() != nullptr; }));
  view.activateWindow();
  ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == view.window(); }));
  NoteTitleEdit *title = popup->titleRow()->titleEdit();
  EXPECT_EQ(title->text(), "Shopping");
  EXPECT_EQ(title->mode(), TitleEdit::locked);
  QTest::mouseClick(title, Qt::LeftButton);  // the move bar's: no editor
  EXPECT_FALSE(title->editing());

  popup->titleToolbarShow();
  QTest::mouseClick(popup->findChild<QToolButton *>("btnPopupEdit"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return title->editing() && QApplication::focusWidget() != nullptr; }));
  EXPECT_FALSE(popup->movebarOn());
  auto *editor = popup->findChild<PopupNoteEditor *>();
  ASSERT_TRUE(waitFor([&] { return editor->noteData()->titleFocus.hasFocus(); }));
  QTest::keyClicks(QApplication::focusWidget(), " list");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // on into the body
  ASSERT_TRUE(waitFor([&] { return popup->movebarOn() && !title->editing(); }));
  EXPECT_EQ(title->text(), "Shopping list");
  EXPECT_EQ(title->mode(), TitleEdit::locked);

  calls.clear();
  runTask(popup->onWinEvent("mainClose"));
  QString sent;
  for (const MethodCall &c : calls)
    if (c.method == "mainKnowUpdate") sent = c.arguments.toList().value(0).toString();
  const Json record = Json::parse(sent.toStdString(), nullptr, false);
  ASSERT_TRUE(record.is_object()) << sent.toStdString();
  EXPECT_EQ(Json::parse(record.value("attr", std::string("{}")))["name"], "Shopping list");
}

/// A mouse move over `w` with the left button held, `dx` pixels right of `from`.
void dragBy(QWidget *w, QPoint from, int dx) {
  const QPoint local = from + QPoint(dx, 0);
  QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
}

TEST_F(NotePopupTest, TheToolbarComesWithTheMouseAndSetsPinTransparencyColourAndMoveBar) {
  ASSERT_EQ(runTask(client.doWinInit()), "popup-3");
  appRestart(&view, RunType::unittest);
  auto *popup = qobject_cast<NotePopup *>(appRoot()->navigator()->currentWidget());
  ASSERT_TRUE(popup);
  ASSERT_TRUE(waitFor([&] { return popup->loaded(); }));
  // Opened without a colour of its own: the theme's canvas (dark by default), as the main
  // window's screens have it, so that the body's text reads on it.
  ASSERT_TRUE(Setting::g()->cfgInit().darkMode);
  EXPECT_EQ(popup->canvasColor(), QColor(0x30, 0x30, 0x30));
  EXPECT_EQ(popup->canvasColor(), view.palette().color(QPalette::Window));
  EXPECT_EQ(popup->palette().color(QPalette::Window), popup->canvasColor());
  auto *body = popup->findChild<PopupNoteEditor *>();
  ASSERT_TRUE(body);
  for (const QPalette::ColorRole text : {QPalette::Text, QPalette::WindowText})
    EXPECT_GT(std::abs(body->palette().color(text).lightnessF() - popup->canvasColor().lightnessF()), 0.5)
        << "text role " << int(text);

  // The toolbar comes on entering, stays while the mouse is on it, and goes 300 ms after the
  // mouse left both.
  popup->titleToolbarHide();  // the platform's cursor may have entered the shown window already
  EXPECT_FALSE(popup->titleToolbar());
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(popup, &enter);
  QPointer<TitleToolbar> toolbar = popup->titleToolbar();
  ASSERT_TRUE(toolbar);
  EXPECT_EQ(toolbar->geometry().right(), popup->width() - 1);
  EXPECT_EQ(toolbar->y(), 0);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(popup, &leave);
  popup->setMouseInToolbar(true);
  waitFor([] { return false; }, NotePopup::kToolbarHideMs + 200);
  EXPECT_TRUE(toolbar);
  popup->setMouseInToolbar(false);
  EXPECT_TRUE(waitFor([&] { return !toolbar; }));
  EXPECT_FALSE(popup->titleToolbar());

  // Dragging the pin sets the alpha from the stored 200, kept within 50 and 250; each step sends
  // the whole extra map.
  popup->titleToolbarShow();
  auto *pin = popup->findChild<QToolButton *>("btnPopupPin");
  ASSERT_TRUE(pin);
  calls.clear();
  const QPoint start(5, 5);
  QTest::mousePress(pin, Qt::LeftButton, {}, start);
  dragBy(pin, start, 500);
  ASSERT_TRUE(waitFor([&] { return popup->extra().value("transVal", 0) == 250; }));
  dragBy(pin, start, -500);
  ASSERT_TRUE(waitFor([&] { return popup->extra().value("transVal", 0) == 50; }));
  QTest::mouseRelease(pin, Qt::LeftButton, {}, start - QPoint(500, 0));
  QList<QVariant> alphas;
  for (const MethodCall &c : calls)
    if (c.method == "winSetTrans") alphas << c.arguments.toList().value(0);
  EXPECT_EQ(alphas, (QList<QVariant>{200, 250, 50}));
  EXPECT_EQ(popup->extra()["trans"], true);
  EXPECT_EQ(popup->extra()["topmost"], true);  // a drag is no tap
  // The long press's toggle: opaque, then the stored alpha again.
  calls.clear();
  runTask(popup->toggleTrans());
  runTask(popup->toggleTrans());
  ASSERT_EQ(methods(), (QStringList{"winSetTrans", "mainUpdateExtra", "winSetTrans", "mainUpdateExtra"}));
  EXPECT_EQ(calls[0].arguments.toList().value(0), 255);
  EXPECT_EQ(calls[2].arguments.toList().value(0), 50);

  // The edit button turns the move bar off and back on.
  auto *edit = popup->findChild<QToolButton *>("btnPopupEdit");
  ASSERT_TRUE(edit);
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_FALSE(popup->movebarOn());
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_TRUE(popup->movebarOn());

  // The colour menu's entry opens the dialog; a picked colour becomes the note's.
  QMenu *menu = popup->titleToolbar()->showColorMenu();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->data(), "color");
  // Its icon is drawn beside the bare label, not a sign of the text font before it.
  EXPECT_EQ(menu->actions()[0]->text(), "Select popup color");
  EXPECT_FALSE(menu->actions()[0]->icon().isNull());
  menu->actions()[0]->trigger();
  ASSERT_TRUE(waitFor([&] { return popup->findChild<PopupColorDlg *>() || cuTopDialog(popup); }));
  auto *dialog = cuTopDialog(popup)->findChild<PopupColorDlg *>();
  ASSERT_TRUE(dialog);
  QTest::mouseClick(dialog->findChild<QToolButton *>("popupColorSwatch"), Qt::LeftButton);
  ASSERT_TRUE(
      waitFor([&] { return cuTopDialog(popup) && !cuTopDialog(popup)->findChild<PopupColorDlg *>(); }));
  calls.clear();
  cuTopDialog(popup)->closeWith(QColor(0x33, 0x66, 0x99));
  ASSERT_TRUE(
      waitFor([&] { return cuTopDialog(popup) && cuTopDialog(popup)->findChild<PopupColorDlg *>(); }));
  cuTopDialog(popup)->findChild<CuTextButton *>("btnClose")->press();
  ASSERT_TRUE(waitFor([&] { return methods().contains("mainUpdateExtra"); }));
  EXPECT_EQ(popup->extra()["noteColor"], "#ff336699");
  EXPECT_EQ(popup->canvasColor(), QColor(0x33, 0x66, 0x99));
  EXPECT_EQ(popup->palette().color(QPalette::Window), QColor(0x33, 0x66, 0x99));
}

// The colour dialog edits the record it is handed: nothing touched changes nothing, checking
// and clearing "No set color" marks a change, a picked colour clears the check.
TEST(PopupColorDlg, EditsTheRecordItIsHanded) {
  PopupColorCfg untouched{.noColor = false, .color = Qt::red};
  { PopupColorDlg dialog(untouched); }
  EXPECT_FALSE(untouched.isChanged);

  PopupColorCfg twice{.noColor = false, .color = Qt::red};
  {
    PopupColorDlg dialog(twice);
    auto *tile = dialog.findChild<ConCheckTile *>("popupNoColor");
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->value());
    dialog.toggleNoColor();
    EXPECT_TRUE(tile->value());
    dialog.toggleNoColor();
  }
  EXPECT_FALSE(twice.noColor);
  EXPECT_EQ(twice.color, QColor(Qt::red));
  EXPECT_TRUE(twice.isChanged);

  QWidget context;
  context.resize(400, 800);
  context.show();
  PopupColorCfg picked{.noColor = true};
  auto *dialog = new PopupColorDlg(picked, &context);
  appSpawn(dialog->pickColor());
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(&context) != nullptr; }));
  cuTopDialog(&context)->closeWith(QColor(Qt::green));
  ASSERT_TRUE(waitFor([&] { return picked.isChanged; }));
  EXPECT_FALSE(picked.noColor);
  EXPECT_EQ(picked.color, QColor(Qt::green));
  EXPECT_FALSE(dialog->findChild<ConCheckTile *>("popupNoColor")->value());
}

TEST_F(NotePopupTest, AChangedNoteReachesOnlyTheFirstWindowThatShowsIt) {
  const auto item = [](qint64 id) {
    RecordNote rec;
    rec.id = id;
    rec.setType("kn");
    rec.cts = rec.mts = QDateTime::currentDateTime();
    rec.attr = QStringLiteral(R"({"name":"n"})");
    rec.content = QStringLiteral("{}");
    return std::make_shared<NoteItem>(rec);
  };
  const std::shared_ptr<NoteItem> a = item(10001), b = item(10002);
  runTask(client.popupNew("popup-1", PopupNote{.id = b->strId()}));
  runTask(client.popupNew("popup-2", PopupNote{.id = a->strId()}));
  calls.clear();
  runTask(ProviderNoteChanged::notiToPopup(client, {a, b}));
  ASSERT_EQ(methods(), QStringList{"popupUpdate"});
  EXPECT_EQ(calls[0].arguments.toList().value(0), "popup-1");
  EXPECT_TRUE(calls[0].arguments.toList().value(1).toString().contains("10002"));
}

}  // namespace
