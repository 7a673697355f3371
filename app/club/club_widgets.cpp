#include "app/club/club_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "vxedit/items/icon_font.h"
#include "vxstore/setting.h"

namespace club {

QLabel *text(const QString &t, QWidget *parent, int size, bool grey) {
  auto *l = new QLabel(t, parent);
  l->setTextFormat(Qt::PlainText);  // names and texts of users are never markup
  l->setWordWrap(true);
  QString style;
  if (size) style += QStringLiteral("font-size: %1px;").arg(size);
  if (grey) style += QStringLiteral("color: grey;");
  if (!style.isEmpty()) l->setStyleSheet(style);
  return l;
}

namespace {

QString glyphText(const char *glyph) {
  const char32_t cp = materialGlyph(QLatin1String(glyph)).value_or(IconGlyph{}).codePoint;
  return QString::fromUcs4(&cp, 1);
}

}  // namespace

QToolButton *iconButton(const QString &key, const char *glyph, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(key);
  b->setFont(materialIconFont(20));
  b->setText(glyphText(glyph));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  return b;
}

QLabel *iconLabel(const char *glyph, QWidget *parent, int size, bool grey) {
  auto *l = new QLabel(glyphText(glyph), parent);
  l->setFont(materialIconFont(size));
  if (grey) l->setStyleSheet(QStringLiteral("color: grey;"));
  return l;
}

QString iconHtml(const char *glyph, int size, const QString &color) {
  // The family as the application's font database knows it once the icon font is added.
  return QStringLiteral("<span style=\"font-family: '%1'; color: %2; font-size: %3px;\">%4</span>")
      .arg(materialIconFont(size).family(), color)
      .arg(size)
      .arg(glyphText(glyph));
}

QPushButton *outlined(const QString &key, const QString &label, QWidget *parent) {
  auto *b = new QPushButton(label, parent);
  b->setObjectName(key);
  return b;
}

QFrame *divider(QWidget *parent, bool vertical, int extent) {
  auto *d = new QFrame(parent);
  d->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
  d->setFrameShadow(QFrame::Plain);
  if (vertical)
    d->setFixedWidth(extent);
  else
    d->setFixedHeight(extent);
  return d;
}

QWidget *progress(QWidget *parent) {
  auto *bar = new QProgressBar(parent);
  bar->setObjectName(QStringLiteral("club/progress"));
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  return bar;
}

QString postTime(const QDateTime &cts, const QDateTime &now) {
  const QDateTime local = cts.toLocalTime();
  const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0));
  return local.toString(local > midnight ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd"));
}

bool devDebug() {
  return Setting::g() && Setting::g()->isDevDebug();
}

}  // namespace club
