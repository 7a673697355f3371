#include "cobase/local_zone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <optional>

namespace {

// Sets TZ (or unsets it) for one case and puts back what the test main chose.
struct ZoneEnv {
  QByteArray before = qgetenv("TZ");
  explicit ZoneEnv(const std::optional<QByteArray> &tz) { set(tz); }
  ~ZoneEnv() { set(before); }
  static void set(const std::optional<QByteArray> &tz) {
    if (tz)
      qputenv("TZ", *tz);
    else
      qunsetenv("TZ");
    tzset();
  }
};

// The offsets of a winter and a summer instant, as local date-times give them.
std::pair<int, int> winterSummerOffsets() {
  const qint64 january = 1767225600;  // 2026-01-01 00:00 UTC
  const qint64 july = 1782864000;     // 2026-07-01 00:00 UTC
  return {QDateTime::fromSecsSinceEpoch(january).offsetFromUtc(),
          QDateTime::fromSecsSinceEpoch(july).offsetFromUtc()};
}

TEST(LocalZoneKeep, TheSystemZoneStaysTheZone) {
  ZoneEnv env(std::nullopt);
  const QByteArray systemZone = QTimeZone::systemTimeZoneId();
  const auto offsets = winterSummerOffsets();
  localZoneKeep();
  EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
  EXPECT_EQ(QTimeZone::systemTimeZoneId(), systemZone);
  EXPECT_EQ(winterSummerOffsets(), offsets);
}

TEST(LocalZoneKeep, AZoneTheUserNamedIsKept) {
  struct Case {
    QByteArray tz;
    std::pair<int, int> offsets;  // winter, summer
  };
  const Case cases[] = {
      {"Europe/Berlin", {3600, 7200}},
      {"America/New_York", {-5 * 3600, -4 * 3600}},
      {"UTC", {0, 0}},
      {"", {0, 0}},  // empty: UTC to the C library
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tz.toStdString());
    ZoneEnv env(c.tz);
    localZoneKeep();
    EXPECT_EQ(qgetenv("TZ"), c.tz);
    EXPECT_EQ(winterSummerOffsets(), c.offsets);
  }
}

}  // namespace
