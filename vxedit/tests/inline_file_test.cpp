// The inline file view: what each kind of file item shows once the host has answered, loading
// and failing, the fade, resizing with the corner ball, and the host actions.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "item_fixture.h"
#include "render/focus_node.h"
#include "render_fixture.h"
#include "vxedit/controller/scope.h"
#include "vxedit/items/inline_file.h"
#include "vxedit/items/item_button.h"
#include "vxedit/items/resizable.h"
#include "vxedit/lines/render_context.h"
#include "vxedit/views/paragraph_view.h"

namespace {

QImage solid(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return img;
}

std::string fileKeyText(const std::string &name) {
  return Json{{"groupUid", 0}, {"method", "s3"}, {"dataId", 9}, {"name", name}, {"size", 10}}.dump();
}

Json attach(const std::string &id, int ow = 200, int oh = 100, double scale = 0.5) {
  return {{"ty", "im"}, {"itype", "attach"}, {"id", id}, {"ow", ow}, {"oh", oh}, {"scale", scale}};
}

Json fileKey(const std::string &key, int ow = 300, int oh = 150, double scale = 0.05) {
  return {{"ty", "im"}, {"itype", "fileKey"}, {"key", key}, {"ow", ow}, {"oh", oh}, {"scale", scale}};
}

/// A host that knows a few stored files and records every request of the file views.
class FileTunnel : public RecordingTunnel {
 public:
  std::map<QString, QString> names{{"f1", "photo.png"}, {"f2", "notes.txt"}, {"f3", "README"}};
  QImage image = solid(40, 20, Qt::blue);
  int holdMs = 0;  // loadInlineImage answers this much later
  bool failImage = false;
  std::optional<TunnelFileInfo> pubInfo;  // none: an info with nothing set
  QPointF menuAt;
  Json menuItem;

  QCoro::Task<QString> fileNameGet(QString id) override {
    calls << "fileNameGet " + id;
    const auto it = names.find(id);
    if (it == names.end()) throw std::runtime_error("Deleted File");
    co_return QString(it->second);
  }
  QCoro::Task<QImage> loadInlineImage(QString id) override {
    calls << "loadInlineImage " + id;
    if (holdMs) co_await CoTimer::delay(holdMs);
    if (failImage) throw std::runtime_error("cannot read " + id.toStdString());
    co_return QImage(image);  // a copy: the task moves what it returns
  }
  QCoro::Task<QImage> loadImageFromKey(FileKey key) override {
    calls << "loadImageFromKey " + QString::fromStdString(key.name);
    co_return QImage(image);
  }
  QCoro::Task<TunnelFileInfo> pubLoadFile(QString pubKey, QString id) override {
    calls << "pubLoadFile " + pubKey + " " + id;
    co_return pubInfo.value_or(TunnelFileInfo{});
  }
  QCoro::Task<> displayImage(VxeViewContext, bool isFileKey, QString ref, QImage img,
                             QString title) override {
    calls << QString("displayImage %1 %2 %3 %4").arg(isFileKey).arg(ref, title).arg(img.width());
    co_return;
  }
  QCoro::Task<> downloadFileAndView(bool isFileKey, QString ref) override {
    calls << QString("download %1 %2").arg(isFileKey).arg(ref);
    co_return;
  }
  QCoro::Task<> imgPopupMenu(VxeViewContext, VxeLine *, Json item, int index, QPointF at) override {
    calls << QString("imgPopupMenu %1").arg(index);
    menuItem = std::move(item);
    menuAt = at;
    co_return;
  }
};

struct InlineFiles : ItemFixture {
  FileTunnel *files = nullptr;
  FocusNode focus;
  std::unique_ptr<VxeScope> scope;
  void SetUp() override {
    ItemFixture::SetUp();
    auto t = std::make_unique<FileTunnel>();
    files = t.get();
    tunnel = t.get();
    VxeTunnel::install(std::move(t));
    host.resize(300, 160);
  }
  void TearDown() override {
    host.setRoot(std::unique_ptr<RenderBox>());
    scope.reset();
    ItemFixture::TearDown();
  }
  /// The note with `content` in an editor of edit mode `mode`.
  void open(const Json &content, VxeEditMode mode = VxeEditMode::editable()) {
    scope.reset();
    load(content);
    scope = std::make_unique<VxeScope>(controller.get(), &focus, nullptr, nullptr, mode);
  }
  InlineFile *view(int index) {
    show(index);
    return findBox<InlineFile>(host.root());
  }
  void drag(QPointF from, QPointF to) {
    host.dispatchPointer(
        {.kind = PointerKind::down, .pointer = 1, .position = from, .buttons = Qt::LeftButton});
    host.dispatchPointer(
        {.kind = PointerKind::move, .pointer = 1, .position = to, .buttons = Qt::LeftButton});
    host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = to});
    host.flushLayout();
  }
};

