// Files in a post being edited, inserted through the insert-file dialog or dropped onto the
// editor: uploaded to the post's board, shown as a file-key item in the line, and fetched again
// by whoever reads the post.
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "app/club/club_room_w.h"
#include "app/club/tests/club_fixture.h"
#include "app/guarded.h"
#include "app/insertdlg/image_paste_dlg.h"
#include "app/insertdlg/insert_dialogs.h"
#include "app/note/note_controller.h"
#include "app/note/note_host.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/line.h"
#include "vxedit/editor/editor.h"
#include "vxedit/lines/doc_ui.h"

namespace {

// The dialogs' context is a shown window of the test's own.
class WindowHost : public NoteHost {
 public:
  explicit WindowHost(QWidget *window) : window_(window) {}
  QWidget *context() const override { return window_; }

 private:
  QWidget *window_;
};

class PostFilesTest : public ClubTest {
 protected:
  void SetUp() override {
    ClubTest::SetUp();
    if (HasFatalFailure()) return;
    window.resize(800, 600);
    window.show();
    NoteHost::install(std::make_unique<WindowHost>(&window));
    insertDialogsInstall();
    club = myClub();
    board = boardOf(club, "Board");  // the peer, no member, reads as a guest
  }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(&window)) d->closeWith();
    QCoreApplication::processEvents();
    NoteDialogs::g() = NoteDialogs{};
    NoteHost::install(nullptr);
    ClubTest::TearDown();
  }
  QString writeFile(const QString &name, const QByteArray &bytes) {
    const QString path = QDir(tmp.path()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QString writePicture(const QString &name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString path = QDir(tmp.path()).filePath(name);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
  }
  /// The form of the insert-file dialog once it is shown; null after 5 seconds.
  ImagePaste *form() {
    ImagePaste *found = nullptr;
    waitFor([&] {
      CuDialog *d = cuTopDialog(&window);
      found = d ? d->findChild<ImagePaste *>() : nullptr;
      return found != nullptr;
    });
    return found;
  }
  /// The caret at the end of the first line of the post being edited.
  static VxeLine *caretInFirstLine(ClubRoomState &s) {
    VxeLine *line = s.doc->root()->first();
    s.controller->updateSelection(TextSelection::collapsed(line->docOffset() + int(line->text().size())));
    return line;
  }
  static std::vector<Json> fileKeyItems(const VxeLine *line) {
    std::vector<Json> items;
    for (const CNode &n : line->content())
      if (!n.isText() && n.map().value("itype", "") == "fileKey") items.push_back(n.map());
    return items;
  }
  /// Saves the open post and gives the first line of its stored document, as the peer reads it.
  Json savedAndReadByPeer(ClubRoomState &s) {
    s.titleText = "With files";
    runTask(s.savePost());
    const qint64 nid = s.pagePosts->front()->nid;
    const ResBoardPostGet read = peer->send(CmdBoardPostGet{.boardUid = board, .nid = nid});
    return read.data["root"]["l"][0];
  }
  /// The bytes the peer downloads for the file-key item `item` of a post it read.
  QByteArray peerDownload(const Json &item) {
    CmdFileDownload dl;
    dl.groupUid = 0;
    dl.fType = FileGroupType::board;
    dl.key = Json::parse(item["key"].get<std::string>());
    const ResFileDownload d = peer->send(dl);
    return runTask(httpDownloadBuf(d.url));
  }

  QWidget window;
  qint64 club = 0, board = 0;
};

TEST_F(PostFilesTest, AnInsertedFileGoesToTheBoardAndItsReaderDownloadsIt) {
  auto area = areaOn(club, board);
  runTask(area->newPost());
  ASSERT_TRUE(area->editing && area->controller);
  VxeLine *line = caretInFirstLine(*area);
  const QString path = writePicture("shot.png", 40, 30);

  bool done = false;
  appSpawn([](ClubRoomState &s, QWidget *ctx, QString p, bool &out) -> QCoro::Task<> {
    QByteArray none;
    co_await doImagePaste(ctx, *s.controller, none, p);
    out = true;
  }(*area, &window, path, done));
  ImagePaste *dlg = form();
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->asLine);
  EXPECT_FALSE(dlg->asChild) << "a post takes its files in a line only";
  EXPECT_FALSE(dlg->asWidget);
  runTask(dlg->doInsertLine());
  ASSERT_TRUE(waitFor([&] { return done; }));

  const std::vector<Json> items = fileKeyItems(line);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["ow"], 40);
  EXPECT_EQ(items[0]["oh"], 30);
  const FileKey key = FileKey::fromJson(Json::parse(items[0]["key"].get<std::string>()));
  EXPECT_EQ(key.grpT, FileGroupType::board);
  EXPECT_EQ(key.groupUid, board);
  EXPECT_EQ(key.name, "shot.png");

  const Json stored = savedAndReadByPeer(*area);
  std::optional<Json> storedItem;
  for (const Json &c : stored["c"])
    if (c.is_object() && c.value("itype", "") == "fileKey") storedItem = c;
  ASSERT_TRUE(storedItem) << stored.dump();
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(peerDownload(*storedItem), original.readAll());
}

