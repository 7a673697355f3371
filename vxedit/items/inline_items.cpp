#include "vxedit/items/inline_items.h"

#include <QPointer>

#include "cobase/clock.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "render/render_flex.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/line_ref.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/alarm_text.h"
#include "vxedit/items/check_box.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/items/doc_link_name.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/inline_file.h"
#include "vxedit/items/item_button.h"
#include "vxedit/items/url_preview.h"
#include "vxedit/items/web_link.h"
#include "vxedit/lines/color.h"

namespace {

QString qs(const Json &map, const char *key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

/// A box of fixed width and/or height around `child`.
std::unique_ptr<RenderBox> sized(std::optional<qreal> w, std::optional<qreal> h,
                                 std::unique_ptr<RenderBox> child) {
  return std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(w, h), std::move(child));
}

int caretOf(const ItemViewContext &ctx) {
  return ctx.controller ? ctx.controller->selection().extent : 0;
}

/// A double click and the right button over a child, with the pointing hand.
class PreviewGestures : public RenderProxyBox {
 public:
  explicit PreviewGestures(std::unique_ptr<RenderBox> child) : RenderProxyBox(std::move(child)) {
    double_.onDoubleTap = [this] {
      if (onDoubleTap) onDoubleTap();
    };
    tap_.onSecondaryTap = [this] {
      if (onSecondaryTap) onSecondaryTap();
    };
  }
  std::function<void()> onDoubleTap, onSecondaryTap;
  void handleEvent(const PointerEvent &e) override {
    if (!e.isDown()) return;
    double_.addPointer(e);
    tap_.addPointer(e);
  }
  std::optional<Qt::CursorShape> cursor() const override { return Qt::PointingHandCursor; }

 private:
  DoubleTapRecognizer double_;
  TapRecognizer tap_;
};

void refreshLine(const ItemViewContext &ctx) {
  if (ctx.controller) ctx.controller->notiLineRefresh(ctx.line);
}

// ---- check box

/// A check box's new item map, written as one undo step of its line and marked as a change.
void checkWrite(const ItemViewContext &ctx, int index, Json map) {
  ctx.line->doc()->undoLine(ctx.line, caretOf(ctx), std::nullopt);
  itemMapSet(ctx.line, index, std::move(map));
  ctx.line->subDoc->changeMark();
  refreshLine(ctx);
}

std::unique_ptr<RenderBox> checkItem(const ItemViewContext &ctx, const Json &item, int index) {
  const LineItemCheckBox cb = LineItemCheckBox::fromJson(item);
  auto box =
      std::make_unique<VxeCheckBox>(cb.tri, cb.vv, CheckBoxColors{ctx.theme->checkBoxColor, std::nullopt});
  box->onChanged = [ctx, index, cb, item](std::optional<bool> value) {
    Json map = item;
    map["vv"] = checkStateOf(cb.tri, value);
    checkWrite(ctx, index, std::move(map));
  };
  auto onLong = [ctx, index, cb] {
    LineItemCheckBox next;
    next.tri = !cb.tri;
    next.vv = next.tri ? 2 : 0;
    checkWrite(ctx, index, next.toJson());
  };
  return preventEditClick(sized(25, 15, std::make_unique<LongPressBox>(onLong, std::move(box))));
}

// ---- icon

std::unique_ptr<RenderBox> iconItem(const ItemViewContext &, const Json &item, qreal fontSize) {
  const auto id = item.find("id");
  const EmojiIcon *icon = nullptr;
  QString cr;
  if (id != item.end() && id->is_number_integer()) {
    // An old form: the first icon of the table, uncoloured.
    if (IconTable::g().size() > 0) icon = &IconTable::g().entries().front();
  } else {
    icon = IconTable::g().find(qs(item, "id"));
    cr = qs(item, "cr");
  }
  const IconGlyph glyph = icon ? icon->icon : *materialGlyph("device_unknown");
  const qreal size = fontSize > 0 ? fontSize + 5 : 18;
  const QColor color = cr.isEmpty() ? QColor(Qt::black) : hex2color(cr);
  return preventEditClick(std::make_unique<IconBox>(glyph, size, color));
}

// ---- link to a note

QString htmlEscaped(const QString &s) {
  return s.toHtmlEscaped().replace('\n', "<br>");
}

QString docTooltip(const LineItemDoc &doc, const std::optional<QString> &name) {
  const bool dark = VxeTunnel::g().isDark();
  const QString fg = dark ? "#000000" : "#ffffff";
  QString body;
  const QString gsId = QString::fromStdString(doc.gsId);
  if (!name) {
    body = htmlEscaped(ml("Deleted note"));
  } else if (!doc.lineUid) {
    body = htmlEscaped(VxeTunnel::g().docPreview(gsId, std::nullopt).trimmed());
  } else {
    const QString text = VxeTunnel::g().docPreview(gsId, doc.lineUid);
    QString marked;
    if (doc.highlight.isEmpty()) {
      marked = htmlEscaped(text);
    } else {
      const QStringList parts = text.split(doc.highlight);
      for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
          marked += "<span style='color:#f44336;font-weight:700'>" + htmlEscaped(doc.highlight) + "</span>";
        marked += htmlEscaped(parts[i]);
      }
    }
    body = "<span style='font-size:10px'>...... </span>" + marked +
           "<span style='font-size:10px'> ......</span>";
  }
  const QString title = "&lt;" + htmlEscaped(name.value_or(doc.name)) + "&gt;";
  return QString("<div style='color:%1'><span style='color:#2196f3'>%2</span><br>%3</div>")
      .arg(fg, title, body);
}

