#include "vxedit/items/url_preview.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>
#include <array>

#include "cobase/cl.h"
#include "cobase/coHttp.h"
#include "render/render_host.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/icon_table.h"
#include "vxedit/views/label_box.h"

namespace {

ClLogger &urlPreviewLog() {
  static ClLogger l("urlPreview");
  return l;
}

constexpr QRgb kPrimary = 0xFF2196F3;
constexpr QRgb kSecondary = 0xFF03DAC6;
/// The text of a tag, or empty when absent.
QString tagText(const OgTags &tags, const char *key) {
  const auto it = tags.find(key);
  return it != tags.end() && it->second ? *it->second : QString();
}

/// Lays `text` out `width` wide in at most `maxLines` rows; with `ellipsis` a cut last row ends
/// in "…". Paints it at `at` when `p` is given. Answers the height used.
qreal drawText(QPainter *p, const QString &text, const QFont &font, QColor color, QPointF at, qreal width,
               int maxLines, bool ellipsis) {
  if (text.isEmpty() || width <= 0) return 0;
  QTextLayout layout(text, font);
  layout.beginLayout();
  qreal y = 0;
  int rows = 0;
  bool cut = false;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    if (rows == maxLines) {
      cut = true;
      line.setLineWidth(0);
      break;
    }
    line.setLineWidth(width);
    line.setPosition({0, y});
    y += line.height();
    ++rows;
  }
  layout.endLayout();
  if (p) {
    p->save();
    p->setPen(color);
    p->setFont(font);
    for (int i = 0; i < rows; ++i) {
      const QTextLine line = layout.lineAt(i);
      if (cut && ellipsis && i == rows - 1) {
        const QString rest = text.mid(line.textStart());
        const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        p->drawText(QPointF(at.x(), at.y() + line.y() + line.ascent()), elided);
      } else {
        line.draw(p, at);
      }
    }
    p->restore();
  }
  return y;
}

QFont fontFrom(const VxeTextStyle &s) {
  return pixelFont(s.fontSize.value_or(14), s.weight.value_or(400));
}

}  // namespace

SimpleUrlPreview::SimpleUrlPreview(Args args) : a_(std::move(args)) {
  setHitBehavior(HitBehavior::opaque);
  tap_.onTap = [this] {
    if (a_.onTap) a_.onTap();
  };
}

SimpleUrlPreview::~SimpleUrlPreview() {
  *alive_ = false;
}

void SimpleUrlPreview::attached() {
  // One fetch for each instance, when it is first shown.
  if (started_) return;
  started_ = true;
  fetch();
}

void SimpleUrlPreview::fetch() {
  const std::shared_ptr<bool> alive = alive_;
  previewPageTags(a_.url, [this, alive](const std::optional<OgTags> &tags) {
    // Nothing found, or a failure: nothing is shown (a view asks once, so it showed nothing yet).
    if (!*alive || !tags) return;
    data_ = tags;
    markNeedsLayout();
    const QString image = tagText(*data_, "og:image");
    if (!image.isEmpty()) fetchImage(image);
  });
}

QCoro::Task<> SimpleUrlPreview::fetchImage(QString url) {
  if (QImage *cached = previewImageCache().object(url)) {
    image_ = *cached;
    markNeedsPaint();
    co_return;
  }
  const std::shared_ptr<bool> alive = alive_;
  QImage img;
  try {
    if (previewUrlValid(url)) {
      // Awaited arguments stay named locals (g++ 12 destroys temporaries inside co_await early).
      const QUrl address(url);
      const QByteArray body = co_await previewFetchBody(address);
      img.loadFromData(body);
    }
  } catch (const std::exception &e) {
    urlPreviewLog().w(QStringLiteral("preview image failed - ") + QString::fromUtf8(e.what()));
  }
  if (!img.isNull())
    previewImageCache().insert(url, new QImage(img), int(std::min<qsizetype>(img.sizeInBytes(), 64 << 20)));
  if (!*alive) co_return;
  image_ = img;
  imageFailed_ = img.isNull();
  markNeedsPaint();
}

qreal SimpleUrlPreview::windowWidth() const {
  const QWidget *w = host() ? host()->window() : nullptr;
  return w ? w->width() : 800;
}

