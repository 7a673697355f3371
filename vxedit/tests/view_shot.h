#pragma once
// Views rendered by a test are written as PNG files into the folder named by VX_VIEW_SHOTS when
// it is set, so a developer can look at what the test checked.
#include <QDir>
#include <QImage>

inline void viewShot(const QImage &img, const QString &name) {
  const QString dir = qEnvironmentVariable("VX_VIEW_SHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  img.save(dir + '/' + name + ".png");
}
