#pragma once
// The BMP file image of a bitmap: file header, 40-byte info header, colour table, pixel rows.
#include <QByteArray>
#include <QImage>

/// The colour bits a bitmap of `bitsPerPixel` (planes times bits) is stored with: the next of
/// 1, 4, 8, 16, 24 and 32.
int bmpColourBits(int bitsPerPixel);

/// Bytes of the pixel rows: each row padded to a multiple of 4 bytes.
qsizetype bmpImageSize(int width, int height, int colourBits);

/// The file image of `rows` (bottom-up rows of `colourBits`, already padded) with `palette`
/// entries (0x00RRGGBB) when the colour bits are below 24.
QByteArray bmpFile(int width, int height, int colourBits, const QByteArray &rows,
                   const QList<quint32> &palette = {});

/// A picture as a 32-bit or 24-bit BMP file image (rows bottom-up, blue first).
QByteArray bmpFromImage(const QImage &image, int colourBits = 32);
