#include "vxedit/input/clip_reader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const QStringList &VxeClipReader::imageFormats() {
  static const QStringList formats{"image/png", "image/jpeg", "image/bmp", "image/webp"};
  return formats;
}

VxeClipReader::VxeClipReader(QClipboard *clipboard)
    : clipboard_(clipboard ? clipboard : QGuiApplication::clipboard()) {
  connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) forget();
  });
}

void VxeClipReader::forget() {
  formats_.reset();
  values_.clear();
  html_.reset();
}

const QStringList &VxeClipReader::formats() {
  if (!formats_) {
    const QMimeData *data = clipboard_->mimeData(QClipboard::Clipboard);
    formats_ = data ? data->formats() : QStringList{};
  }
  return *formats_;
}

bool VxeClipReader::canProvide(const QString &mimeType) {
  return formats().contains(mimeType);
}

QByteArray VxeClipReader::read(const QString &mimeType) {
  if (!canProvide(mimeType)) return {};
  auto it = values_.find(mimeType);
  if (it == values_.end()) {
    const QMimeData *data = clipboard_->mimeData(QClipboard::Clipboard);
    it = values_.insert(mimeType, data ? data->data(mimeType) : QByteArray{});
  }
  return *it;
}

std::optional<QString> VxeClipReader::html() {
  if (!html_) {
    const QMimeData *data =
        canProvide(QStringLiteral("text/html")) ? clipboard_->mimeData(QClipboard::Clipboard) : nullptr;
    html_ = data ? std::optional<QString>(data->html()) : std::nullopt;
  }
  return *html_;
}

std::optional<QString> VxeClipReader::imageFormat() {
  for (const QString &f : imageFormats())
    if (canProvide(f)) return f;
  return std::nullopt;
}
