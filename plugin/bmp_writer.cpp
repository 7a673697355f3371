#include "plugin/bmp_writer.h"

#include <QtEndian>

namespace {
constexpr int kFileHeader = 14, kInfoHeader = 40;

template <typename T>
void put(QByteArray &out, T v) {
  char b[sizeof(T)];
  qToLittleEndian(v, b);
  out.append(b, sizeof b);
}
}  // namespace

int bmpColourBits(int bits) {
  for (int b : {1, 4, 8, 16, 24})
    if (bits <= b) return b;
  return 32;
}

qsizetype bmpImageSize(int width, int height, int colourBits) {
  return ((qsizetype(width) * colourBits + 31) / 32) * 4 * height;
}

QByteArray bmpFile(int width, int height, int colourBits, const QByteArray &rows,
                   const QList<quint32> &palette) {
  const quint32 coloursUsed = colourBits < 24 ? 1u << colourBits : 0;
  const quint32 imageSize = quint32(bmpImageSize(width, height, colourBits));
  const quint32 offset = kFileHeader + kInfoHeader + coloursUsed * 4;
  QByteArray out;
  out.reserve(qsizetype(offset + imageSize));
  out.append("BM", 2);
  put<quint32>(out, offset + imageSize);
  put<quint16>(out, 0);
  put<quint16>(out, 0);
  put<quint32>(out, offset);
  put<quint32>(out, kInfoHeader);
  put<qint32>(out, width);
  put<qint32>(out, height);
  put<quint16>(out, 1);  // planes
  put<quint16>(out, quint16(colourBits));
  put<quint32>(out, 0);  // BI_RGB
  put<quint32>(out, imageSize);
  put<qint32>(out, 0);  // pixels per metre, x and y
  put<qint32>(out, 0);
  put<quint32>(out, coloursUsed);
  put<quint32>(out, 0);  // important colours
  for (quint32 i = 0; i < coloursUsed; ++i) put<quint32>(out, i < quint32(palette.size()) ? palette[i] : 0);
  QByteArray pixels = rows.left(imageSize);
  pixels.append(QByteArray(imageSize - pixels.size(), '\0'));
  out.append(pixels);
  return out;
}

QByteArray bmpFromImage(const QImage &image, int colourBits) {
  Q_ASSERT(colourBits == 24 || colourBits == 32);
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  const qsizetype stride = bmpImageSize(w, 1, colourBits);
  QByteArray rows(stride * h, '\0');
  for (int y = 0; y < h; ++y) {
    // Bottom-up: the last picture row is the first in the file.
    char *row = rows.data() + stride * (h - 1 - y);
    const QRgb *src = reinterpret_cast<const QRgb *>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      char *px = row + x * (colourBits / 8);
      px[0] = char(qBlue(src[x]));
      px[1] = char(qGreen(src[x]));
      px[2] = char(qRed(src[x]));
      if (colourBits == 32) px[3] = char(qAlpha(src[x]));
    }
  }
  return bmpFile(w, h, colourBits, rows);
}
