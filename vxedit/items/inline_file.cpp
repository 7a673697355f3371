#include "vxedit/items/inline_file.h"

#include <QMimeDatabase>
#include <QPointer>

#include "cobase/errormsg.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/item_button.h"
#include "vxedit/items/resizable.h"
#include "vxedit/lines/doc_ui.h"

bool fileNameIsImg(const QString &name) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  return type.isValid() && !type.isDefault() && type.name().startsWith(QLatin1String("image/"));
}

namespace {

constexpr double kMinScale = 0.1;

/// The number at `key`, or `fallback` when there is none (a malformed item ends in the error
/// box through its reader, not here).
double numberOf(const Json &item, const char *key, double fallback) {
  const auto it = item.find(key);
  return it != item.end() && it->is_number() ? it->get<double>() : fallback;
}

QString refOf(const Json &item, bool isFileKey) {
  const auto it = item.find(isFileKey ? "key" : "id");
  return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

/// The state of the item at content index `index` of `line`: the one kept on the line for the
/// item's character id when it was loaded for the same file, else a new one (which the caller
/// loads). States of items no longer in the line are dropped.
std::pair<std::shared_ptr<InlineFileState>, bool> stateFor(VxeLine *line, int index,
                                                           const std::string &source) {
  auto *ui = dynamic_cast<VxeLineUi *>(line);
  const Content &content = line->content();
  if (!ui || index < 0 || size_t(index) >= content.size())
    return {std::make_shared<InlineFileState>(source), true};
  if (!ui->inlineFiles) ui->inlineFiles = std::make_shared<InlineFileStates>();
  auto &states = ui->inlineFiles->byCharId;
  const CharIds &ids = line->ids();
  for (auto it = states.begin(); it != states.end();)
    it = ids.contains(it->first) ? std::next(it) : states.erase(it);
  const int pos = cnodePos(content, index);
  if (pos < 0 || size_t(pos) >= ids.size()) return {std::make_shared<InlineFileState>(source), true};
  std::shared_ptr<InlineFileState> &kept = states[ids[size_t(pos)]];
  if (kept && kept->source == source) return {kept, false};
  kept = std::make_shared<InlineFileState>(source);
  return {kept, true};
}

/// Loads the file of `item` into `state` through the host; a failure ends in its error text.
QCoro::Task<> loadFile(std::shared_ptr<InlineFileState> state, Json item, std::optional<QString> pubKey) {
  try {
    const LineItemFile file = LineItemFile::fromJson(item);
    const QString id = QString::fromStdString(file.id);
    if (file.isFileKey) {
      const FileKey key = FileKey::fromJson(Json::parse(file.id));
      state->name = QString::fromStdString(key.name);
      state->isImg = file.ow > 0;
      if (state->isImg) state->image = co_await VxeTunnel::g().loadImageFromKey(key);
    } else if (!pubKey) {
      state->name = co_await VxeTunnel::g().fileNameGet(id);
      state->isImg = fileNameIsImg(state->name);
      if (state->isImg) state->image = co_await VxeTunnel::g().loadInlineImage(id);
    } else {
      const TunnelFileInfo info = co_await VxeTunnel::g().pubLoadFile(*pubKey, id);
      state->name = info.name();
      state->isImg = info.isImg();
      if (state->isImg) state->image = info.img();
    }
    state->loaded = true;
    state->fade.setValue(0);
    state->fade.forward();
  } catch (const std::exception &e) {
    Cl::g().ex("vxdocUi", "InlineFile", e);
    state->error = errorText(e);
  }
  emit state->finished();
}

/// The image fitted into the box, keeping its proportions, at the fade's eased opacity.
class FadingImage : public RenderBox {
 public:
  explicit FadingImage(std::shared_ptr<InlineFileState> state) : state_(std::move(state)) {
    QObject::connect(&state_->fade, &CoAnimation::changed, &guard_, [this] { markNeedsPaint(); });
  }
  void paint(QPainter &p, QPointF offset) override {
    const QImage &img = state_->image;
    if (img.isNull() || size().isEmpty()) return;
    const QSizeF fit = QSizeF(img.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF r(offset + QPointF(size().width() - fit.width(), size().height() - fit.height()) / 2, fit);
    p.save();
    p.setOpacity(p.opacity() * kEaseOut.transform(state_->fade.value()));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, img);
    p.restore();
  }

 private:
  std::shared_ptr<InlineFileState> state_;
  QObject guard_;  // ends the connection with the box
};

/// A double click, a right click and the presses before them, on the image.
class ImageGestures : public RenderProxyBox {
 public:
  explicit ImageGestures(std::unique_ptr<RenderBox> child) : RenderProxyBox(std::move(child)) {
    setHitBehavior(HitBehavior::opaque);
    double_.onDoubleTap = [this] {
      if (onDoubleTap) onDoubleTap();
    };
    tap_.onSecondaryTap = [this] {
      if (onSecondaryTap) onSecondaryTap();
    };
  }
  std::function<void(QPointF global)> onPress;
  std::function<void()> onDoubleTap, onSecondaryTap;
  void handleEvent(const PointerEvent &e) override {
    if (!e.isDown()) return;
    if (onPress && (e.buttons & (Qt::LeftButton | Qt::RightButton)))
      onPress(host() ? QPointF(host()->mapToGlobal(e.position)) : e.position);
    double_.addPointer(e);
    tap_.addPointer(e);
  }

 private:
  DoubleTapRecognizer double_;
  TapRecognizer tap_;
};

/// A box of a fixed size with a text centred in it (a load that failed).
class CentredText : public FixedSizeBox {
 public:
  CentredText(QSizeF size, QString text) : FixedSizeBox(size), text_(std::move(text)) {}
  void paint(QPainter &p, QPointF offset) override {
    p.save();
    p.setPen(Qt::black);
    p.setFont(pixelFont(14));
    p.drawText(QRectF(offset, size()), Qt::AlignCenter | Qt::TextWordWrap, text_);
    p.restore();
  }

 private:
  QString text_;
};

}  // namespace

InlineFile::InlineFile(const ItemViewContext &ctx, Json item, int itemIndex)
    : ctx_(ctx), item_(std::move(item)), index_(itemIndex) {
  isFileKey_ = item_.value("itype", std::string()) == "fileKey";
  ref_ = refOf(item_, isFileKey_);
  bool load = false;
  std::tie(state_, load) =
      stateFor(ctx_.line, index_, item_.value("itype", std::string()) + '\n' + ref_.toStdString());
  QObject::connect(state_.get(), &InlineFileState::finished, &guard_, [this] { build(); });
  build();
  if (load) loadFile(state_, item_, ctx_.line->doc()->pubKey);
}

InlineFile::~InlineFile() = default;

QSize InlineFile::displayedSize() const {
  const double scale = std::max(numberOf(item_, "scale", 0.3), kMinScale);
  double ow = numberOf(item_, "ow", 0), oh = numberOf(item_, "oh", 0);
  if (ow <= 0 && !state_->image.isNull()) {
    // Without a stored size the image's own stands in (shown, never resized).
    ow = state_->image.width();
    oh = state_->image.height();
  }
  return QSize(int(ow * scale), int(oh * scale));
}

void InlineFile::build() {
  const InlineFileState &s = *state_;
  const QSize shown = displayedSize();
  shownWidth_ = shown.width();
  std::unique_ptr<RenderBox> view;
  if (s.error) {
    view = std::make_unique<CentredText>(QSizeF(200, 100), *s.error);
  } else if (s.loaded && !s.isImg) {
    ItemButtonSpec spec;
    spec.icon = *materialGlyph("insert_drive_file");
    spec.label = "file: " + s.name;
    spec.style = outlinedStyle();
    spec.style.padding = EdgeInsets::ltrb(5, 0, 5, 0);
    auto button = std::make_unique<ItemButton>(spec);
    button->onPressed = [](Qt::KeyboardModifiers) {};
    button->onLongPress = button->onDoubleTap = [isFileKey = isFileKey_, ref = ref_] {
      VxeTunnel::g().downloadFileAndView(isFileKey, ref);
    };
    view = std::move(button);
  } else if (s.loaded && !s.image.isNull()) {
    view = imageView();
  } else {
    // Loading, or an image item without its image: the item's place in the line.
    view = std::make_unique<RenderConstrainedBox>(BoxConstraints::tight(QSizeF(shown)));
  }
  setChild(std::move(view));
  markNeedsLayout();
}

std::unique_ptr<RenderBox> InlineFile::imageView() {
  const QSize shown = displayedSize();
  auto gestures = std::make_unique<ImageGestures>(std::make_unique<FadingImage>(state_));
  gestures->onPress = [this](QPointF global) { lastPress_ = global; };
  gestures->onDoubleTap = [this] {
    VxeTunnel::g().displayImage(ctx_.context, isFileKey_, ref_, state_->image, state_->name);
  };
  gestures->onSecondaryTap = [this] {
    VxeTunnel::g().imgPopupMenu(ctx_.context, ctx_.line, item_, index_, lastPress_);
  };
  const VxeScope *scope = ctx_.controller ? ctx_.controller->scope : nullptr;
  // Without a stored size the scale cannot follow the frame: it is shown, not resized.
  const bool readOnly = !scope || !scope->editMode().canEdit || numberOf(item_, "ow", 0) <= 0;
  return std::make_unique<Resizable1Widget>(
      std::move(gestures),
      [this](MoveEvent e, int w, int) {
        if (e == MoveEvent::resizeUpdate) resized(w);
      },
      shown.height(), shown.width(), readOnly, false);
}

void InlineFile::resized(int width) {
  if (width == shownWidth_) return;
  shownWidth_ = width;
  // The scale is written into the item in place: no record, no undo entry, only a change mark.
  item_["scale"] = double(width) / numberOf(item_, "ow", 1);
  itemMapSet(ctx_.line, index_, item_);
  ctx_.line->subDoc->changeMark();
  // The frame shows the new size already; the line makes room for it.
  markNeedsLayout();
}
