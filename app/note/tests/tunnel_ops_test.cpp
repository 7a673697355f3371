// The editor bridge's panels, files, image menu and navigation, and files dropped on a note.
#include <QBuffer>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <deque>

#include "app/guarded.h"
#include "app/note/vxedit_tunnel.h"
#include "cobase/file_view.h"
#include "cobase/tests/http_test_server.h"
#include "coui/cu_dialog.h"
#include "coui/image_view.h"
#include "note_core_fixture.h"
#include "vxstore/setting.h"

namespace {

// A main window with its note tab, answering the image menu from a queue.
class TabHost : public NoteHost {
 public:
  QString win = QStringLiteral("main");
  QString screen = QStringLiteral("main");
  bool tabBuilt = true;
  NotePanels state;
  int rebuilds = 0;
  int focuses = 0;
  QString downloads;
  std::deque<QString> menuAnswers;
  std::function<void()> duringMenu;  // runs while the menu is open, once

  QString winName() const override { return win; }
  QString currentScreen() const override { return screen; }
  NotePanels *panels() override { return tabBuilt ? &state : nullptr; }
  void noteTabRebuild() override { ++rebuilds; }
  void noteFocus() override { ++focuses; }
  QString downloadsFolder() const override { return downloads; }
  QCoro::Task<std::optional<QString>> popupMenu(QList<NoteMenuEntry> entries, QPointF) override {
    QStringList texts;
    for (const NoteMenuEntry &e : entries) texts << e.value + "=" + e.text;
    told.push_back(texts.join(','));
    if (duringMenu) std::exchange(duringMenu, nullptr)();
    std::optional<QString> a;
    if (!menuAnswers.empty()) {
      a = menuAnswers.front();
      menuAnswers.pop_front();
    }
    co_return a;
  }
};

QByteArray pngBytes(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class TunnelOpsTest : public NoteCoreTest {
 protected:
  void SetUp() override {
    NoteCoreTest::SetUp();
    auto owned = std::make_unique<TabHost>();
    tabHost = owned.get();
    tabHost->downloads = tmp.filePath("downloads");
    QDir().mkpath(tabHost->downloads);
    NoteHost::install(std::move(owned));
    savedDialogs = NoteDialogs::g();
    setFileShower([this](const QString &path) { shown << path; });
  }
  void TearDown() override {
    setFileShower({});
    NoteDialogs::g() = savedDialogs;
    NoteCoreTest::TearDown();
  }

  /// An attachment of a stored note whose local copy holds `bytes`.
  NoteItem::Ptr attachment(const QString &name, const QByteArray &bytes) {
    const QString path = tmp.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    NoteItem::Ptr holder = storedNote("holder", {"x"});
    return txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      QString fileName = name;
      Json content = Json::object();
      NoteItem::Ptr file = co_await holder->noteAdd(t, NoteType::fl, std::nullopt, fileName, content);
      file->extraSetStr(ExtraType::localPath, path);
      co_await file->doAdd(t);
      co_return file;
    });
  }
  QByteArray bytesOf(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
  }
  /// Records what the file insert dialog is handed.
  void recordPastes() {
    NoteDialogs::g().imagePaste = [this](VxeController &c, QByteArray data, QString name,
                                         QString path) -> QCoro::Task<> {
      pastes << QStringLiteral("%1|%2|%3|%4")
                    .arg(dynamic_cast<NoteController *>(&c) ? "note" : "other")
                    .arg(QString::fromLatin1(data), name, path);
      co_return;
    };
  }

  TabHost *tabHost = nullptr;
  NoteDialogs savedDialogs;
  QStringList shown, pastes;
  VxeditTunnel tunnel;
};

