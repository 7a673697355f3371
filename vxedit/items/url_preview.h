#pragma once
// SimpleUrlPreview: the card under a web link whose "preview" is on. It asks for the linked
// page when first shown (read once per session, preview_fetch.h), reads its Open Graph tags (title,
// description, site name, image) and shows them as a card: the image on the left, the texts on the right.
#include <qcoro/qcorotask.h>

#include <QImage>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "coui/co_padding.h"
#include "render/recognizers.h"
#include "render/render_box.h"
#include "vxedit/items/preview_fetch.h"
#include "vxedit/lines/span.h"

class SimpleUrlPreview : public RenderBox {
 public:
  static constexpr qreal kCardHeight = 130;
  static constexpr qreal kWidth = 900;  // the widest a link's card is shown
  static constexpr QRgb kImageLoader = 0xFFFFFFFF;

  struct Args {
    QString url;
    std::optional<QColor> background;  // none: the theme's primary colour
    std::optional<VxeTextStyle> titleStyle, descriptionStyle, siteStyle;
    EdgeInsets padding;
    std::function<void()> onTap;
  };
  explicit SimpleUrlPreview(Args args);
  ~SimpleUrlPreview() override;

  /// The tags shown; none while nothing is shown.
  const std::optional<OgTags> &data() const { return data_; }
  /// Whether the image has arrived (false while it loads or after it failed).
  bool imageShown() const { return !image_.isNull(); }

  void paint(QPainter &p, QPointF offset) override;
  void handleEvent(const PointerEvent &e) override;

 protected:
  void attached() override;
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;

 private:
  void fetch();
  QCoro::Task<> fetchImage(QString url);
  /// The window's width, from which the image part takes its quarter.
  qreal windowWidth() const;
  Args a_;
  std::optional<OgTags> data_;
  QImage image_;
  bool imageFailed_ = false;
  bool started_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers after the view went are dropped
  TapRecognizer tap_;
};
