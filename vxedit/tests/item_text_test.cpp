#include <gtest/gtest.h>

#include "vxedit/items/alarm_text.h"
#include "vxedit/items/doc_link_name.h"
#include "vxedit/items/web_link.h"

namespace {

struct LocalUtc : ::testing::Test {
  void SetUp() override {
    qputenv("TZ", "UTC");
    tzset();
  }
};

QDateTime at(int y, int mo, int d, int h, int mi) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi)).toLocalTime();
}

LineItemAlarm alarm(const char *name, const char *mode, QDateTime when, int week = 0) {
  LineItemAlarm a;
  a.name = name;
  a.mode = mode;
  a.at = when;
  a.week.week = week;
  return a;
}

using AlarmText = LocalUtc;

TEST_F(AlarmText, LabelsAndTooltipsAgainstNow) {
  const QDateTime now = at(2026, 6, 15, 14, 0);  // a Monday
  constexpr int mon = 1, wed = 4, fri = 16, sun = 64;
  struct Row {
    LineItemAlarm alarm;
    const char *label;
    const char *tooltip;
  };
  const Row rows[] = {
      {alarm("Call", "onetime", at(2026, 6, 15, 16, 30)), "Call - 02:30", "Today 16:30"},
      {alarm("", "onetime", at(2026, 6, 17, 15, 5)), "2D 01:05", "2026-06-17 15:05"},
      {alarm("Call", "onetime", at(2026, 6, 15, 13, 59)), "Call - Passed", "Today 13:59"},
      {alarm("", "onetime", at(2025, 1, 2, 8, 0)), "Passed", "2025-01-02 08:00"},
      {alarm("Gym", "week", at(2026, 6, 1, 9, 30), mon | fri), "Gym - Mo.,Fr.(09:30)",
       "Every Mon. and Fri. at 09:30"},
      {alarm("", "week", at(2026, 6, 1, 7, 0), wed), "We.(07:00)", "Every Wed. at 07:00"},
      {alarm("", "week", at(2026, 6, 1, 7, 0), mon | wed | sun), "Mo.,We.,Su.(07:00)",
       "Every Mon.,Wed. and Sun. at 07:00"},
      {alarm("Pills", "week", at(2026, 6, 1, 21, 0), 127), "Pills - Every days(21:00)",
       "Every days at 21:00"},
      {alarm("", "week", at(2026, 6, 1, 21, 0), 0), "(21:00)", "No day at 21:00"},
      {alarm("Rent", "month", at(2026, 6, 3, 10, 0)), "Rent - ", "Every month, day 3 at 10:00"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(alarmLabel(r.alarm, now), r.label) << r.label;
    EXPECT_EQ(alarmTooltip(r.alarm, now), r.tooltip) << r.label;
  }
  EXPECT_TRUE(alarmPassed(rows[2].alarm, now));
  EXPECT_FALSE(alarmPassed(rows[0].alarm, now));
}

TEST(DocLinkName, CorrectedNameOfTheLinkedNote) {
  struct Row {
    const char *stored;
    std::optional<QString> name;
    const char *shown;
  };
  const Row rows[] = {
      {"", QString("Plans"), "Plans"},
      {"", std::nullopt, "<DeletedNote>"},
      {"Old plans", std::nullopt, "Old plans<DeletedNote>"},
      {"Old plans", QString("New plans"), "Old plans"},  // a renamed note keeps its old label
      {"", QString("< DocLink(not supported on popups) >"), "< DocLink(not supported on popups) >"},
  };
  for (const Row &r : rows) EXPECT_EQ(docNameCorrect(r.stored, r.name), r.shown) << r.shown;
}

TEST(WebLink, OnlyWebAndMailAddressesOpenAndPublishedNotesTakeTheirOwnRoute) {
  setWebLinkPublishPrefix("https://pages.example.org/publish/");
  using K = WebLinkTarget::Kind;
  struct Row {
    const char *url;
    K kind;
  };
  const Row rows[] = {
      {"https://example.com/a?b=c", K::browser},
      {"http://example.com", K::browser},
      {"HTTPS://EXAMPLE.COM/", K::browser},
      {"  https://example.com/padded  ", K::browser},
      {"mailto:someone@example.com", K::browser},
      {"https://pages.example.org/publish/k3y9", K::publish},
      {"file:///etc/passwd", K::refused},
      {"javascript:alert(1)", K::refused},
      {"vellumix-handler://run?x=1", K::refused},
      {"smb://server/share", K::refused},
      {"ftp://example.com/file", K::refused},
      {"example.com", K::refused},
      {"https://", K::refused},
      {"mailto:", K::refused},
      {"", K::refused},
  };
  for (const Row &r : rows) {
    const WebLinkTarget t = webLinkTarget(r.url);
    EXPECT_EQ(t.kind, r.kind) << r.url;
    if (t.kind == K::refused) {
      EXPECT_FALSE(t.reason.isEmpty()) << r.url;
    }
  }
  EXPECT_EQ(webLinkTarget("https://pages.example.org/publish/k3y9").publishKey, "k3y9");
  EXPECT_EQ(webLinkTarget("  https://example.com/padded  ").url, QUrl("https://example.com/padded"));
  setWebLinkPublishPrefix({});
  EXPECT_EQ(webLinkTarget("https://pages.example.org/publish/k3y9").kind, K::browser);
}

}  // namespace
