#pragma once
// What one paste reads of the system clipboard. The HTML check and the image check of a paste
// share one reader: the clipboard's formats are listed once and each value is fetched at most
// once (asking a platform clipboard is a round trip to its owner). When the clipboard changes,
// everything cached is forgotten, so a reader kept across a change never answers the old
// content.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

class QClipboard;

class VxeClipReader : public QObject {
  Q_OBJECT
 public:
  /// The image formats a paste takes, in the order it prefers them.
  static const QStringList &imageFormats();

  /// Reads `clipboard` (the application's when null); the clipboard must outlive the reader.
  explicit VxeClipReader(QClipboard *clipboard = nullptr);

  /// True when the clipboard offers the format (a MIME type).
  bool canProvide(const QString &mimeType);
  /// The clipboard's value in the format; empty when it does not offer it.
  QByteArray read(const QString &mimeType);
  /// The clipboard's HTML; none when it offers no HTML.
  std::optional<QString> html();
  /// The first of `imageFormats` the clipboard offers; none when it offers none of them.
  std::optional<QString> imageFormat();

 private:
  const QStringList &formats();
  void forget();

  QClipboard *clipboard_;
  std::optional<QStringList> formats_;
  QHash<QString, QByteArray> values_;
  std::optional<std::optional<QString>> html_;
};