TEST_F(PostFilesTest, FilesDroppedOnTheEditorAreInsertedOneAfterTheOther) {
  ClubRoomW view(nullptr, &dialogs);
  view.resize(1000, 800);
  ASSERT_TRUE(waitFor([&] { return view.state().myClubs.has_value(); }));
  runTask(view.state().clubSelect(club));
  runTask(view.state().boardSelect(view.state().selectedClub->boards[0]));
  runTask(view.state().newPost());
  ClubRoomState &s = view.state();
  ASSERT_TRUE(view.editor());
  VxeLine *line = caretInFirstLine(s);
  const QByteArray text("plain text, no picture");
  const QStringList paths{writeFile("first.txt", text), writePicture("second.png", 8, 6)};

  QMimeData words;
  words.setText(QStringLiteral("no files"));
  QDragEnterEvent notFiles(QPoint(50, 50), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.editor(), &notFiles);
  EXPECT_FALSE(notFiles.isAccepted()) << "only local files are taken";

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.editor(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.editor(), &drop);
  EXPECT_TRUE(drop.isAccepted());

  // One dialog after the other, each inserting at the caret and moving it past the new item: the
  // files stand in the line in the order they were dropped.
  for (size_t done = 1; done <= 2; ++done) {
    ImagePaste *dlg = form();
    ASSERT_TRUE(dlg) << done;
    runTask(dlg->doInsertLine());
    ASSERT_TRUE(waitFor([&] { return fileKeyItems(line).size() == done; })) << done;
  }
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  const std::vector<Json> items = fileKeyItems(line);
  ASSERT_EQ(items.size(), 2u);
  auto nameOf = [](const Json &item) {
    return FileKey::fromJson(Json::parse(item["key"].get<std::string>())).name;
  };
  EXPECT_EQ(nameOf(items[0]), "first.txt");
  EXPECT_EQ(items[0]["ow"], 0) << "no picture: no size";
  EXPECT_EQ(nameOf(items[1]), "second.png");
  EXPECT_EQ(items[1]["ow"], 8);

  const Json stored = savedAndReadByPeer(s);
  ASSERT_TRUE(view.editor());
  EXPECT_FALSE(view.editor()->acceptDrops()) << "a post being read takes no files";
  std::vector<Json> storedItems;
  for (const Json &c : stored["c"])
    if (c.is_object() && c.value("itype", "") == "fileKey") storedItems.push_back(c);
  ASSERT_EQ(storedItems.size(), 2u);
  EXPECT_EQ(peerDownload(storedItems[0]), text);
}

TEST_F(PostFilesTest, AFileOverTenMiBIsRefusedAndTheDialogStaysOpen) {
  auto area = areaOn(club, board);
  runTask(area->newPost());
  VxeLine *line = caretInFirstLine(*area);
  const QString path = QDir(tmp.path()).filePath("big.bin");
  QFile big(path);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(10'485'761));
  big.close();

  appSpawn([](ClubRoomState &s, QWidget *ctx, QString p) -> QCoro::Task<> {
    QByteArray none;
    co_await doImagePaste(ctx, *s.controller, none, p);
  }(*area, &window, path));
  ImagePaste *dlg = form();
  ASSERT_TRUE(dlg);
  runTask(dlg->doInsertLine());
  ASSERT_FALSE(NoteHost::g().told.empty());
  EXPECT_EQ(NoteHost::g().told.back(), "File upload|You cannot upload files over 10Mb.");
  EXPECT_TRUE(fileKeyItems(line).empty());
  EXPECT_EQ(form(), dlg) << "still open, for Cancel";
}

}  // namespace
