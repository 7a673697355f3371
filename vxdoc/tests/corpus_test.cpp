// Every document of the fuzzer's seed corpus loads, and what it writes loads back the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "testing/test_paths.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

namespace {

TEST(Corpus, EveryDocumentLoadsAndWritesBackStably) {
  QDir dir(vxTestPath("VXDOC_CORPUS_DIR"));
  QStringList files = dir.entryList(QDir::Files);
  ASSERT_GE(files.size(), 5);
  for (const QString &name : files) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QByteArray bytes = f.readAll();
    Json map = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (name.startsWith("bad-")) {
      VxeDoc doc;
      if (!map.is_discarded()) {
        EXPECT_THROW(doc.initRoot(map), std::runtime_error) << name.toStdString();
      }
      continue;
    }
    ASSERT_FALSE(map.is_discarded()) << name.toStdString();
    VxeDoc doc;
    ASSERT_NO_THROW(doc.initRoot(map)) << name.toStdString();
    Json saved = doc.jsonGetRoot(true);
    VxeDoc again;
    again.initRoot(saved);
    EXPECT_EQ(again.jsonGetRoot(true), saved) << name.toStdString();
    EXPECT_EQ(again.toIndentText(true), doc.toIndentText(true)) << name.toStdString();
  }
}

}  // namespace
