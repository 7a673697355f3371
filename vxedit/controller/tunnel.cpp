#include "vxedit/controller/tunnel.h"

#include <stdexcept>
#include <typeinfo>

#include "coui/cu.h"

namespace {
std::unique_ptr<VxeTunnel> &slot() {
  static std::unique_ptr<VxeTunnel> host;
  return host;
}
const QString kUnknown = QStringLiteral("<UNKNOWN>");

template <class T>
const T &fieldOrThrow(const std::optional<T> &v, const char *name) {
  if (!v) throw std::runtime_error(std::string("TunnelFileInfo.") + name + " is not set");
  return *v;
}

QCoro::Task<> runReported(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const std::exception &e) {
    cuDevE(QStringLiteral("Error"), std::nullopt, e);
  } catch (...) {
    cuDevE(QStringLiteral("Error"), std::nullopt, std::runtime_error("unknown error"));
  }
}
}  // namespace

QString TunnelFileInfo::name() const {
  return fieldOrThrow(name_, "name");
}
bool TunnelFileInfo::isImg() const {
  return fieldOrThrow(isImg_, "isImg");
}
QImage TunnelFileInfo::img() const {
  return fieldOrThrow(img_, "img");
}

VxeTunnel::~VxeTunnel() = default;

VxeTunnel &VxeTunnel::g() {
  if (!slot()) slot() = std::make_unique<VxeTunnel>();
  return *slot();
}

void VxeTunnel::spawn(QCoro::Task<> task) {
  runReported(std::move(task));
}

bool VxeTunnel::isDefault() {
  VxeTunnel &host = g();
  return typeid(host) == typeid(VxeTunnel);
}

void VxeTunnel::install(std::unique_ptr<VxeTunnel> host) {
  slot().reset();
  slot() = std::move(host);
}

QImage VxeTunnel::placeholderImage() {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::lightGray);
  return img;
}

std::optional<QString> VxeTunnel::docName(const QString &) {
  return kUnknown;
}
QString VxeTunnel::docPreview(const QString &, std::optional<qint64>) {
  return {};
}
std::optional<TunnelPubDocName> VxeTunnel::pubDocNameCache(const QString &, const QString &) {
  return std::nullopt;
}

QCoro::Task<QImage> VxeTunnel::loadImage(QString) {
  co_return placeholderImage();
}
QCoro::Task<QImage> VxeTunnel::loadInlineImage(QString) {
  co_return placeholderImage();
}
QCoro::Task<QImage> VxeTunnel::loadImageFromKey(FileKey) {
  co_return placeholderImage();
}
QCoro::Task<QString> VxeTunnel::fileNameGet(QString) {
  co_return kUnknown;
}
QCoro::Task<TunnelFileInfo> VxeTunnel::pubLoadFile(QString, QString) {
  co_return TunnelFileInfo{};
}
QCoro::Task<IntSize> VxeTunnel::imageSizeFileId(QString) {
  throw std::runtime_error("Not implemented");
  co_return IntSize{};
}
QCoro::Task<> VxeTunnel::displayImage(VxeViewContext, bool, QString, QImage, QString) {
  co_return;
}
QCoro::Task<> VxeTunnel::downloadFileAndView(bool, QString) {
  co_return;
}
QCoro::Task<> VxeTunnel::fileInsertData(VxeController *, QByteArray) {
  co_return;
}

QCoro::Task<> VxeTunnel::openNote(QString, std::optional<qint64>, std::optional<QString>,
                                  std::optional<QString>) {
  co_return;
}
QCoro::Task<> VxeTunnel::openPublish(QString) {
  co_return;
}
QCoro::Task<QString> VxeTunnel::pubDocName(QString, QString) {
  co_return kUnknown;
}
QCoro::Task<bool> VxeTunnel::popupUrlLink(VxeController *) {
  co_return false;
}

QCoro::Task<std::optional<bool>> VxeTunnel::popupUrlLinkModify(VxeViewContext, VxeLine *, int, int) {
  co_return false;
}
QCoro::Task<bool> VxeTunnel::popupDocLinkModify(int, QString, VxeLine *, Json) {
  co_return false;
}
QCoro::Task<> VxeTunnel::popupAlarmModify(VxeViewContext, QString, VxeLine *, int, Json, VxeController *) {
  co_return;
}
QCoro::Task<> VxeTunnel::imgPopupMenu(VxeViewContext, VxeLine *, Json, int, QPointF) {
  co_return;
}

QCoro::Task<QString> VxeTunnel::iconFavoriteGet() {
  co_return QString();
}
QCoro::Task<> VxeTunnel::iconFavoriteSet(QString) {
  co_return;
}
QCoro::Task<QString> VxeTunnel::transDo(QString) {
  co_return kUnknown;
}
