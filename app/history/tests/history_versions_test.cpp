// The versions' comparison and the texts of their list entries.
#include "app/history/history_versions.h"

#include <gtest/gtest.h>

namespace {

struct Line {
  qint64 uid;
  std::string text;
  Json attr = Json{{"p", 1}};
};

/// A version's stored text: attributes, and content whose root holds `lines`.
QString versionText(const std::vector<Line> &lines, Json attr = Json{{"type", "kn"}}) {
  Json children = Json::array();
  for (const Line &l : lines) children.push_back({{"u", l.uid}, {"a", l.attr}, {"c", {l.text}}});
  const Json root = {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"T"}}, {"l", children}};
  return QString::fromStdString(Json{{"attr", attr}, {"data", {{"root", root}}}}.dump());
}

RecordComOld record(qint64 rev, QString data, QDateTime date = QDateTime(QDate(2024, 5, 9), QTime(14, 30))) {
  RecordComOld r;
  r.rev = rev;
  r.date = date.toSecsSinceEpoch();
  r.data = std::move(data);
  return r;
}

QStringList entries(const VersionChanges &changes) {
  QStringList out;
  for (const HistoryLineEntry &e : historyLineEntries(changes)) {
    const QString label = e.style == HistoryLineEntry::Style::check
                              ? QStringLiteral("[%1%2]").arg(e.checkState).arg(e.tristate ? "t" : "")
                              : e.label;
    const QString at = e.lineUid ? QString::number(*e.lineUid) : QStringLiteral("-");
    out << label + u' ' + e.text + (e.style == HistoryLineEntry::Style::plain ? "" : "~") + u'@' + at;
  }
  return out;
}

TEST(HistoryVersionsTest, EachVersionListsWhatItChangedAgainstTheOneBefore) {
  const Json lc0 = {{"p", 1}, {"lc", 0}}, lc1 = {{"p", 1}, {"lc", 1}}, indented = {{"p", 1}, {"i", 1}};
  // Newest first, as the sources list them.
  std::vector<RecordComOld> records{
      record(3, versionText({{2, "a"}, {3, "B"}, {4, "task", lc1}, {5, "new"}, {6, "moved", indented}})),
      record(2,
             versionText({{2, "a"}, {3, "b"}, {4, "task", lc0}, {6, "moved"}, {7, "gone"}, {8, "gone too"}})),
      record(1, versionText({{2, "a"}}))};
  const std::vector<HistoryVersion> versions = historyCompare(records);
  ASSERT_EQ(versions.size(), 3u);
  ASSERT_TRUE(versions[0].changes);
  // A removed line takes the caret to the nearest earlier line this version still has: 6 for
  // both, as the line between them went too.
  EXPECT_EQ(entries(*versions[0].changes), (QStringList{"+ new@5", "- gone@6", "- gone too@6", "M b~@3",
                                                        " B@3", "[1] task~@4", "S moved@6"}));
  EXPECT_EQ(entries(*versions[1].changes),
            (QStringList{"+ b@3", "+ task@4", "+ moved@6", "+ gone@7", "+ gone too@8"}));
  EXPECT_FALSE(versions[2].changes);
}

TEST(HistoryVersionsTest, ARemovedLineWithNothingBeforeItTakesTheCaretNowhere) {
  const std::vector<HistoryVersion> versions =
      historyCompare({record(2, versionText({{3, "kept"}})),
                      record(1, versionText({{1, "first"}, {2, "second"}, {3, "kept"}}))});
  EXPECT_EQ(entries(*versions[0].changes), (QStringList{"- first@-", "- second@-"}));
}

TEST(HistoryVersionsTest, TheServerFormWithTextsInsideReadsAsMaps) {
  const Json inner = Json::parse(versionText({{2, "x"}}).toStdString());
  const QString texts =
      QString::fromStdString(Json{{"attr", inner["attr"].dump()}, {"data", inner["data"].dump()}}.dump());
  const std::vector<HistoryVersion> versions = historyCompare({record(2, texts), record(1, versionText({}))});
  EXPECT_EQ(entries(*versions[0].changes), QStringList{"+ x@2"});
  EXPECT_EQ(versions[0].attr()["type"], "kn");
}

TEST(HistoryVersionsTest, AVersionThatIsNoJsonFailsTheComparison) {
  EXPECT_ANY_THROW(historyCompare({record(2, "not json"), record(1, versionText({}))}));
  // Alone it is compared with nothing, so only its entry finds out.
  EXPECT_NO_THROW(historyCompare({record(1, "not json")}));
}

TEST(HistoryVersionsTest, TheEntryReadsRevisionDateSizeMarksAndEditor) {
  // 2048 characters of data: 2.0KB.
  auto padded = [](Json attr) {
    QString text = QString::fromStdString(Json{{"attr", attr}, {"data", Json::object()}, {"pad", ""}}.dump());
    text.insert(text.size() - 2, QString(2048 - text.size(), u'x'));
    return text;
  };
  const QDateTime thisYear(QDate(2024, 11, 1), QTime(8, 0));
  const QDateTime nextYear(QDate(2025, 1, 2), QTime(8, 0));
  VersionChanges changes;
  changes.added = {{2, "a"}, {3, "b"}};
  changes.changed = {{4, "o", "n", -1, -1, false}};
  struct Case {
    Json attr;
    std::optional<VersionChanges> changes;
    bool summary;
    QDateTime now;
    QString title;
  } cases[] = {
      {Json::object(), std::nullopt, true, thisYear, "r12 - 05-09 14:30 - 2.0KB "},
      {Json::object(), std::nullopt, true, nextYear, "r12 - 2024-05-09 - 2.0KB "},
      {Json{{"enc", true}}, changes, true, thisYear, "r12 - 05-09 14:30 - 2.0KB - <encrypted> (+2 -0 M1)"},
      {Json{{"updateEmail", "a@b.c"}}, changes, false, thisYear, "r12 - 05-09 14:30 - 2.0KB  by a@b.c"},
      {Json{{"updateEmail", ""}}, changes, true, thisYear, "r12 - 05-09 14:30 - 2.0KB (+2 -0 M1)"},
  };
  for (const Case &c : cases) {
    HistoryVersion v{record(12, padded(c.attr)), c.changes};
    ASSERT_EQ(v.record.data.size(), 2048);
    EXPECT_EQ(historyVersionTitle(v, c.summary, c.now), c.title) << c.attr.dump();
  }
}

}  // namespace