TEST_F(TunnelOpsTest, PanelSwitchesOfTheNoteTab) {
  NotePanels &p = tabHost->state;
  p.toolbar = true;
  tunnel.showSettingPanel(true);  // the setting panel hides the toolbar panel
  EXPECT_TRUE(p.setting);
  EXPECT_FALSE(p.toolbar);
  EXPECT_TRUE(tunnel.settingPanelShown());
  EXPECT_EQ(tabHost->rebuilds, 1);
  tunnel.showSettingPanel(true);  // already so: nothing
  EXPECT_EQ(tabHost->rebuilds, 1);

  tunnel.showToolbarPanel(true);
  EXPECT_TRUE(p.toolbar);
  EXPECT_FALSE(p.setting);
  EXPECT_EQ(tabHost->rebuilds, 2);

  // The widget panel leaves the toolbar panel shown, and builds the tab again after a frame.
  NoteData &data = open(storedNote("Panels", {"a"}));
  VxeLine &line = *data.noteDoc->rootSubDoc()->lineByUid(2);
  tunnel.showWidgetPanel(true, &line);
  EXPECT_TRUE(p.toolbar);
  EXPECT_TRUE(p.widget);
  EXPECT_EQ(p.widgetLine, &line);
  EXPECT_TRUE(setting->objectPanelShown);
  EXPECT_TRUE(tunnel.isDesignMode());
  EXPECT_EQ(tabHost->rebuilds, 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(tabHost->rebuilds, 4);
  tunnel.showWidgetPanel(false, nullptr);
  EXPECT_FALSE(p.widget);
  EXPECT_FALSE(setting->objectPanelShown);
  EXPECT_EQ(tabHost->focuses, 1);

  // No note tab, or a note window: the switches stay.
  tabHost->tabBuilt = false;
  tunnel.showSettingPanel(false);
  tabHost->tabBuilt = true;
  tabHost->win = "popup1";
  tunnel.showSettingPanel(false);
  tunnel.showWidgetPanel(true, &line);
  EXPECT_TRUE(p.toolbar);
  EXPECT_FALSE(p.widget);
  EXPECT_FALSE(tunnel.settingPanelShown());
  EXPECT_EQ(tabHost->rebuilds, 5);
}

TEST_F(TunnelOpsTest, AttachedImagesAreMadeLocalAndDecoded) {
  NoteItem::Ptr png = attachment("pic.png", pngBytes(3, 2));
  IntSize size = runTask(tunnel.imageSizeFileId(png->strId()));
  EXPECT_EQ(size.width, 3);
  EXPECT_EQ(size.height, 2);
  EXPECT_EQ(runTask(tunnel.loadImage(png->strId())).size(), QSize(3, 2));
  EXPECT_EQ(runTask(tunnel.loadInlineImage(png->strId())).size(), QSize(3, 2));

  NoteItem::Ptr text = attachment("notes.txt", "not an image");
  EXPECT_TRUE(
      QString::fromStdString(errorOf(tunnel.loadImage(text->strId()))).startsWith("Cannot decode the image"));
  EXPECT_EQ(errorOf(tunnel.imageSizeFileId("0.424242")), "Deleted file");

  // A server file whose local copy has the key's size is read without a request.
  const QByteArray bytes = pngBytes(5, 4);
  FileKey key = FileKey::fromJson(Json{{"method", "https"},
                                       {"grpT", "u"},
                                       {"groupUid", 0},
                                       {"dataId", 9},
                                       {"size", bytes.size()},
                                       {"name", "k.png"}});
  QFile local(setting->attachPath("u.0.9.ddt"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write(bytes);
  local.close();
  EXPECT_EQ(runTask(tunnel.loadImageFromKey(key)).size(), QSize(5, 4));
  EXPECT_TRUE(env.sent.empty());
}

TEST_F(TunnelOpsTest, DownloadsAreCopiedIntoTheDownloadsFolderAndShown) {
  NoteItem::Ptr png = attachment("pic.png", pngBytes(3, 2));
  runTask(tunnel.downloadFileAndView(false, png->strId()));
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(tabHost->downloads + "/pic")) << shown[0].toStdString();
  EXPECT_EQ(bytesOf(shown[0]), pngBytes(3, 2));

  // A file key names its own file.
  const QByteArray bytes = pngBytes(5, 4);
  Json key{{"method", "https"}, {"grpT", "u"},          {"groupUid", 0},
           {"dataId", 9},       {"size", bytes.size()}, {"name", "server.png"}};
  QFile local(setting->attachPath("u.0.9.ddt"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write(bytes);
  local.close();
  runTask(tunnel.downloadFileAndView(true, QString::fromStdString(key.dump())));
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1].startsWith(tabHost->downloads + "/server")) << shown[1].toStdString();

  // A key from a note may not name a path outside the folder.
  key["name"] = "../escape.png";
  EXPECT_FALSE(errorOf(tunnel.downloadFileAndView(true, QString::fromStdString(key.dump()))).empty());
  EXPECT_EQ(shown.size(), 2);
  EXPECT_EQ(errorOf(tunnel.downloadFileAndView(false, "0.424242")), "Deleted file");
}

TEST_F(TunnelOpsTest, ShownImageOffersItsDownloadAndCloses) {
  NoteItem::Ptr png = attachment("pic.png", pngBytes(3, 2));
  QWidget window;
  window.resize(900, 700);
  window.show();
  bool closed = false;
  auto show = [&]() -> QCoro::Task<> {
    QImage image = QImage::fromData(pngBytes(3, 2));
    QString id = png->strId(), title = QStringLiteral("pic.png");
    co_await tunnel.displayImage(&window, false, id, image, title);
    closed = true;
  };
  appSpawn(show());
  QCoreApplication::processEvents();
  CuDialog *dialog = cuTopDialog(&window);
  ASSERT_TRUE(dialog);
  auto *view = dialog->findChild<ImageView *>("imageView");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->image().size(), QSize(3, 2));
  auto *download = dialog->findChild<CuTextButton *>("btnDownload");
  auto *close = dialog->findChild<CuTextButton *>("btnClose");
  ASSERT_TRUE(download && close);
  VxeTunnel::install(std::make_unique<VxeditTunnel>());  // the button asks the installed one
  download->press();
  QCoreApplication::processEvents();
  VxeTunnel::install(nullptr);
  EXPECT_EQ(shown.size(), 1);  // downloaded, and the dialog stays
  EXPECT_FALSE(closed);
  EXPECT_EQ(cuTopDialog(&window), dialog);
  close->press();
  QCoreApplication::processEvents();
  EXPECT_TRUE(closed);
  EXPECT_EQ(cuTopDialog(&window), nullptr);
}

TEST_F(TunnelOpsTest, PublishedFilesComeFromTheServer) {
  const QByteArray png = pngBytes(4, 4);
  TestHttpServer server(
      [&](const TestHttpRequest &) { return TestHttpServer::answer(200, png, "image/png"); });
  env.replies.push_back(Json{{"name", "photo.png"}, {"url", server.url("/img/1").toStdString()}});
  TunnelFileInfo info = runTask(tunnel.pubLoadFile("pk", "0.5"));
  EXPECT_EQ(env.sent.back()["type"], "pubImg");
  EXPECT_EQ(env.sent.back()["pubKey"], "pk");
  EXPECT_EQ(env.sent.back()["strId"], "0.5");
  EXPECT_EQ(info.name(), "photo.png");
  EXPECT_TRUE(info.isImg());
  EXPECT_EQ(info.img().size(), QSize(4, 4));

  env.replies.push_back(Json{{"name", "doc.txt"}, {"url", server.url("/img/2").toStdString()}});
  info = runTask(tunnel.pubLoadFile("pk", "0.6"));
  EXPECT_FALSE(info.isImg());
  EXPECT_THROW(info.img(), std::exception);
  EXPECT_EQ(server.requests.size(), 1);  // only the image was fetched
}

TEST_F(TunnelOpsTest, ImageMenuDeletesOrMakesNothingOutsideABlock) {
  NoteItem::Ptr file = attachment("pic.png", pngBytes(3, 2));
  Json image{{"ty", "im"}, {"itype", "attach"}, {"id", file->strId().toStdString()}, {"ow", 3}, {"oh", 2}};
  Json root{{"u", 1},
            {"a", {{"p", 1}}},
            {"c", {"imgs"}},
            {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({"ab", image, "cd"})}}}}};
  NoteItem::Ptr item = stored("imgs", Json{{"root", root}}, Json{{"ver", 5}});
  NoteData &data = open(item);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  ASSERT_TRUE(line);
  ASSERT_EQ(line->length(), 5) << line->jsonGet().dump();

  tabHost->menuAnswers = {"name"};
  runTask(tunnel.imgPopupMenu(nullptr, line, image, 2, QPointF(10, 20)));
  EXPECT_EQ(tabHost->told.back(), "name=pic.png,del=Delete");  // no "Make floating" in a plain line
  EXPECT_EQ(line->length(), 5);

  tabHost->menuAnswers = {"del"};
  runTask(tunnel.imgPopupMenu(nullptr, line, image, 2, QPointF(10, 20)));
  EXPECT_EQ(line->text(), "abcd");
  EXPECT_TRUE(data.noteDoc->rootSubDoc()->changeTime);

  // A deleted file reads as such; a dismissed menu changes nothing.
  image["id"] = "0.424242";
  runTask(tunnel.imgPopupMenu(nullptr, line, image, 1, QPointF()));
  EXPECT_EQ(tabHost->told.back(), "name=< Deleted image >,del=Delete");
  EXPECT_EQ(line->text(), "abcd");
  // The note reloads while the menu is open: the choice goes to the line as it is now.
  NoteItem::Ptr held = item;
  tabHost->duringMenu = [&] { data.noteDoc->initMyNoteDoc(*held, std::nullopt); };
  tabHost->menuAnswers = {"del"};
  image["id"] = file->strId().toStdString();
  runTask(tunnel.imgPopupMenu(nullptr, line, image, 2, QPointF()));
  line = data.noteDoc->rootSubDoc()->lineByUid(2);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text(), "abcd");
  EXPECT_EQ(line->length(), 4);

  // A stale index (the image is gone) is swallowed.
  tunnel.imgMenuChosen("del", 0, line, image, 99);
  EXPECT_EQ(line->text(), "abcd");
}

