// The insert-file dialog, reached from a pasted picture through the editor bridge and from
// files dropped onto a note.
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "app/guarded.h"
#include "app/insertdlg/image_paste_dlg.h"
#include "app/note/vxedit_tunnel.h"
#include "insert_dlg_fixture.h"
#include "render/render_host.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/line.h"
#include "vxedit/editor/editor.h"
#include "vxedit/views/editable_text.h"

namespace {

using ImagePasteDlgTest = InsertDlgTest;

QByteArray jpegBytes(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPG");
  return bytes;
}

bool writeText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("some text") > 0;
}

// Drops the file `path` on the note; `done` turns true once the drop's dialog has ended.
void dropFile(NoteEditState &edit, const QString &path, bool &done) {
  appSpawn([](NoteEditState &e, QString p, bool &out) -> QCoro::Task<> {
    const QStringList paths{p};
    co_await e.filesDrop(paths);
    out = true;
  }(edit, path, done));
}

TEST_F(ImagePasteDlgTest, APastedPictureBecomesAPngAttachmentShownInTheLine) {
  NoteItem::Ptr note = storedNote("p", {"ab"});
  NoteData &data = open(note);
  view(data);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  data.controller()->updateSelection(TextSelection::collapsed(line->docOffset() + 1));
  VxeditTunnel tunnel;
  bool done = false;
  appSpawn([](VxeditTunnel &t, VxeController *c, QByteArray b, bool &out) -> QCoro::Task<> {
    co_await t.fileInsertData(c, b);
    out = true;
  }(tunnel, data.controller(), jpegBytes(40, 30), done));
  ImagePaste *dlg = form<ImagePaste>();
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(dlg->asWidget);  // a plain line: no floating picture
  runTask(dlg->doInsertLine());
  ASSERT_TRUE(waitFor([&] { return done; }));

  const Content &c = line->content();
  std::optional<Json> item;
  for (const CNode &n : c)
    if (!n.isText() && n.map().value("itype", "") == "attach") item = n.map();
  ASSERT_TRUE(item);
  EXPECT_EQ((*item)["ow"], 40);
  EXPECT_EQ((*item)["oh"], 30);
  ASSERT_TRUE(note->children);
  ASSERT_EQ(note->children->size(), 1u);
  NoteItem *attached = note->childAt(0);
  EXPECT_EQ(attached->rec.ktype, NoteType::fl);
  EXPECT_EQ(attached->getName(), "clipboardImage.png");
  EXPECT_EQ((*item)["id"], attached->strId().toStdString());
}

TEST_F(ImagePasteDlgTest, ADroppedFileKeptAsAChildLeavesTheDocumentAlone) {
  NoteItem::Ptr note = storedNote("p", {"ab"});
  NoteData &data = open(note);
  NoteEditState &edit = view(data);
  const QString path = QDir(tmp.path()).filePath("notes.txt");
  ASSERT_TRUE(writeText(path));
  const QString before = bodyText(data);
  bool done = false;
  dropFile(edit, path, done);
  ImagePaste *dlg = form<ImagePaste>();
  ASSERT_TRUE(dlg);
  runTask(dlg->doInsertChild());
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(bodyText(data), before);
  ASSERT_TRUE(note->children);
  EXPECT_EQ(note->childAt(0)->getName(), "notes.txt");
}

// Files dropped together each get their own dialog, in the order they were dropped, and land in
// the line in that order after the caret.
TEST_F(ImagePasteDlgTest, FilesDroppedTogetherLandInTheLineInTheirOrder) {
  NoteItem::Ptr note = storedNote("p", {"ab"});
  NoteData &data = open(note);
  NoteEditState &edit = view(data);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  data.controller()->updateSelection(TextSelection::collapsed(line->docOffset() + 1));
  const QStringList paths{QDir(tmp.path()).filePath("first.txt"), QDir(tmp.path()).filePath("second.txt")};
  for (const QString &path : paths) ASSERT_TRUE(writeText(path));
  // The attachments' names, as they stand in the line.
  auto attached = [&] {
    std::vector<std::string> names;
    for (const CNode &n : line->content())
      if (!n.isText() && n.map().value("itype", "") == "attach")
        for (int i = 0; note->children && i < int(note->children->size()); ++i)
          if (note->childAt(i)->strId().toStdString() == n.map().value("id", ""))
            names.push_back(note->childAt(i)->getName().toStdString());
    return names;
  };
  bool done = false;
  appSpawn([](NoteEditState &e, QStringList p, bool &out) -> QCoro::Task<> {
    co_await e.filesDrop(p);
    out = true;
  }(edit, paths, done));
  for (size_t i = 1; i <= 2; ++i) {
    ImagePaste *dlg = form<ImagePaste>();
    ASSERT_TRUE(dlg) << "dialog " << i;
    runTask(dlg->doInsertLine());
    ASSERT_TRUE(waitFor([&] { return attached().size() == i; })) << i;
  }
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(attached(), (std::vector<std::string>{"first.txt", "second.txt"}));
  EXPECT_EQ(line->text().left(1), "a");
}