TEST(FileNameIsImg, ByTheExtensionTable) {
  const std::pair<const char *, bool> cases[] = {{"a.png", true},   {"B.JPG", true},    {"x.gif", true},
                                                 {"d.svg", true},   {"doc.pdf", false}, {"notes.txt", false},
                                                 {"README", false}, {"x.zzqq", false},  {"", false}};
  for (const auto &[name, img] : cases) EXPECT_EQ(fileNameIsImg(name), img) << name;
}

TEST_F(InlineFiles, EachKindShowsWhatTheHostAnswered) {
  struct Case {
    const char *what;
    Json item;
    std::optional<QString> pubKey;
    QStringList calls;
    std::optional<QString> button;  // the button's label; none for an image
    QSize size;                     // an image's
  };
  TunnelFileInfo shared;
  shared.setName("shared.jpg");
  shared.setIsImg(true);
  shared.setImg(solid(10, 10, Qt::green));
  files->pubInfo = shared;
  const Case cases[] = {
      {"an attached image", attach("f1"), {}, {"fileNameGet f1", "loadInlineImage f1"}, {}, {100, 50}},
      {"an attached text", attach("f2"), {}, {"fileNameGet f2"}, "file: notes.txt", {}},
      {"a name without extension", attach("f3"), {}, {"fileNameGet f3"}, "file: README", {}},
      {"a server file without size is no image",
       fileKey(fileKeyText("pic.png"), 0, 0),
       {},
       {},
       "file: pic.png",
       {}},
      {"a server image, scale at least 0.1",
       fileKey(fileKeyText("pic.png")),
       {},
       {"loadImageFromKey pic.png"},
       {},
       {30, 15}},
      {"a file of a published note", attach("f9", 40, 40, 1), "pk", {"pubLoadFile pk f9"}, {}, {40, 40}},
  };
  for (const Case &c : cases) {
    open(Json::array({"a", c.item}));
    doc->pubKey = c.pubKey;
    files->calls.clear();
    InlineFile *f = view(1);
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(files->calls, c.calls) << c.what;
    EXPECT_TRUE(f->state().loaded) << c.what;
    auto *button = findBox<ItemButton>(f);
    EXPECT_EQ(button != nullptr, c.button.has_value()) << c.what;
    if (button && c.button) {
      EXPECT_EQ(button->spec().label, *c.button) << c.what;
    }
    if (!c.button) {
      auto *frame = findBox<Resizable1Widget>(f);
      ASSERT_NE(frame, nullptr) << c.what;
      EXPECT_EQ(frame->size(), QSizeF(c.size)) << c.what;
    }
  }
}

TEST_F(InlineFiles, ALineShowsItsImageAndFileInTheFlowOfItsText) {
  open(Json::array({"see ", attach("f1"), " and ", attach("f2"), " here"}));
  VxeRenderContext context;
  VxeParagraph::Args a{
      {static_cast<VxeLineUi *>(line), scope.get(), std::nullopt, std::nullopt, true, false, &context},
      std::nullopt};
  host.setRoot(std::make_unique<VxeParagraph>(a));
  CoClock::advance(InlineFileState::kFadeMs);
  const QImage shot = host.renderToImage();
  keepImage(shot, "inline-file-line");
  const std::vector<InlineFile *> views = findAll<InlineFile>(host.root());
  ASSERT_EQ(views.size(), 2u);
  const QPointF img = views[0]->localToHost({50, 25});
  EXPECT_EQ(shot.pixel(img.toPoint()), QColor(Qt::blue).rgba());
  // The button stands after the image, on the image's row, in the text's order.
  EXPECT_GT(views[1]->localToHost({}).x(), views[0]->localToHost({100, 0}).x());
  EXPECT_EQ(findBox<ItemButton>(views[1])->spec().label, "file: notes.txt");
  // The image makes its row tall; the rest of the text wraps below it.
  EXPECT_GT(findBox<VxeLineW>(host.root())->size().height(), views[0]->size().height() + 10);
  EXPECT_NEAR(views[0]->localToHost({}).y(), 2 + 4, 4);  // the line's padding above, the row's leading
}

