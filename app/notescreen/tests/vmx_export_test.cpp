#include "app/notescreen/vmx_export.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "vxnote/note_item.h"

namespace {

quint16 r16(const QByteArray &b, int at) {
  return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 r32(const QByteArray &b, int at) {
  return qFromLittleEndian<quint32>(b.constData() + at);
}

// The one entry of a ZIP archive as its central directory tells it.
struct Entry {
  QString name;
  quint16 method = 0;
  quint32 mode = 0, packed = 0, size = 0, crc = 0;
  QByteArray content;
  int entries = 0;
};

Entry readZip(const QByteArray &zip) {
  Entry e;
  const int end = zip.size() - 22;
  EXPECT_EQ(r32(zip, end), 0x06054b50u);
  e.entries = r16(zip, end + 10);
  const int central = int(r32(zip, end + 16));
  EXPECT_EQ(r32(zip, central), 0x02014b50u);
  e.method = r16(zip, central + 10);
  e.crc = r32(zip, central + 16);
  e.packed = r32(zip, central + 20);
  e.size = r32(zip, central + 24);
  const int nameLen = r16(zip, central + 28);
  e.mode = r32(zip, central + 38) >> 16;
  e.name = QString::fromUtf8(zip.mid(central + 46, nameLen));
  const int local = int(r32(zip, central + 42));
  const int data = local + 30 + r16(zip, local + 26) + r16(zip, local + 28);
  QByteArray out(int(e.size), Qt::Uninitialized);
  z_stream zs{};
  inflateInit2(&zs, -MAX_WBITS);
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
  zs.avail_in = e.packed;
  zs.next_out = reinterpret_cast<Bytef *>(out.data());
  zs.avail_out = uInt(out.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  inflateEnd(&zs);
  e.content = out;
  return e;
}

NoteItem::Ptr noteNamed(const QString &name) {
  RecordNote rec;
  rec.id = 5;
  rec.setType("kn");
  auto item = std::make_shared<NoteItem>(rec);
  item->attr["name"] = name.toStdString();
  return item;
}

TEST(VmxExport, PlainFileNamesStayInTheirFolder) {
  const std::pair<QString, QString> cases[] = {
      {"Plan", "Plan"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"a/b\\c:d", "a_b_c_d"},
      {"..", "note"},
      {"", "note"},
      {" x. ", "x"},
      {"tab\there", "tab_here"},
      {"회의록", "회의록"},
  };
  for (const auto &[in, out] : cases) EXPECT_EQ(plainFileName(in), out) << in.toStdString();
}

TEST(VmxExport, OneDeflatedJsonEntryWithModeAndExactSizeForANonAsciiName) {
  QTemporaryDir dir;
  NoteItem::Ptr note = noteNamed("회의록 2024");
  Json doc = Json::object();
  doc["u"] = 1;
  doc["c"] = Json::array({"안녕하세요"});
  const VmxContent content = vmxContent(*note, doc);
  EXPECT_FALSE(content.decrypted);
  const QString path =
      vmxWrite(dir.path(), note->getName(), content.json, QDateTime(QDate(2024, 5, 9), QTime(10, 20, 30)));
  EXPECT_EQ(QFileInfo(path).fileName(), "회의록 2024.vmx");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const Entry e = readZip(f.readAll());
  EXPECT_EQ(e.entries, 1);
  EXPECT_EQ(e.name, "json");
  EXPECT_EQ(e.method, 8);
  EXPECT_EQ(e.mode, 0100644u);
  EXPECT_EQ(e.size, quint32(content.json.size()));
  EXPECT_EQ(e.content, content.json);
  EXPECT_EQ(e.crc, quint32(crc32(0, reinterpret_cast<const Bytef *>(content.json.constData()),
                                 uInt(content.json.size()))));
  const Json back = Json::parse(e.content.toStdString());
  EXPECT_EQ(back["attr"]["name"], "회의록 2024");
  EXPECT_EQ(back["document"]["c"][0], "안녕하세요");
  EXPECT_EQ(back.begin().key(), "attr");
}

TEST(VmxExport, ANameWithPathSeparatorsLandsInTheFolder) {
  QTemporaryDir dir;
  const QString path = vmxWrite(dir.path(), "../../escape", "{}", QDateTime::currentDateTime());
  EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
  EXPECT_TRUE(QFile::exists(path));
}

TEST(VmxExport, AnUnlockedEncryptedNoteIsExportedAsPlainAndSaysSo) {
  NoteItem::Ptr note = noteNamed("secret");
  note->attr["enc"] = true;
  note->password = QString("pw");
  const VmxContent content = vmxContent(*note, Json::object());
  EXPECT_TRUE(content.decrypted);
  EXPECT_EQ(Json::parse(content.json.toStdString())["attr"]["enc"], false);
  EXPECT_TRUE(note->attrGetBool(FieldDefBool::enc));  // the note itself stays encrypted
}

}  // namespace
