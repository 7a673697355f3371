#include "cobase/file_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "cobase/errormsg.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkdir("dl");
    setFileShower([this](const QString &path) { shown << path; });
  }
  void TearDown() override { setFileShower({}); }

  QString put(const QString &relative, const QByteArray &bytes) {
    const QString path = tmp.filePath(relative);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QString dl() const { return tmp.filePath("dl"); }
  QStringList listing() const { return QDir(dl()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir tmp;
  QStringList shown;
};

TEST_F(FileTest, CompareFilesFull) {
  const QString a = put("a", "same"), b = put("b", "same"), c = put("c", "diff"), d = put("d", "longer");
  EXPECT_TRUE(compareFilesFull(a, b));
  EXPECT_FALSE(compareFilesFull(a, c));
  EXPECT_FALSE(compareFilesFull(a, d));
  EXPECT_FALSE(compareFilesFull(a, tmp.filePath("missing")));
  EXPECT_FALSE(compareFilesFull(tmp.filePath("missing"), tmp.filePath("missing")));
}

TEST_F(FileTest, FirstDownloadGoesToTheFirstNumberedName) {
  const QString src = put("src.png", "image");
  EXPECT_EQ(copyImageAndView(src, dl(), "a.png"), dl() + "/a (1).png");
  EXPECT_EQ(listing(), QStringList{"a (1).png"});
  EXPECT_EQ(shown, QStringList{dl() + "/a (1).png"});
}

TEST_F(FileTest, IdenticalCopiesAreReusedAndDifferentOnesSkipped) {
  const QString src = put("src.png", "image");
  put("dl/a.png", "image");
  EXPECT_EQ(copyImageAndView(src, dl(), "a.png"), dl() + "/a.png");
  EXPECT_EQ(listing(), QStringList{"a.png"});

  put("dl/b (1).txt", "other");
  put("dl/b (2).txt", "image");
  EXPECT_EQ(copyImageAndView(src, dl(), "b.txt"), dl() + "/b (2).txt");
  put("dl/c (1)", "other");
  EXPECT_EQ(copyImageAndView(src, dl(), "c"), dl() + "/c (2)");
  EXPECT_EQ(copyImageAndView(src, dl(), ".hidden"), dl() + "/.hidden (1)");
  EXPECT_EQ(copyImageAndView(src, dl(), "x.tar.gz"), dl() + "/x.tar (1).gz");
  EXPECT_EQ(QFile(dl() + "/c (2)").size(), 5);
  EXPECT_EQ(shown.size(), 5);
}

TEST_F(FileTest, NamesThatLeaveTheFolderAreRefused) {
  const QString src = put("src.png", "image");
  for (const QString name : {"", ".", "..", "../x.png", "sub/x.png", "/etc/passwd", "..\\x.png", "a\\b"}) {
    EXPECT_THROW(copyImageAndView(src, dl(), name), ErrorMsg) << name.toStdString();
  }
  EXPECT_TRUE(listing().isEmpty());
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"src.png"});
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FileTest, FailedCopyShowsNothing) {
  EXPECT_THROW(copyImageAndView(tmp.filePath("missing"), dl(), "a.png"), std::runtime_error);
  EXPECT_THROW(copyImageAndView(put("src", "x"), tmp.filePath("no/such/dir"), "a.png"), std::runtime_error);
  EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