TEST_F(TunnelOpsTest, MakeFloatingShowsThePictureOverTheBlockAtItsShownSize) {
  NoteItem::Ptr file = attachment("pic.png", pngBytes(3, 2));
  const std::string id = file->strId().toStdString();
  Json image{{"ty", "im"}, {"itype", "attach"}, {"id", id}, {"ow", 200}, {"oh", 100}, {"scale", 0.5}};
  Json inBlock{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({"ab", image})}};
  Json block{{"u", 3},
             {"a", {{"p", 1}, {"blk", "grid2"}, {"gridTy", "c"}, {"doc", "num"}}},
             {"c", Json::array({""})},
             {"l", Json::array({inBlock})}};
  Json root{{"u", 1}, {"a", {{"p", 1}}}, {"c", {"imgs"}}, {"l", Json::array({block})}};
  NoteItem::Ptr item = stored("imgs", Json{{"root", root}}, Json{{"ver", 5}});
  NoteData &data = open(item);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  ASSERT_TRUE(line);
  VxeLine *blockLine = line->parent();
  ASSERT_EQ(blockLine->uid, 3);
  tabHost->menuAnswers = {"floating"};
  runTask(tunnel.imgPopupMenu(nullptr, line, image, 2, QPointF()));
  EXPECT_EQ(tabHost->told.back(), "name=pic.png,del=Delete,floating=Make floating");
  const auto &widgets = blockLine->side().widgets;
  ASSERT_TRUE(widgets && widgets->size() == 1);
  const VxeLine *w = widgets->front();
  EXPECT_EQ(w->attrGetStr(LineAttr::widgetType), "img");
  EXPECT_EQ(w->attrGetStr(LineAttr::imgId).toStdString(), id);
  EXPECT_EQ(w->attrGetInt(LineAttr::origW), 200);
  EXPECT_EQ(w->attrGetInt(LineAttr::origH), 100);
  EXPECT_EQ(w->attrGetInt(LineAttr::cellW), 100);  // as large as the line shows it
  EXPECT_EQ(w->attrGetInt(LineAttr::cellH), 50);
  EXPECT_EQ(w->attrGetStr(LineAttr::fit), "contain");
  EXPECT_EQ(line->length(), 3) << "the picture stays in the text";
  EXPECT_TRUE(data.noteDoc->rootSubDoc()->changeTime);
  data.noteDoc->actUndoCont(std::nullopt);  // one step
  EXPECT_TRUE(!blockLine->side().widgets || blockLine->side().widgets->empty());
}

