#include "vxstore/setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <stdexcept>

#include "cobase/coYaml.h"
#include "cobase/json_parse.h"
#include "cobase/single.h"
#include "vxstore/safe_file.h"

namespace {

Setting *gSetting = nullptr;

[[noreturn]] void damaged(const QString &path, const QString &why) {
  throw std::runtime_error(QStringLiteral("%1 is damaged: %2").arg(path, why).toStdString());
}

// A file name made from a key that arrives in synchronised data: only a safe set of characters,
// and the path must stay inside its folder.
QString fileInside(const QString &folder, const QString &key, const QString &suffix) {
  static const QRegularExpression kSafe(
      QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_\\-][A-Za-z0-9._\\-]*")));
  if (!kSafe.match(key).hasMatch())
    throw std::runtime_error(QStringLiteral("the file key \"%1\" is not valid").arg(key).toStdString());
  const QString base = QDir::cleanPath(QDir(folder).absolutePath());
  const QString path = QDir::cleanPath(QDir(base).filePath(key + suffix));
  if (QFileInfo(path).absolutePath() != base)
    throw std::runtime_error(QStringLiteral("the file key \"%1\" is not valid").arg(key).toStdString());
  return path;
}

}  // namespace

Setting::Setting() {
  gSetting = this;
}

Setting::~Setting() {
  if (gSetting == this) gSetting = nullptr;
}

Setting *Setting::g() {
  return gSetting;
}

const QString &Setting::appDataPath() const {
  Q_ASSERT(!appDataPath_.isEmpty());
  return appDataPath_;
}
const QString &Setting::workPath() const {
  Q_ASSERT(!workPath_.isEmpty());
  return workPath_;
}
const QString &Setting::uploadPath() const {
  Q_ASSERT(!uploadPath_.isEmpty());
  return uploadPath_;
}
const QString &Setting::previewPath() const {
  Q_ASSERT(!previewPath_.isEmpty());
  return previewPath_;
}
const QString &Setting::tempPath() const {
  Q_ASSERT(!tempPath_.isEmpty());
  return tempPath_;
}

CfgInit &Setting::cfgInit() {
  return cfgInit_;
}

SecretStore &Setting::secrets() {
  if (!secrets_) secrets_.emplace(appDataPath());
  return *secrets_;
}

