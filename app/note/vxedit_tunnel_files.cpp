// The editor bridge's files: attachments and server files made local through the note store,
// decoded as images, shown in a dialog, copied into the downloads folder, published files
// fetched from the server, and pasted bytes handed to the file insert dialog.
#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "app/guarded.h"
#include "app/note/note_controller.h"
#include "app/note/note_host.h"
#include "app/note/vxedit_tunnel.h"
#include "cobase/coHttp.h"
#include "cobase/file_view.h"
#include "cobase/ml.h"
#include "coui/image_view.h"
#include "vxedit/items/inline_file.h"
#include "vxnote/note.h"
#include "vxproto/msg_club.h"

namespace {

QByteArray fileBytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Cannot read " + path + ": " + file.errorString()).toStdString());
  return file.readAll();
}

/// The first frame of an image file's bytes; later frames are ignored. Throws when the bytes
/// are no image the toolkit reads.
QImage imageDecode(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QImage image = reader.read();
  if (image.isNull())
    throw std::runtime_error(("Cannot decode the image: " + reader.errorString()).toStdString());
  return image;
}

QCoro::Task<QString> attachmentPath(QString fileId) {
  Note::EnsureDownloadRes res = co_await Note::g()->ensureDownloadFile(fileId);
  QString path = res.path;
  co_return path;
}

QCoro::Task<QImage> attachmentImage(QString fileId) {
  QString path = co_await attachmentPath(fileId);
  QImage image = imageDecode(fileBytes(path));
  co_return image;
}

}  // namespace

QCoro::Task<QImage> VxeditTunnel::loadImage(QString fileId) {
  QImage image = co_await attachmentImage(fileId);
  co_return image;
}

QCoro::Task<QImage> VxeditTunnel::loadInlineImage(QString fileId) {
  QImage image = co_await attachmentImage(fileId);
  co_return image;
}

QCoro::Task<QImage> VxeditTunnel::loadImageFromKey(FileKey key) {
  Json keyMap = key.toJson();
  QString path = co_await ensureDownloadFileKey(Note::g()->env(), keyMap);
  QImage image = imageDecode(fileBytes(path));
  co_return image;
}

QCoro::Task<IntSize> VxeditTunnel::imageSizeFileId(QString fileId) {
  QImage image = co_await attachmentImage(fileId);
  IntSize size{image.width(), image.height()};
  co_return size;
}

QCoro::Task<TunnelFileInfo> VxeditTunnel::pubLoadFile(QString pubKey, QString fileId) {
  CmdPubImg cmd;
  cmd.pubKey = pubKey;
  cmd.strId = fileId;
  ResPubImg res = co_await sendCmdR(Note::g()->env(), cmd);
  TunnelFileInfo info;
  info.setName(res.name);
  const bool isImg = fileNameIsImg(res.name);
  info.setIsImg(isImg);
  if (isImg) {
    QString url = res.url;
    QByteArray bytes = co_await httpDownloadBuf(url);
    info.setImg(imageDecode(bytes));
  }
  co_return info;
}

QCoro::Task<> VxeditTunnel::displayImage(VxeViewContext context, bool isFileKey, QString fileIdOrKey,
                                         QImage image, QString title) {
  QWidget *ctx = context ? context : NoteHost::g().context();
  if (!ctx) co_return;
  // The dialog stays open while the file is fetched (by the bridge installed then).
  std::function<void()> download = [isFileKey, fileIdOrKey] {
    appSpawn(VxeTunnel::g().downloadFileAndView(isFileKey, fileIdOrKey));
  };
  co_await imageViewDialog(ctx, title, image, download);
}

QCoro::Task<> VxeditTunnel::downloadFileAndView(bool isFileKey, QString fileIdOrKey) {
  QString path, name;
  if (isFileKey) {
    Json keyMap = Json::parse(fileIdOrKey.toStdString());
    FileKey key = FileKey::fromJson(keyMap);
    name = QString::fromStdString(key.name);
    path = co_await ensureDownloadFileKey(Note::g()->env(), keyMap);
  } else {
    Note::EnsureDownloadRes res = co_await Note::g()->ensureDownloadFile(fileIdOrKey);
    path = res.path;
    name = res.item->getName();
  }
  copyImageAndView(path, NoteHost::g().downloadsFolder(), name);
}

QCoro::Task<> VxeditTunnel::fileInsertData(VxeController *controller, QByteArray bytes) {
  auto *note = dynamic_cast<NoteController *>(controller);
  if (!note) throw std::runtime_error("pasted files go into notes only");
  auto dialog = NoteDialogs::g().imagePaste;
  if (!dialog) co_return;
  QString name = QStringLiteral("clipboardImage.png");
  QString path;
  co_await dialog(*note, bytes, name, path);
}