// A failed upload leaves the dialog open and ready: the next press tries again.
TEST_F(ImagePasteDlgTest, AFailedUploadCanBeTriedAgain) {
  NoteItem::Ptr note = storedNote("p", {"ab"});
  NoteData &data = open(note);
  NoteEditState &edit = view(data);
  const QString path = QDir(tmp.path()).filePath("gone.txt");
  ASSERT_TRUE(writeText(path));
  bool done = false;
  dropFile(edit, path, done);
  ImagePaste *dlg = form<ImagePaste>();
  ASSERT_TRUE(dlg);
  QFile::remove(path);
  EXPECT_ANY_THROW(runTask(dlg->doInsertChild()));
  ASSERT_FALSE(done);
  ASSERT_TRUE(writeText(path));
  runTask(dlg->doInsertChild());
  ASSERT_TRUE(waitFor([&] { return done; }));
  ASSERT_TRUE(note->children);
  EXPECT_EQ(note->childAt(0)->getName(), "gone.txt");
}

// In a paper block the picture can float over the block: an "img" object sized to 30 percent.
TEST_F(ImagePasteDlgTest, InAPaperBlockThePictureCanFloatOverTheBlock) {
  VxeTunnel::install(std::make_unique<VxeditTunnel>());
  Json paper = Json::parse(
      R"({"u":2,"a":{"blk":"paper","cellW":300,"cellH":300,"p":1},"c":[""],"l":[)"
      R"({"u":3,"a":{"paperTy":"c","doc":"num","p":1},"c":["c"],"l":[{"u":4,"a":{"p":1},"c":["x"]}]}]})");
  Json data = {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"w"}}, {"l", {paper}}}}};
  NoteData &note = open(stored("w", data, Json{{"ver", 5}}));
  view(note);
  VxeLine *block = note.noteDoc->rootSubDoc()->lineByUid(2);
  VxeLine *inside = note.noteDoc->rootSubDoc()->lineByUid(4);
  ASSERT_TRUE(block && inside);
  note.controller()->updateSelection(TextSelection::collapsed(inside->docOffset() + 1));
  const QString before = inside->text();
  appSpawn([](VxeController *c, QByteArray b) -> QCoro::Task<> {
    VxeditTunnel t;
    co_await t.fileInsertData(c, b);
  }(note.controller(), jpegBytes(200, 100)));
  ImagePaste *dlg = form<ImagePaste>();
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(dlg->asWidget);
  runTask(dlg->doInsertWidget());
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  ASSERT_TRUE(block->side().widgets);
  ASSERT_EQ(block->side().widgets->size(), 1u);
  const Json attrs = block->side().widgets->front()->attr();
  EXPECT_EQ(attrs["widgetType"], "img");
  EXPECT_EQ(attrs["origW"], 200);
  EXPECT_EQ(attrs["cellW"], 60);
  EXPECT_EQ(attrs["cellH"], 30);
  EXPECT_EQ(inside->text(), before);  // the line itself is left alone
  VxeTunnel::install(nullptr);
}

}  // namespace

namespace {

// A picture pasted and inserted as a line object while the upload's synchronisation reads the
// note anew (a change from elsewhere, or the note's own upload taken for one): the picture lands
// in the reloaded line, and the editor shown afterwards takes the mouse as before.
TEST_F(ImagePasteDlgTest, APictureInsertedAsALineObjectSurvivesTheNoteReadAnewDuringItsUpload) {
  VxeTunnel::install(std::make_unique<VxeditTunnel>());  // the developer's editor, pen layer too
  NoteItem::Ptr note = storedNote("p", {"ab"});
  NoteData &data = open(note);
  NoteEditState &edit = view(data);
  data.controller()->updateSelection(TextSelection::collapsed(lineOf(data, 2)->docOffset() + 1));
  env.onSync = [&] { reload(data, edit, {"ab"}); };
  bool done = false;
  appSpawn([](VxeController *c, QByteArray b, bool &out) -> QCoro::Task<> {
    VxeditTunnel t;
    co_await t.fileInsertData(c, b);
    out = true;
  }(data.controller(), jpegBytes(40, 30), done));
  ImagePaste *dlg = form<ImagePaste>();
  ASSERT_TRUE(dlg);
  QTest::mouseClick(dlg->asLine, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_FALSE(cuTopDialog(&window));

  std::optional<Json> item;
  for (const CNode &n : lineOf(data, 2)->content())
    if (!n.isText() && n.map().value("itype", "") == "attach") item = n.map();
  ASSERT_TRUE(item);
  ASSERT_TRUE(note->children);
  EXPECT_EQ((*item)["id"], note->childAt(0)->strId().toStdString());

  // The pointer over the editor, through the path a real mouse takes.
  ASSERT_TRUE(edit.editor());
  RenderHost *host = edit.editor()->textView()->host();
  const QPoint inside = host->rect().center();
  QTest::mouseMove(host, inside);
  QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, inside);
  QTest::mouseMove(host, inside + QPoint(5, 5));
  EXPECT_TRUE(edit.editor());
  VxeTunnel::install(nullptr);
}

}  // namespace
