#include "app/notetab/split_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numeric>

void splitStartClamp(std::vector<SplitSize> &sizes, const std::function<void(int, double)> &onChanged) {
  for (size_t i = 0; i < sizes.size(); ++i) {
    SplitSize &s = sizes[i];
    if (s.fixed || s.size == 0 || s.size >= SplitBar::kMin) continue;
    s.size = SplitBar::kMin;
    if (onChanged) onChanged(int(i), s.size);
  }
}

double splitDragSize(double start, double delta, bool reversed) {
  const double size = start + (reversed ? -delta : delta);
  return start > 0 ? std::max(size, SplitBar::kMin) : size;
}

void splitScale(std::vector<SplitSize> &sizes, double extent,
                const std::function<void(int, double)> &onChanged) {
  const double sum = std::accumulate(sizes.begin(), sizes.end(), 0.0,
                                     [](double a, const SplitSize &s) { return a + s.size; });
  // A bar not laid out yet has no extent: scaling to it would wipe the weights for good.
  if (sum <= 0 || extent <= 0 || std::abs(sum - extent) < 1e-9) return;
  for (size_t i = 0; i < sizes.size(); ++i) {
    sizes[i].size = extent / sum * sizes[i].size;
    if (onChanged) onChanged(int(i), sizes[i].size);
  }
}

std::vector<int> splitExtents(const std::vector<SplitSize> &sizes, int extent, bool proportional) {
  const int n = int(sizes.size());
  const int room = std::max(0, extent - SplitBar::kDivider * std::max(0, n - 1));
  std::vector<int> out(n, 0);
  if (proportional) {
    long flexSum = 0;
    for (const SplitSize &s : sizes) flexSum += std::max(0L, long(s.size));
    int used = 0;
    for (int i = 0; i < n; ++i) {
      out[i] = flexSum > 0 ? int(double(room) * std::max(0L, long(sizes[i].size)) / double(flexSum)) : 0;
      used += out[i];
    }
    if (n > 0) out[n - 1] += room - used;  // rounding left-overs go to the last panel
    return out;
  }
  int fixedSum = 0, fills = 0;
  for (const SplitSize &s : sizes) {
    if (s.size == 0)
      ++fills;
    else
      fixedSum += int(s.size);
  }
  const int rest = std::max(0, room - fixedSum);
  for (int i = 0; i < n; ++i) out[i] = sizes[i].size == 0 ? (fills ? rest / fills : 0) : int(sizes[i].size);
  return out;
}

SplitBar::SplitBar(std::vector<QWidget *> panels, std::vector<SplitSize> sizes, Options options,
                   QWidget *parent)
    : QWidget(parent), panels_(std::move(panels)), sizes_(std::move(sizes)), options_(std::move(options)) {
  Q_ASSERT(panels_.size() == sizes_.size());
  // Weights are ratios: only pixel sizes have a minimum.
  if (!options_.proportional) splitStartClamp(sizes_, options_.onChanged);
  for (QWidget *p : panels_) p->setParent(this);
  for (size_t i = 0; i + 1 < panels_.size(); ++i) {
    QWidget *h = nullptr;
    if (!sizes_[i].fixed) {
      h = new QWidget(this);
      h->setObjectName(QStringLiteral("splitHandle%1").arg(i));
      h->setCursor(options_.horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
      h->setAttribute(Qt::WA_Hover);
      h->setMouseTracking(true);
      h->installEventFilter(this);
    }
    handles_.push_back(h);
  }
}

QWidget *SplitBar::handle(int i) const {
  return i >= 0 && i < int(handles_.size()) ? handles_[i] : nullptr;
}

void SplitBar::resizeEvent(QResizeEvent *) {
  relayout();
}

void SplitBar::relayout() {
  const int extent = options_.horizontal ? width() : height();
  const int across = options_.horizontal ? height() : width();
  if (options_.proportional) splitScale(sizes_, extent, options_.onChanged);
  const std::vector<int> ext = splitExtents(sizes_, extent, options_.proportional);
  int pos = 0;
  for (size_t i = 0; i < panels_.size(); ++i) {
    const QRect r = options_.horizontal ? QRect(pos, 0, ext[i], across) : QRect(0, pos, across, ext[i]);
    panels_[i]->setGeometry(r);
    pos += ext[i];
    if (i + 1 < panels_.size()) {
      if (QWidget *h = handles_[i]) {
        h->setGeometry(options_.horizontal ? QRect(pos, 0, kHandle, across) : QRect(0, pos, across, kHandle));
        h->raise();
      }
      pos += kDivider;
    }
  }
  update();
}

void SplitBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QColor divider = palette().color(QPalette::Mid);
  for (size_t i = 0; i + 1 < panels_.size(); ++i) {
    const QRect r = panels_[i]->geometry();
    const QRect line = options_.horizontal ? QRect(r.right() + 1, 0, kDivider, height())
                                           : QRect(0, r.bottom() + 1, width(), kDivider);
    p.fillRect(line, divider);
  }
  if (QWidget *h = handle(hoverIndex_)) p.fillRect(h->geometry(), QColor(158, 158, 158, 120));
}

bool SplitBar::eventFilter(QObject *watched, QEvent *e) {
  const auto it = std::find(handles_.begin(), handles_.end(), watched);
  if (it == handles_.end()) return QWidget::eventFilter(watched, e);
  const int i = int(it - handles_.begin());
  switch (e->type()) {
    case QEvent::Enter:
      hoverIndex_ = i;
      if (options_.onHover) options_.onHover(i, true);
      update();
      break;
    case QEvent::Leave:
      hoverIndex_ = -1;
      if (options_.onHover) options_.onHover(i, false);
      update();
      break;
    case QEvent::MouseButtonPress: {
      auto *m = static_cast<QMouseEvent *>(e);
      dragIndex_ = options_.reversed ? i + 1 : i;
      dragStartPos_ = along(m->globalPosition().toPoint());
      dragStartSize_ = sizes_[dragIndex_].size;
      return true;
    }
    case QEvent::MouseMove: {
      if (dragIndex_ < 0) break;
      auto *m = static_cast<QMouseEvent *>(e);
      const double size = splitDragSize(dragStartSize_, along(m->globalPosition().toPoint()) - dragStartPos_,
                                        options_.reversed);
      sizes_[dragIndex_].size = size;
      if (options_.onChanged) options_.onChanged(dragIndex_, size);
      relayout();
      return true;
    }
    case QEvent::MouseButtonRelease:
      dragIndex_ = -1;
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}