QCoro::Task<> docOpen(QString gsId, std::optional<qint64> lineUid) {
  try {
    co_await VxeTunnel::g().openNote(gsId, lineUid);
  } catch (const std::exception &e) {
    cuException(VxeTunnel::g().appContext(), ml("Document link"), ml("Failed to open document"), e);
  }
}

QCoro::Task<> docEdit(ItemViewContext ctx, Json item) {
  const VxeLineRef after(ctx.controller, ctx.line);
  const QString gsId = ctx.controller && ctx.controller->gsId ? *ctx.controller->gsId : QString();
  const int caret = caretOf(ctx);
  const bool changed = co_await VxeTunnel::g().popupDocLinkModify(caret, gsId, ctx.line, item);
  VxeLine *line = after.line();
  if (!changed || !line) co_return;
  line->subDoc->changeMark();
  after.controller()->notiLineRefresh(line);
}

ItemButtonSpec docButtonSpec(const QString &label) {
  ItemButtonSpec spec;
  spec.icon = *materialGlyph("insert_drive_file");
  spec.label = label;
  spec.style = outlinedStyle();
  spec.style.text = QColor::fromRgba(ItemColors::docText);
  spec.style.padding = EdgeInsets::ltrb(5, 0, 5, 0);
  return spec;
}

std::unique_ptr<RenderBox> docItem(const ItemViewContext &ctx, const Json &item) {
  const LineItemDoc doc = LineItemDoc::fromJson(item);
  const QString gsId = QString::fromStdString(doc.gsId);
  std::optional<QString> name;
  const std::optional<QString> pubKey = ctx.line->doc()->pubKey;
  if (!pubKey) {
    name = VxeTunnel::g().docName(gsId);
  } else if (auto cached = VxeTunnel::g().pubDocNameCache(*pubKey, gsId)) {
    name = cached->name;
  } else {
    // The name of a note linked from a published note comes from the server; until then the
    // button waits without a press action.
    [](QString key, QString id, ItemViewContext c) -> QCoro::Task<> {
      const VxeLineRef after(c.controller, c.line);
      try {
        co_await VxeTunnel::g().pubDocName(key, id);
      } catch (const std::exception &e) {
        Cl::g().ex("vxdocUi", "pubDocName", e);
        co_return;
      }
      if (VxeLine *line = after.line()) after.controller()->notiLineRefresh(line);
    }(*pubKey, gsId, ctx);
    return preventEditClick(
        std::make_unique<ItemButton>(docButtonSpec(doc.name.isEmpty() ? ml("Loading...") : doc.name + "ha")));
  }
  auto button = std::make_unique<ItemButton>(docButtonSpec(docNameCorrect(doc.name, name)));
  button->onPressed = [gsId, lineUid = doc.lineUid](Qt::KeyboardModifiers) { docOpen(gsId, lineUid); };
  button->onLongPress = button->onSecondaryTap = [ctx, item] { docEdit(ctx, item); };
  auto tip = std::make_unique<TooltipBox>([doc, name] { return docTooltip(doc, name); }, std::move(button));
  return preventEditClick(std::move(tip));
}