TEST_F(TunnelOpsTest, OpeningNotesAndPublications) {
  NoteItem::Ptr item = storedNote("Target", {"a"});
  runTask(tunnel.openNote(item->gsId(), 7, QString("group"), QString("find me")));
  EXPECT_EQ(tabHost->told.back(), "openNote|" + item->strId() + "|7|find me");
  runTask(tunnel.openNote("u.dailyMemo"));
  EXPECT_EQ(tabHost->told.back(), "openNote|dailyMemo|-|-");
  const size_t before = tabHost->told.size();
  // Not loaded (an id above the store's own, never the target's): nothing opens.
  EXPECT_FALSE(errorOf(tunnel.openNote("u.0.424242")).empty());
  EXPECT_EQ(tabHost->told.size(), before);

  runTask(tunnel.openPublish("k1"));
  EXPECT_EQ(tabHost->told.back(), "routePush|note?pubKey=k1");
  runTask(tunnel.openPublish("k&x=1"));  // one query value, whatever the page gave
  EXPECT_EQ(tabHost->told.back(), "routePush|note?pubKey=k%26x%3D1");
}

TEST_F(TunnelOpsTest, PastedAndDroppedFilesGoToTheInsertDialog) {
  recordPastes();
  NoteData &data = open(storedNote("Drop", {"a"}));
  runTask(tunnel.fileInsertData(data.controller(), "PNGDATA"));
  EXPECT_EQ(pastes, QStringList{"note|PNGDATA|clipboardImage.png|"});
  VxeDocUi plain;
  plain.initRoot(Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {"x"}}});
  VxeController other(&plain, InterfaceMode::mouse);
  EXPECT_FALSE(errorOf(tunnel.fileInsertData(&other, "x")).empty());

  // Dropped files, in order, on the screen "main" only.
  NoteEditState &edit = view(data);
  pastes.clear();
  QMimeData mime;
  mime.setUrls(
      {QUrl::fromLocalFile("/tmp/a.png"), QUrl("https://example.org/x"), QUrl::fromLocalFile("/tmp/b.txt")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(pastes, (QStringList{"note|||/tmp/a.png", "note|||/tmp/b.txt"}));
  EXPECT_TRUE(edit.editor());

  tabHost->screen = "knowPopup";
  EXPECT_FALSE(NoteEditState::dropEnabled());
  pastes.clear();
  QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_TRUE(pastes.isEmpty());
}

}  // namespace
