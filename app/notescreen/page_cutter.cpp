#include "app/notescreen/page_cutter.h"

#include <cstring>

namespace {

constexpr quint32 kWhite = 0xffffffffu;  // RGBA 255,255,255,255 in any byte order

}  // namespace

bool checkWhiteLine(const QImage &image, int y) {
  if (y - (PageCutter::kCompareRows - 1) < 1 || y >= image.height()) {
    // Row 0 may not be among the compared rows: only an all-white row qualifies so high up.
    if (y < 0 || y >= image.height()) return false;
    const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] != kWhite) return false;
    return true;
  }
  const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
  for (int x = 0; x < image.width(); ++x) {
    const quint32 px = row[x];
    if (px == kWhite) continue;
    for (int k = 1; k < PageCutter::kCompareRows; ++k)
      if (reinterpret_cast<const quint32 *>(image.constScanLine(y - k))[x] != px) return false;
  }
  return true;
}

PageCutter::PageCutter(int width, int pageRows, std::function<void(const QImage &)> onPage)
    : width_(width),
      pageRows_(pageRows),
      onPage_(std::move(onPage)),
      buf_(width, 2 * pageRows + kCompareRows + pageRows, QImage::Format_RGBA8888) {
  Q_ASSERT(width > 0 && pageRows > kCompareRows);
}

void PageCutter::add(const QImage &photo) {
  const QImage rgba = photo.convertToFormat(QImage::Format_RGBA8888);
  const int rows = rgba.height();
  const int copyWidth = std::min(width_, rgba.width());
  int done = 0;
  while (done < rows) {
    // Make room by cutting the pages that are complete.
    while (rowsHeld() - start_ > pageRows_) cutOne(rowsHeld());
    const int room = buf_.height() - held_;
    if (room <= 0) {
      dropBelow(start_ - kCompareRows);
      continue;
    }
    const int take = std::min(room, rows - done);
    for (int r = 0; r < take; ++r) {
      uchar *dst = buf_.scanLine(held_ + r);
      std::memset(dst, 0xff, size_t(width_) * 4);
      std::memcpy(dst, rgba.constScanLine(done + r), size_t(copyWidth) * 4);
    }
    held_ += take;
    done += take;
  }
  while (rowsHeld() - start_ > pageRows_) cutOne(rowsHeld());
}

void PageCutter::finish(int contentRows) {
  const int end = std::min(contentRows, rowsHeld());
  while (start_ < end) cutOne(end);
}

void PageCutter::cutOne(int end) {
  Q_ASSERT(start_ >= base_ && start_ < end && end <= rowsHeld());
  int cut;
  if (end - start_ <= pageRows_) {
    cut = end;  // the last page holds every remaining row
  } else {
    const int tentative = start_ + pageRows_;
    cut = tentative;
    while (cut > start_ && !checkWhiteLine(buf_, cut - base_)) --cut;
    // No qualifying row strictly inside the page (a full-page picture): cut at its end, so that
    // every page advances.
    if (cut == start_) cut = tentative;
  }
  QImage page(width_, pageRows_, QImage::Format_RGBA8888);
  page.fill(Qt::white);
  for (int r = start_; r < cut; ++r)
    std::memcpy(page.scanLine(r - start_), buf_.constScanLine(r - base_), size_t(width_) * 4);
  start_ = cut;
  ++pages_;
  onPage_(page);
  dropBelow(start_ - kCompareRows);
}

void PageCutter::dropBelow(int row) {
  const int drop = std::clamp(row - base_, 0, held_);
  if (drop == 0) return;
  const int keep = held_ - drop;
  if (keep > 0) std::memmove(buf_.scanLine(0), buf_.constScanLine(drop), size_t(keep) * buf_.bytesPerLine());
  base_ += drop;
  held_ = keep;
}