// ---- web link

QCoro::Task<> urlEdit(ItemViewContext ctx, int index) {
  const VxeLineRef after(ctx.controller, ctx.line);
  const int caret = caretOf(ctx);
  const std::optional<bool> changed =
      co_await VxeTunnel::g().popupUrlLinkModify(ctx.context, ctx.line, index, caret);
  VxeLine *line = after.line();
  if (!changed.value_or(false) || !line) co_return;
  line->subDoc->changeMark();
  after.controller()->notiLineRefresh(line);
}

std::unique_ptr<RenderBox> linkItem(const ItemViewContext &ctx, const Json &item, int index) {
  const LineItemLink link = LineItemLink::fromJson(item);
  ItemButtonSpec spec;
  spec.icon = *materialGlyph("link");
  spec.label = link.name;
  spec.style = outlinedStyle();
  spec.style.border.reset();
  spec.style.text = QColor::fromRgba(0xFF1565C0);
  spec.style.padding = EdgeInsets::ltrb(5, 0, link.name.isEmpty() ? 1 : 5, 0);
  auto button = std::make_unique<ItemButton>(spec);
  ItemButton *raw = button.get();
  raw->onHoverChanged = [raw] {
    raw->setBorder(raw->hovered() ? std::optional<QColor>(QColor::fromRgba(ItemColors::linkHover))
                                  : std::nullopt);
  };
  QPointer<VxeController> controller = ctx.controller;
  const QString url = link.url;
  const VxeViewContext context = ctx.context;
  raw->onPressed = [controller, url, context](Qt::KeyboardModifiers mods) {
    // A plain click belongs to editing; only a Ctrl-click opens.
    const bool ctrl = (controller && controller->keyStatus.ctrl) || mods.testFlag(Qt::ControlModifier);
    if (!ctrl) return;
    if (controller) controller->keyStatus.ctrl = false;
    webLinkOpen(url, context);
  };
  raw->onDoubleTap = [url, context] { webLinkOpen(url, context); };
  raw->onLongPress = raw->onSecondaryTap = [ctx, index] { urlEdit(ctx, index); };
  auto tip = std::make_unique<TooltipBox>([url] { return url.toHtmlEscaped(); }, std::move(button));
  std::unique_ptr<RenderBox> box = sized(std::nullopt, 20, std::move(tip));
  if (link.preview) {
    // The card under the button: a double click opens the link, the right button edits it.
    SimpleUrlPreview::Args pa;
    pa.url = url;
    pa.background = QColor::fromRgba(VxeTunnel::g().isDark() ? 0xFF424242 : 0xFFE0E0E0);
    pa.titleStyle = VxeTextStyle{15, 700, {}, QColor(Qt::red)};
    pa.descriptionStyle = pa.siteStyle = VxeTextStyle{13, {}, {}, {}};
    pa.padding = EdgeInsets::ltrb(0, 0, 10, 5);
    pa.onTap = [] {};
    auto card = std::make_unique<PreviewGestures>(std::make_unique<RenderConstrainedBox>(
        BoxConstraints{0, SimpleUrlPreview::kWidth, 0, kInfinity}, std::make_unique<SimpleUrlPreview>(pa)));
    card->onDoubleTap = [url, context] { webLinkOpen(url, context); };
    card->onSecondaryTap = [ctx, index] { urlEdit(ctx, index); };
    auto column = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::start,
                                               RenderFlex::MainSize::min);
    column->addChild(std::move(box));
    column->addChild(std::move(card));
    box = std::move(column);
  }
  return preventEditClick(std::move(box));
}

// ---- alarm

QCoro::Task<> alarmEdit(ItemViewContext ctx, int index, Json item) {
  const VxeLineRef after(ctx.controller, ctx.line);
  const QString gsId = ctx.controller && ctx.controller->gsId ? *ctx.controller->gsId : QString();
  co_await VxeTunnel::g().popupAlarmModify(ctx.context, gsId, ctx.line, index, item, ctx.controller);
  if (VxeLine *line = after.line()) after.controller()->notiLineRefresh(line);
}

