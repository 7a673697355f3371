#include <gtest/gtest.h>

#include <QBuffer>

#include "cobase/coHttp.h"
#include "item_fixture.h"
#include "render_fixture.h"
#include "vxedit/items/url_preview.h"

namespace {

TEST(UrlPreview, ReadsTheFirstOpenGraphTagOfEachKind) {
  const auto tags = ogTagsRead(
      R"(<html><head><meta property="og:title" content="First"><meta property="og:title" content="Second">)"
      R"(<meta property="og:site_name"><meta name="og:description" content="a name, not a property">)"
      R"(</head><body><div><meta property="og:image" content="https://img.example/a.png"></div></body></html>)");
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->at("og:title"), "First");
  EXPECT_EQ(tags->at("og:site_name"), std::nullopt);  // present without content
  EXPECT_EQ(tags->count("og:description"), 0u);
  EXPECT_EQ(tags->at("og:image"), "https://img.example/a.png");
  EXPECT_FALSE(ogTagsRead("<html><head><title>plain</title></head></html>"));
  EXPECT_FALSE(ogTagsRead(QByteArray("\xff\xfe<<<", 6)));
}

TEST(UrlPreview, OnlyWebAddressesWithAHostAreFetched) {
  EXPECT_TRUE(previewUrlValid("https://example.com/page"));
  EXPECT_TRUE(previewUrlValid("http://example.com"));
  for (const char *bad :
       {"example.com/page", "https://", "file:///etc/passwd", "ftp://example.com/x", "", "not a url"})
    EXPECT_FALSE(previewUrlValid(bad)) << bad;
}

struct Preview : ItemFixture {
  QStringList fetched;
  std::map<QString, QByteArray> pages;
  int status = 200;
  void SetUp() override {
    ItemFixture::SetUp();
    setPreviewFetcher([this](QUrl url) -> QCoro::Task<QByteArray> {
      fetched << url.toString();
      if (status != 200) throw HttpError(status, "gone");
      co_return pages[url.toString()];
    });
  }
  void TearDown() override {
    setPreviewFetcher(nullptr);
    ItemFixture::TearDown();
  }
  SimpleUrlPreview *showCard(const QString &url, qreal width = 600) {
    SimpleUrlPreview::Args a;
    a.url = url;
    a.background = QColor(0xE0, 0xE0, 0xE0);
    host.resize(int(width), 150);
    auto *root = host.setRoot(std::make_unique<RenderBox>());
    auto *card = root->addChild(std::make_unique<SimpleUrlPreview>(a));
    host.flushLayout();
    return card;
  }
  static QByteArray png() {
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
  }
};

TEST_F(Preview, APageWithATitleShowsACardAndItsImage) {
  pages["https://example.com/a"] =
      R"(<meta property="og:title" content="A very long title that goes on and on and on and on and on and on">)"
      R"(<meta property="og:description" content="What the page is about.">)"
      R"(<meta property="og:site_name" content="Example"><meta property="og:image" content="https://example.com/i.png">)";
  pages["https://example.com/i.png"] = png();
  SimpleUrlPreview *card = showCard("https://example.com/a");
  ASSERT_TRUE(card->data());
  EXPECT_EQ(fetched, (QStringList{"https://example.com/a", "https://example.com/i.png"}));
  EXPECT_TRUE(card->imageShown());
  host.flushLayout();
  EXPECT_EQ(card->size().height(), SimpleUrlPreview::kCardHeight);
  keepImage(host.renderToImage(), "url-preview");
}

TEST_F(Preview, A404OrAnAddressWithoutHostShowsNothing) {
  pages["https://example.com/gone"] = R"(<meta property="og:title" content="Error page">)";
  status = 404;
  EXPECT_FALSE(showCard("https://example.com/gone")->data());
  status = 200;
  fetched.clear();
  SimpleUrlPreview *card = showCard("example.com/page");
  EXPECT_FALSE(card->data());
  EXPECT_TRUE(fetched.isEmpty());  // no request at all
  EXPECT_EQ(card->size(), QSizeF(0, 0));
}

TEST_F(Preview, ALinkWithPreviewShowsTheCardWhichOpensOnADoubleClick) {
  pages["https://example.com/p"] = R"(<meta property="og:title" content="Card">)";
  load(Json::array({{{"ty", "im"},
                     {"itype", "link"},
                     {"name", "P"},
                     {"url", "https://example.com/p"},
                     {"preview", true}}}));
  host.resize(1000, 200);
  show(0);
  auto *card = findBox<SimpleUrlPreview>(host.root());
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->data());
  host.flushLayout();
  const QPointF at = card->localToHost({50, 50});
  keepImage(host.renderToImage(), "link-preview");
  click(at);
  EXPECT_TRUE(opened.isEmpty());  // one click does nothing
  press(at);
  CoClock::advance(20);
  release(at);
  CoClock::advance(100);
  press(at);
  CoClock::advance(20);
  release(at);
  CoClock::advance(400);
  EXPECT_EQ(opened, QStringList{"https://example.com/p"});
  click(at, Qt::RightButton);
  EXPECT_TRUE(tunnel->calls.contains("editLink 0"));
}

}  // namespace