TEST_F(InlineFiles, AFailedLoadShowsItsTextInTheErrorBox) {
  struct Case {
    const char *what;
    Json item;
    std::optional<QString> pubKey;
    bool failImage;
    const char *text;
  };
  const Case cases[] = {
      {"a deleted file", attach("gone"), {}, false, "Deleted File"},
      {"an undecodable key", fileKey("{not json"), {}, false, "parse"},
      {"a published note's file the default host does not know", attach("f1"), "pk", false,
       "name is not set"},
      {"an image that cannot be read", attach("f1"), {}, true, "cannot read f1"},
  };
  for (const Case &c : cases) {
    open(Json::array({c.item}));
    doc->pubKey = c.pubKey;
    files->failImage = c.failImage;
    InlineFile *f = view(0);
    ASSERT_TRUE(f->state().error) << c.what;
    EXPECT_TRUE(f->state().error->contains(c.text)) << c.what << ": " << f->state().error->toStdString();
    EXPECT_FALSE(f->state().loaded);
    EXPECT_EQ(f->size(), QSizeF(200, 100)) << c.what;
  }
  keepImage(host.renderToImage(), "inline-file-error");
}

TEST_F(InlineFiles, TheDefaultHostShowsAnAttachmentAsAnUnknownFile) {
  VxeTunnel::install(nullptr);
  open(Json::array({attach("f1")}));
  InlineFile *f = view(0);
  ASSERT_NE(findBox<ItemButton>(f), nullptr);
  EXPECT_EQ(findBox<ItemButton>(f)->spec().label, "file: <UNKNOWN>");
}

TEST_F(InlineFiles, WhileLoadingTheItemKeepsItsPlaceThenTheImageFadesInAndRebuildsKeepIt) {
  files->holdMs = 1000;
  open(Json::array({"ab", attach("f1")}));
  InlineFile *f = view(1);
  EXPECT_FALSE(f->state().loaded);
  EXPECT_EQ(f->size(), QSizeF(100, 50));
  EXPECT_EQ(findBox<Resizable1Widget>(f), nullptr);
  // A rebuild of the line while it loads asks nothing again.
  f = view(1);
  EXPECT_EQ(files->calls, QStringList({"fileNameGet f1", "loadInlineImage f1"}));

  CoClock::advance(1000);
  QCoreApplication::processEvents();  // the awaited timer resumes the load from the event loop
  ASSERT_TRUE(f->state().loaded);
  host.flushLayout();
  ASSERT_NE(findBox<Resizable1Widget>(f), nullptr);
  const QPoint mid(50, 25);
  std::vector<int> alphas;
  for (int ms : {0, 150, 300}) {
    if (ms) CoClock::advance(150);
    alphas.push_back(qAlpha(host.renderToImage().pixel(mid)));
  }
  EXPECT_EQ(alphas[0], 0);
  EXPECT_GT(alphas[1], 150);  // ease-out: most of the way at half the time
  EXPECT_LT(alphas[1], 255);
  EXPECT_EQ(alphas[2], 255);
  EXPECT_EQ(qBlue(host.renderToImage().pixel(mid)), 255);

  // Later views of the same item show what was loaded; another file in its place loads anew.
  files->calls.clear();
  view(1);
  EXPECT_TRUE(files->calls.isEmpty());
  ItemViewContext ctx{line, controller.get(), &theme, nullptr};
  InlineFile other(ctx, attach("f2"), 1);
  EXPECT_EQ(files->calls, QStringList({"fileNameGet f2"}));
}