QString Setting::exVxGetPath() {
  const QString env = qEnvironmentVariable("LOCALAPPDATA");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString Setting::settingPath() const {
  return appDataPath() + QStringLiteral("/setting.yml");
}

QCoro::Task<> Setting::init() {
  if (Single::runType != RunType::prod) useVx = false;
  appDataPath_ = QDir(exVxGetPath()).filePath(QStringLiteral("Vellumix"));
  secrets_.reset();
  const QString appIdFile = QDir::current().filePath(QStringLiteral("app.id"));
  if (QFile::exists(appIdFile)) {
    appId_ = QString::fromUtf8(safeFileRead(appIdFile)).trimmed();
    appDataPath_ += appId_;
  }
  co_await cfgInitLoad();
  workPath_ = QDir(appDataPath_).filePath(QStringLiteral("work"));
  if (cfgInit_.serverName != QLatin1String("prod")) workPath_ += QStringLiteral("_") + cfgInit_.serverName;
  uploadPath_ = QDir(workPath_).filePath(QStringLiteral("upload"));
  previewPath_ = QDir(workPath_).filePath(QStringLiteral("preview"));
  tempPath_ = QDir(workPath_).filePath(QStringLiteral("temp"));
  logPath_ = QDir(appDataPath_).filePath(QStringLiteral("log"));
  // The data folder first, so that it is made private too rather than as a parent of the work
  // folder by the umask.
  for (const QString &folder : {appDataPath_, workPath_, uploadPath_, previewPath_, tempPath_})
    privateFolderMake(folder);
  Cl::g().initLogger(logPath_);
  channelLoad();
  noUpdateConfirmLoad();
  co_await cfgDevLoad();
  co_await transLoad();
  devInit();
  initDone_ = true;
}

std::optional<Json> Setting::prefLoad() {
  const QString path = QDir(appDataPath()).filePath(QStringLiteral("pref.json"));
  if (!QFile::exists(path)) return std::nullopt;
  Json doc;
  try {
    doc = jsonParseLinear(safeFileRead(path).toStdString());
  } catch (const Json::parse_error &e) {
    // The byte, not the parser's excerpt: the file holds the protected login cookie.
    damaged(path, QStringLiteral("not JSON (reading stopped at byte %1)").arg(e.byte));
  } catch (const Json::exception &) {
    damaged(path, QStringLiteral("not JSON (a number is out of range)"));
  }
  if (!doc.is_object() || !doc.contains("json") || !doc["json"].is_object())
    damaged(path, QStringLiteral("no object \"json\""));
  return doc["json"];
}

QCoro::Task<> Setting::cfgInitLoad() {
  cfgInit_ = CfgInit{};
  if (const std::optional<Json> json = prefLoad()) {
    try {
      cfgInit_ = CfgInit::fromJson(*json, secrets());
    } catch (const std::exception &e) {
      damaged(QDir(appDataPath()).filePath(QStringLiteral("pref.json")), QString::fromUtf8(e.what()));
    }
  }
  cfgRefresh();
  co_return;
}

QCoro::Task<> Setting::cfgInitSave() {
  const Json doc{{"json", cfgInit_.toJson(secrets())}};
  safeFileWrite(QDir(appDataPath()).filePath(QStringLiteral("pref.json")),
                QByteArray::fromStdString(doc.dump()));
  co_return;
}

QCoro::Task<> Setting::cfgDevLoad() {
  cfgDev_ = CfgDev{};
  const QString path = settingPath();
  if (!QFile::exists(path)) co_return;
  try {
    if (!QFileInfo(path).isReadable()) co_return;  // a file we may not read is not reported
    Json map = Json::object();
    co_await yamlLoadIntoFromFile(map, path);
    try {
      cfgDev_ = CfgDev::fromJson(map);
    } catch (const std::exception &e) {
      damaged(path, QString::fromUtf8(e.what()));
    }
    const QString font = QDir(appDataPath()).filePath(QStringLiteral("fonts/custom.font"));
    if (QFile::exists(font)) {
      if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("the custom font needs a screen application");
      const int id = QFontDatabase::addApplicationFontFromData(fetchFont(font));
      const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
      if (families.isEmpty())
        throw std::runtime_error(QStringLiteral("%1 is not a font").arg(font).toStdString());
      // The font keeps its own family name; "custom" is made to stand for it.
      QFont::insertSubstitution(QStringLiteral("custom"), families.first());
    }
  } catch (const std::exception &e) {
    logger.ex(QStringLiteral("failed to read setting"), e);
  }
}

QCoro::Task<> Setting::cfgDevSave() {
  safeFileWrite(settingPath(), yaml2str(cfgDev_.toJson()).toUtf8());
  devInit();
  co_return;
}

void Setting::devInit() {
  if (onDevInit) onDevInit(isDevDebug());
}

QCoro::Task<> Setting::transLoad() {
  if (!isDev()) co_return;
  const QString path = QDir(appDataPath()).filePath(QStringLiteral("trans.yml"));
  if (!QFile::exists(path)) co_return;
  Json map = Json::object();
  co_await yamlLoadIntoFromFile(map, path);
  auto text = [&](const char *key) {
    if (!map.contains(key) || !map[key].is_string())
      damaged(path, QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(map[key].get<std::string>());
  };
  transPapagoId = text("naverId");
  transPapagoSecret = text("naverSecret");
  transGoogleKey = text("googleKey");
  if (map.contains("engine") && !map["engine"].is_null()) transEngine = text("engine");
}

void Setting::channelLoad() {
  channel_.reset();
  const QString path = QDir(appDataPath()).filePath(QStringLiteral("channel.use"));
  if (QFile::exists(path)) channel_ = QString::fromUtf8(safeFileRead(path));
}

void Setting::channelSave(const std::optional<QString> &value) {
  if (value == channel_) return;
  const QString path = QDir(appDataPath()).filePath(QStringLiteral("channel.use"));
  if (value)
    safeFileWrite(path, value->toUtf8());
  else
    safeFileRemove(path);
  channel_ = value;
}

void Setting::noUpdateConfirmLoad() {
  noUpdateConfirm_ = QFile::exists(QDir(appDataPath()).filePath(QStringLiteral("noUpdateConfirm.flag")));
}

void Setting::noUpdateConfirmSave(bool flag) {
  if (flag == noUpdateConfirm_) return;
  const QString path = QDir(appDataPath()).filePath(QStringLiteral("noUpdateConfirm.flag"));
  if (flag)
    safeFileWrite(path, QByteArray());
  else
    safeFileRemove(path);
  noUpdateConfirm_ = flag;
}

QByteArray Setting::fetchFont(const QString &file) {
  return safeFileRead(file);
}

QString Setting::attachPath(const QString &key) const {
  return fileInside(workPath(), key, QStringLiteral(".ddt"));
}

QString Setting::getPreviewPath(const QString &id) const {
  return fileInside(previewPath(), id, QStringLiteral(".ddt"));
}

QString Setting::getUploadPath(const QString &name) const {
  return fileInside(uploadPath(), name, QStringLiteral(".tmp"));
}

QString Setting::getTempPath() const {
  return QDir(tempPath()).filePath(QStringLiteral("clipboardImage.png"));
}

bool Setting::isDev() const {
  return cfgDev_.switches().dev || Single::runType != RunType::prod;
}

bool Setting::isDevDebug() const {
  return isDev() && cfgDev_.switches().debug;
}

bool Setting::isDevOrPreview() const {
  return cfgDev_.switches().dev || channel_ == QStringLiteral("beta");
}

QString Setting::displayLang() const {
  return language && !language->isEmpty() ? *language : systemLangSafe();
}

QString Setting::systemLangSafe() const {
  return systemLanguage == QStringLiteral("ko") ? QStringLiteral("ko") : QStringLiteral("en");
}