QSizeF SimpleUrlPreview::computeDryLayout(const BoxConstraints &c) const {
  if (!data_) return c.constrain({0, 0});
  return c.constrain({c.maxWidth, kCardHeight + a_.padding.top + a_.padding.bottom});
}

void SimpleUrlPreview::performLayout() {
  setSize(computeDryLayout(constraints()));
}

void SimpleUrlPreview::handleEvent(const PointerEvent &e) {
  if (e.isDown() && data_) tap_.addPointer(e);
}

void SimpleUrlPreview::paint(QPainter &p, QPointF offset) {
  if (!data_) return;
  const QMarginsF pad = a_.padding.resolve(Qt::LeftToRight);
  const QRectF card = QRectF(offset, size()).marginsRemoved(pad);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // elevation 5: a soft shadow below and to the right
  for (int i = 1; i <= 5; ++i)
    p.fillRect(card.translated(0, i * 0.6).adjusted(-0.5 * i, 0, 0.5 * i, 0), QColor(0, 0, 0, 8));
  p.fillRect(card, a_.background.value_or(QColor::fromRgba(kPrimary)));

  // The image part: a quarter of the window, the height likewise, cut to the card.
  const qreal imageW = std::max<qreal>(0, windowWidth() / 4);
  const QRectF imageBox(card.left(), card.top(), std::min(imageW, card.width() / 2),
                        std::min(imageW, card.height()));
  const bool hasImage = !tagText(*data_, "og:image").isEmpty();
  if (hasImage) {
    if (!image_.isNull()) {
      // scaled to cover its box
      const QSizeF s = QSizeF(image_.size()).scaled(imageBox.size(), Qt::KeepAspectRatioByExpanding);
      const QRectF src((s.width() - imageBox.width()) / 2 * image_.width() / s.width(),
                       (s.height() - imageBox.height()) / 2 * image_.height() / s.height(),
                       imageBox.width() * image_.width() / s.width(),
                       imageBox.height() * image_.height() / s.height());
      p.drawImage(imageBox, image_, src);
    } else if (const auto glyph = materialGlyph(imageFailed_ ? "error" : "more_horiz")) {
      paintIcon(p, *glyph, imageBox.center() - QPointF(12, 12), 24, QColor::fromRgba(kImageLoader));
    }
  }

  // The texts, spread evenly down the rest of the card.
  const qreal textX = (hasImage ? imageBox.right() : card.left()) + 8;
  const qreal textW = card.right() - textX - 4;
  const VxeTextStyle titleS = a_.titleStyle.value_or(VxeTextStyle{16, 700, {}, QColor::fromRgba(kSecondary)});
  const VxeTextStyle descS =
      a_.descriptionStyle.value_or(VxeTextStyle{14, {}, {}, QColor::fromRgba(kSecondary)});
  const VxeTextStyle siteS = a_.siteStyle.value_or(VxeTextStyle{14, {}, {}, QColor::fromRgba(kSecondary)});
  struct Piece {
    QString text;
    VxeTextStyle style;
    int lines;
    bool ellipsis;
  };
  std::vector<Piece> pieces;
  for (const auto &[key, lines, ellipsis, style] :
       {std::tuple{"og:title", 2, true, titleS}, std::tuple{"og:description", 3, false, descS},
        std::tuple{"og:site_name", 1, false, siteS}}) {
    const QString t = tagText(*data_, key);
    if (!t.isEmpty()) pieces.push_back({t, style, lines, ellipsis});
  }
  qreal used = 0;
  std::vector<qreal> heights;
  for (const Piece &pc : pieces) {
    heights.push_back(drawText(nullptr, pc.text, fontFrom(pc.style), {}, {}, textW, pc.lines, pc.ellipsis));
    used += heights.back();
  }
  // A description that does not fit is clipped to the card.
  p.setClipRect(card);
  const qreal gap = std::max<qreal>(0, (card.height() - used) / qreal(pieces.size() + 1));
  qreal y = card.top() + gap;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece &pc = pieces[i];
    drawText(&p, pc.text, fontFrom(pc.style), pc.style.color.value_or(Qt::black), {textX, y}, textW, pc.lines,
             pc.ellipsis);
    y += heights[i] + gap;
  }
  p.restore();
}