TEST_F(InlineFiles, TheCornerBallResizesInProportionAndWritesOnlyTheScale) {
  files->image = solid(40, 20, Qt::red);
  open(Json::array({attach("f1")}));
  const size_t undoBefore = doc->undoList.size();
  InlineFile *f = view(0);
  auto *frame = findBox<Resizable1Widget>(f);
  ASSERT_NE(frame->ball(), nullptr);
  // The ball shows only while the pointer is over it: a half-transparent blue circle on the corner.
  CoClock::advance(InlineFileState::kFadeMs);
  const QPoint corner(100, 50);
  EXPECT_EQ(host.renderToImage().pixel(corner - QPoint(3, 3)), QColor(Qt::red).rgba());
  host.dispatchPointer({.kind = PointerKind::hover, .position = corner - QPoint(3, 3)});
  EXPECT_TRUE(frame->ball()->hovered());
  const QImage hovered = host.renderToImage();
  keepImage(hovered, "inline-file-ball");
  const QColor over = hovered.pixelColor(corner - QPoint(3, 3)),
               beyond = hovered.pixelColor(corner + QPoint(3, 3));
  EXPECT_GT(over.blue(), 100);
  EXPECT_GT(over.red(), 100);           // half of the red image shows through
  EXPECT_NEAR(beyond.alpha(), 128, 3);  // past the image's corner, the ball alone
  EXPECT_EQ(beyond.blue(), 0xF3);
  struct Step {
    QPointF by;
    QSizeF size;
    double scale;
    int marks;
  };
  const Step steps[] = {
      {{10, 10}, {110, 55}, 0.55, 1},       // right and down: 10 wider
      {{10, -10}, {110, 55}, 0.55, 1},      // right and up: the same width, nothing written
      {{-500, -500}, {15, 7.5}, 0.075, 2},  // never narrower than 15
  };
  for (const Step &s : steps) {
    const QPointF corner = frame->localToHost(QPointF(frame->size().width(), frame->size().height()));
    drag(corner - QPointF(4, 4), corner - QPointF(4, 4) + s.by);
    EXPECT_EQ(frame->currentSize(), s.size);
    EXPECT_EQ(f->size(), QSizeF(int(s.size.width()), s.size.height()));
    EXPECT_DOUBLE_EQ(itemAt(0)["scale"].get<double>(), s.scale);
    EXPECT_EQ(itemAt(0)["ow"], 200);  // the full size stays
    EXPECT_EQ(subDoc()->marks, s.marks);
  }
  EXPECT_EQ(doc->undoList.size(), undoBefore);
  EXPECT_EQ(f->item()["scale"], itemAt(0)["scale"]);
}

TEST_F(InlineFiles, AReadOnlyImageHasNoBallButOpensAndShowsItsMenu) {
  open(Json::array({"x", attach("f1")}), VxeEditMode::readOnly());
  InlineFile *f = view(1);
  auto *frame = findBox<Resizable1Widget>(f);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ball(), nullptr);
  const QPointF inside = f->localToHost({90, 40});
  drag(inside, inside + QPointF(20, 20));
  EXPECT_EQ(frame->currentSize(), QSizeF(100, 50));

  files->calls.clear();
  clickAt(host, inside, Qt::RightButton);
  EXPECT_EQ(files->calls, QStringList({"imgPopupMenu 1"}));
  EXPECT_EQ(files->menuAt, QPointF(host.mapToGlobal(inside)));
  EXPECT_EQ(files->menuItem, itemAt(1));
  files->calls.clear();
  host.dispatchPointer(
      {.kind = PointerKind::down, .pointer = 1, .position = inside, .buttons = Qt::LeftButton});
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = inside});
  host.dispatchPointer(
      {.kind = PointerKind::down, .pointer = 2, .position = inside, .buttons = Qt::LeftButton});
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 2, .position = inside});
  EXPECT_EQ(files->calls, QStringList({"displayImage 0 f1 photo.png 40"}));
}

TEST_F(InlineFiles, TheFileButtonDownloadsOnALongPressOrADoubleClickOnly) {
  const std::string key = fileKeyText("report.pdf");
  open(Json::array({attach("f2"), fileKey(key, 0, 0)}));
  struct Case {
    int index;
    const char *gesture;
    QStringList calls;
  };
  const Case cases[] = {{0, "click", {}},
                        {0, "double", {"download 0 f2"}},
                        {1, "long", {"download 1 " + QString::fromStdString(key)}}};
  for (const Case &c : cases) {
    InlineFile *f = view(c.index);
    files->calls.clear();
    const QPointF at = f->localToHost({10, 8});
    const std::string g = c.gesture;
    if (g == "click") clickAt(host, at);
    if (g == "double") {
      for (int p : {1, 2}) {
        host.dispatchPointer(
            {.kind = PointerKind::down, .pointer = p, .position = at, .buttons = Qt::LeftButton});
        host.dispatchPointer({.kind = PointerKind::up, .pointer = p, .position = at});
      }
    }
    if (g == "long") {
      host.dispatchPointer(
          {.kind = PointerKind::down, .pointer = 1, .position = at, .buttons = Qt::LeftButton});
      CoClock::advance(600);
      host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = at});
    }
    EXPECT_EQ(files->calls, c.calls) << c.gesture;
  }
}

}  // namespace
