// Themes, the window's top colour, the saved window frame and the title suffix.
#include "vxstore/setting_theme.h"

#include <QTimer>
#include <stdexcept>

#include "cobase/frame_fit.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

QColor mix(const QColor &a, const QColor &b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                          float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A palette of the given colours only, with the 3D and disabled roles derived from its window
// colour: none of it comes from the palette the application shows now, which is an earlier theme.
QPalette paletteOf(const QColor &window, const QColor &base, const QColor &text, const QColor &highlight) {
  QPalette p(window, window);
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, window);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::Highlight, highlight);
    p.setColor(g, QPalette::HighlightedText, Qt::black);
  }
  return p;
}

QPalette darkPalette() {
  const QColor window(0x30, 0x30, 0x30), base(0x21, 0x21, 0x21), text(0xff, 0xff, 0xff);
  QPalette p = paletteOf(window, base, text, QColor(0x90, 0xca, 0xf9));
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  return p;
}

QPalette lightPalette(const QColor &primary) {
  const QColor white(0xff, 0xff, 0xff), text(0x1c, 0x1b, 0x1f);
  QPalette p = paletteOf(white, white, text, primary);
  p.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf6, 0xfb));
  p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
  p.setColor(QPalette::ToolTipText, white);
  return p;
}

int intMember(const Json &map, const char *key, int def) {
  const auto it = map.find(key);
  if (it == map.end()) return def;
  if (!it->is_number_integer())
    throw std::runtime_error(std::string("winInfo: \"") + key + "\" is not an integer");
  return it->get<int>();
}

}  // namespace

AppThemeData themeGen(bool dark, const std::optional<QString> &fontFamily) {
  AppThemeData t;
  t.dark = dark;
  t.fontFamily = fontFamily;
  if (dark) {
    t.palette = darkPalette();
    t.primary = t.palette.color(QPalette::Highlight);
    t.appBarBackground = QColor(0xFF212121u);
    t.pageBackground = QColor(0xFF303030u);
    t.smallBodyTextColor = QColor(0xFFF44336u);
    t.smallBodyTextPx = 12;
  } else {
    t.primary = QColor(0xFFB3E5FCu);
    t.palette = lightPalette(t.primary);
    t.pageBackground = QColor(0xFFFFFFFFu);
    t.iconSize = 24;
    t.iconColor = QColor(0xFF505050u);
  }
  t.tooltipWaitMs = 1000;
  t.cursorColor = t.primary;
  t.selectionColor = mix(Qt::white, t.primary, 0.5);
  return t;
}

QRect winFrameFromInfo(const QString &winInfo, const QList<QRect> &screens, bool *offScreen) {
  const Json map = Json::parse(winInfo.toStdString(), nullptr, false);
  if (!map.is_object()) throw std::runtime_error("winInfo: not a JSON object");
  const int x = intMember(map, "x", 300), y = intMember(map, "y", 300);
  const int w = intMember(map, "w", 1500), h = intMember(map, "h", 1000);
  const QRect fallback = frameInside(QRect(300, 300, 1500, 1000), screens.value(0));
  // Nothing saved yet: no frame the user chose, so the default one, on the screen.
  *offScreen = false;
  if (map.empty()) return fallback;
  for (const QRect &s : screens) {
    // Edges as numbers: a screen runs from left to left + width (QRect's right() is one less).
    const qint64 sl = s.x(), st = s.y(), sr = sl + s.width(), sb = st + s.height();
    if (x < sr && qint64(x) + w > sl && y < sb && qint64(y) + h > st) return QRect(x, y, w, h);
  }
  *offScreen = true;
  return fallback;
}

void AppTheme::init(bool dark) {
  primaryColor = QColor(dark ? 0xFF2196F3u : 0xFF0D47A1u);
  pastTextColor = QColor(dark ? 0xFF9E9E9Eu : 0xFF616161u);
  if (dark)
    textColor.reset();
  else
    textColor = QColor(Qt::black);
}

AppTheme &AppTheme::g() {
  static AppTheme theme;
  return theme;
}

void Setting::cfgRefresh() {
  if (cfgInit_.darkMode) {
    iconActiveColor = QColor(0xFF2196F3u);
    iconInactiveColor.reset();
  } else {
    iconActiveColor.reset();
    iconInactiveColor = QColor(0xFF9E9E9Eu);
  }
  AppTheme::g().init(cfgInit_.darkMode);
  themeData = themeGen(cfgInit_.darkMode, cfgInit_.fontName);
  vxeThemeData = EditorThemeValues{qreal(fontSize), qreal(indentWidth)};
  if (onThemeChanged) onThemeChanged();
  // The whole screen tree rebuilds once, after the themes are all in place.
  QTimer::singleShot(0, this, [this] {
    if (onAppRefresh) onAppRefresh();
  });
}

int Setting::win32TopColor(bool inPopup) const {
  if (cfgInit_.darkMode) return 0x303030;
  return inPopup ? 0xFFFFFF : 0x3C3C3C;
}

QCoro::Task<> Setting::restoreWinFrameFromDb(WinFrameHost &host, bool keepPlaced) {
  Db *db = Db::g();
  if (!db) throw std::runtime_error("the database is not open");
  auto work = [&](Txn txn) -> QCoro::Task<std::optional<QString>> {
    co_return db->lconfigGetStr(txn, LConfigItem::winInfo, std::nullopt);
  };
  const std::optional<QString> winInfo = co_await db->trans(work);
  if (!winInfo && keepPlaced) {
    host.show();
    co_return;
  }
  bool offScreen = false;
  const QRect frame = winFrameFromInfo(winInfo.value_or(QStringLiteral("{}")), host.screens(), &offScreen);
  if (offScreen) logger.w(QStringLiteral("restoreWin - out of pos screen. set default pos"));
  host.setFrame(frame);
  host.show();
}

QString Setting::titleDesc() const {
  QString s;
  if (!appId_.isEmpty()) s += QStringLiteral("[aid:%1]").arg(appId_);
  if (channel_ == QStringLiteral("beta")) s += QStringLiteral("[Preview]");
  if (cfgDev_.mode) {
    if (cfgDev_.mode->dev) s += QStringLiteral("[D]");
    if (cfgDev_.mode->test)
      s += QStringLiteral("[T]");
    else if (cfgDev_.mode->devServer)
      s += QStringLiteral("[DevSer]");
  }
  if (netServerName && *netServerName != QLatin1String("prod"))
    s += QStringLiteral("(%1)").arg(*netServerName);
  if (isDev()) {
    static const QString kBuildStamp = QStringLiteral("24-01-23T13");
    s += QStringLiteral("-") + kBuildStamp.mid(3).replace(QLatin1Char('-'), QLatin1Char('.'));
  }
  return s;
}