std::unique_ptr<RenderBox> alarmItem(const ItemViewContext &ctx, const Json &item, int index) {
  const LineItemAlarm alarm = LineItemAlarm::fromJson(item);
  const QDateTime now = CoClock::now().toLocalTime();
  ItemButtonSpec spec;
  spec.icon = *materialGlyph("alarm");
  spec.label = alarmLabel(alarm, now);
  spec.style = outlinedStyle();
  const QRgb passed = VxeTunnel::g().isDark() ? ItemColors::alarmPassed : ItemColors::alarmPassedLight;
  spec.style.text = QColor::fromRgba(alarmPassed(alarm, now) ? passed : ItemColors::alarmSoon);
  spec.style.padding = EdgeInsets::ltrb(10, 0, 10, 0);
  auto button = std::make_unique<ItemButton>(spec);
  button->onPressed = [](Qt::KeyboardModifiers) {};
  button->onLongPress = button->onSecondaryTap = [ctx, index, item] { alarmEdit(ctx, index, item); };
  auto tip = std::make_unique<TooltipBox>(
      [alarm] { return alarmTooltip(alarm, CoClock::now().toLocalTime()); }, std::move(button));
  return preventEditClick(sized(std::nullopt, 20, std::move(tip)));
}

// ---- unknown kinds

class UnknownItemBox : public RenderProxyBox {
 public:
  explicit UnknownItemBox(const QString &itype)
      : RenderProxyBox(std::make_unique<LabelBox>("<Unknown(" + itype + ")>", pixelFont(14), Qt::white)) {}
  void paint(QPainter &p, QPointF offset) override {
    p.fillRect(QRectF(offset, size()), QColor::fromRgba(ItemColors::unknownBox));
    RenderProxyBox::paint(p, offset);
  }
};

std::unique_ptr<RenderBox> unknownItem(const QString &itype) {
  return sized(std::nullopt, 20, std::make_unique<UnknownItemBox>(itype));
}

}  // namespace

void itemMapSet(VxeLine *line, int index, Json map) {
  Content content = line->content();
  if (index < 0 || size_t(index) >= content.size()) return;
  content[size_t(index)] = CNode(std::move(map));
  const std::vector<qint64> ids = line->ids();
  line->contentReplace(std::move(content), &ids);
}

void webLinkOpen(const QString &url, VxeViewContext context) {
  const WebLinkTarget target = webLinkTarget(url);
  switch (target.kind) {
    case WebLinkTarget::Kind::publish:
      [](QString key) -> QCoro::Task<> {
        try {
          co_await VxeTunnel::g().openPublish(key);
        } catch (const std::exception &e) {
          cuException(VxeTunnel::g().appContext(), ml("Error"), {}, e);
        }
      }(target.publishKey);
      return;
    case WebLinkTarget::Kind::browser:
      if (!launchInBrowser(target.url))
        Cl::g().w("vxdocUi", "the browser did not open " + target.url.toString());
      return;
    case WebLinkTarget::Kind::refused:
      Cl::g().w("vxdocUi", "web link refused: " + url.left(200));
      cuWarning(context, ml("Web link"), target.reason);
      return;
  }
}

std::unique_ptr<RenderBox> item2widget(const ItemViewContext &ctx, const Json &item, int itemIndex,
                                       qreal fontSize) {
  const QString itype = qs(item, "itype");
  const ItemType *known = nullptr;
  try {
    known = &ItemType::fromStr(itype.toStdString());
  } catch (const std::exception &) {
    Cl::g().w("vxdocUi", "unknown item type - " + itype.left(40));
    return unknownItem(itype);  // a kind this editor does not know shows its name
  }
  const ItemType &type = *known;
  try {
    if (type == ItemType::chk) return checkItem(ctx, item, itemIndex);
    if (type == ItemType::icon) return iconItem(ctx, item, fontSize);
    if (type == ItemType::doc) return docItem(ctx, item);
    if (type == ItemType::link) return linkItem(ctx, item, itemIndex);
    if (type == ItemType::alarm) return alarmItem(ctx, item, itemIndex);
    return preventEditClick(std::make_unique<InlineFile>(ctx, item, itemIndex));
  } catch (const std::exception &e) {
    // An item whose fields cannot be read shows its kind instead of failing the line.
    Cl::g().ex("vxdocUi", "item2widget", e);
    return unknownItem(itype);
  }
}
