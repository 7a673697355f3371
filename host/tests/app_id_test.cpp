#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "host/app_id.h"

namespace {

TEST(AppId, ParseTable) {
  struct Case {
    QByteArray text;
    int id;
  };
  const std::vector<Case> cases{
      {"", 9999},
      {"12", 12},
      {"abc", 0},
      {" 7a", 7},
      {"\t\n-5\n", -5},
      {"+3", 3},
      {"- 3", 0},
      {"  ", 0},
      {"99999999999", std::numeric_limits<int>::max()},
      {"-99999999999", std::numeric_limits<int>::min()},
  };
  for (const Case &c : cases) EXPECT_EQ(parseAppId(c.text), c.id) << c.text.toStdString();
}

TEST(AppId, FileIsReadUpToItsFirstZeroAndAtMost1024Bytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.id");
  EXPECT_EQ(readAppIdFile(path), QByteArray());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("42\0 17", 6));
  f.close();
  EXPECT_EQ(readAppIdFile(path), "42");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray(2000, '1'));
  f.close();
  EXPECT_EQ(readAppIdFile(path).size(), 1024);
}

}  // namespace
