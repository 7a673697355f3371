#include "app/notescreen/vmx_export.h"

#include <zlib.h>
#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include "vxnote/note_item.h"

QString plainFileName(const QString &name) {
  QString out;
  out.reserve(name.size());
  for (const QChar ch : name) {
    const bool bad = ch.unicode() < 0x20 || ch == u'/' || ch == u'\\' || ch == u':' || ch == u'*' ||
                     ch == u'?' || ch == u'"' || ch == u'<' || ch == u'>' || ch == u'|' ||
                     ch.unicode() == 0x7f;
    out += bad ? QChar(u'_') : ch;
  }
  while (!out.isEmpty() && (out.front() == u'.' || out.front().isSpace())) out.remove(0, 1);
  while (!out.isEmpty() && (out.back() == u'.' || out.back().isSpace())) out.chop(1);
  if (out.isEmpty()) out = QStringLiteral("note");
  return out;
}

namespace {

void put16(QByteArray &b, quint16 v) {
  const quint16 le = qToLittleEndian(v);
  b.append(reinterpret_cast<const char *>(&le), 2);
}
void put32(QByteArray &b, quint32 v) {
  const quint32 le = qToLittleEndian(v);
  b.append(reinterpret_cast<const char *>(&le), 4);
}

// Raw deflate (no zlib header), as a ZIP entry stores it.
QByteArray deflateRaw(const QByteArray &in) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  QByteArray out(int(deflateBound(&zs, uLong(in.size()))), Qt::Uninitialized);
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
  zs.avail_in = uInt(in.size());
  zs.next_out = reinterpret_cast<Bytef *>(out.data());
  zs.avail_out = uInt(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(int(zs.total_out));
  return out;
}

}  // namespace

QByteArray zipOneEntry(const QString &entryName, const QByteArray &content, const QDateTime &mtime) {
  const QByteArray name = entryName.toUtf8();
  const QByteArray packed = deflateRaw(content);
  const quint32 crc =
      quint32(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
  const QDateTime local = mtime.toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  const quint16 dosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
  const quint16 dosDate = quint16(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
  const quint16 utf8Names = 0x0800;

  QByteArray zip;
  put32(zip, 0x04034b50);  // local file header
  put16(zip, 20);
  put16(zip, utf8Names);
  put16(zip, 8);  // deflate
  put16(zip, dosTime);
  put16(zip, dosDate);
  put32(zip, crc);
  put32(zip, quint32(packed.size()));
  put32(zip, quint32(content.size()));
  put16(zip, quint16(name.size()));
  put16(zip, 0);
  zip += name;
  zip += packed;

  const quint32 centralAt = quint32(zip.size());
  put32(zip, 0x02014b50);     // central directory header
  put16(zip, (3 << 8) | 20);  // made on Unix, so the external attributes carry the file mode
  put16(zip, 20);
  put16(zip, utf8Names);
  put16(zip, 8);
  put16(zip, dosTime);
  put16(zip, dosDate);
  put32(zip, crc);
  put32(zip, quint32(packed.size()));
  put32(zip, quint32(content.size()));
  put16(zip, quint16(name.size()));
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, 0);
  put32(zip, quint32(0100644) << 16);  // a regular file, mode 0644
  put32(zip, 0);                       // the local header's offset
  zip += name;
  const quint32 centralSize = quint32(zip.size()) - centralAt;

  put32(zip, 0x06054b50);  // end of central directory
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, 1);
  put16(zip, 1);
  put32(zip, centralSize);
  put32(zip, centralAt);
  put16(zip, 0);
  return zip;
}

VmxContent vmxContent(const NoteItem &note, const Json &document) {
  VmxContent out;
  Json attr = note.attr;
  if (note.attrGetBool(FieldDefBool::enc) && note.password) {
    attr["enc"] = false;
    out.decrypted = true;
  }
  Json obj = Json::object();
  obj["attr"] = attr;
  obj["document"] = document;
  out.json = QByteArray::fromStdString(obj.dump());
  return out;
}

QString vmxWrite(const QString &folder, const QString &noteName, const QByteArray &json,
                 const QDateTime &now) {
  const QString path = QDir(folder).filePath(plainFileName(noteName + QStringLiteral(".vmx")));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(("cannot write " + path).toStdString());
  const QByteArray zip = zipOneEntry(QStringLiteral("json"), json, now);
  if (file.write(zip) != zip.size() || !file.commit())
    throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
  return path;
}
