#include "vxedit/views/trailing_controls.h"

#include "cobase/ml.h"
#include "coui/co_padding.h"
#include "render/render_flex.h"
#include "render/render_proxy.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/vx_action.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/items/icon_table.h"
#include "vxedit/items/item_button.h"

std::function<QString(const QString &)> noteNameFromId = [](const QString &id) { return id; };

namespace {

constexpr QRgb kGrey = 0xFF9E9E9E;

std::unique_ptr<RenderBox> boxed(qreal left, std::optional<qreal> width, std::unique_ptr<RenderBox> child) {
  auto sized = std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(width, 20), std::move(child));
  return std::make_unique<CoPadding>(EdgeInsets::ltrb(left, 0, 0, 0), std::nullopt, std::move(sized));
}

ItemButtonSpec textButton(const QString &label, QColor color, qreal fontSize, ItemButtonStyle style) {
  ItemButtonSpec s;
  s.label = label;
  s.style = style;
  s.style.text = color;
  s.style.fontSize = fontSize;
  return s;
}

/// A guarded button with a tooltip in a box `width` × 20, 5 from what comes before it.
std::unique_ptr<RenderBox> wrapButton(std::unique_ptr<ItemButton> button, const QString &tip,
                                      qreal width = 45) {
  auto guarded = preventEditClick(std::move(button));
  auto tipped = tip.isEmpty() ? std::move(guarded)
                              : std::make_unique<TooltipBox>([tip] { return tip; }, std::move(guarded));
  return boxed(5, width, std::move(tipped));
}

std::unique_ptr<RenderBox> foldButton(VxeLine *line, VxeScope *scope) {
  const qint64 f = line->attrGetInt(LineAttr::f);
  ItemButtonSpec s;
  s.icon = *materialGlyph(f == 1 ? "add" : "remove");
  s.iconBox = 15;
  s.iconAfter = true;
  s.style.border.reset();
  s.style.text = QColor::fromRgba(kGrey);
  s.style.fontSize = 12;
  s.style.background = QColor(158, 158, 158, VxeTunnel::g().isDark() ? 15 : 45);
  s.style.padding = EdgeInsets::ltrb(5, 0, 5, 0);
  s.minWidth = 30;
  if (f == 1 && VxeTunnel::g().foldingCnt()) s.label = QString::number(line->lineCount() - 1);
  auto button = std::make_unique<ItemButton>(s);
  VxeController *controller = scope->controller();
  button->onPressed = [line, controller](Qt::KeyboardModifiers) {
    // A margin or padding handle held down owns the pointer.
    if (!controller->pointerOn) return;
    const bool folded = line->attrGetInt(LineAttr::f) == 1;
    lineAttrSet(line, "f", folded ? 0 : 1, line->doc()->genUndoUid(), controller->selection().extent);
    line->subDoc->changeMark();
    UpdateSelOpt opt;
    opt.refreshAll = true;
    opt.openKeyboard = false;
    controller->updateSelection(TextSelection::collapsed(line->docOffset()), opt);
  };
  return boxed(7, std::nullopt, preventEditClick(std::move(button)));
}

std::unique_ptr<RenderBox> tagButton(const QString &name) {
  ItemButtonStyle style = outlinedStyle();
  style.border = QColor::fromRgba(kGrey);
  auto button = std::make_unique<ItemButton>(textButton(name, QColor::fromRgba(kGrey), 12, style));
  button->onPressed = [](Qt::KeyboardModifiers) {};
  return boxed(10, std::nullopt, std::move(button));
}

std::unique_ptr<RenderBox> studyButtons(VxeLine *line, VxeController *controller) {
  struct Row {
    const char *label;
    QColor color;
    const char *tip;
    const QnaStatus &status;
  };
  const Row rows[] = {
      {"-", QColor::fromRgba(kGrey), "Don't need to study anymore", QnaStatus::notStudied},
      {"O", QColor::fromRgba(kGrey), "I know it", QnaStatus::knownIt},
      {"X", QColor(244, 67, 54, 100), "I don't know it", QnaStatus::notKnown},
  };
  auto flex = std::make_unique<RenderFlex>(RenderFlex::Axis::horizontal, RenderFlex::Cross::center,
                                           RenderFlex::MainSize::min);
  flex->addChild(std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(5, 20)));
  for (const Row &r : rows) {
    auto b = std::make_unique<ItemButton>(textButton(r.label, r.color, 14, qnaStyle()));
    const QnaStatus status = r.status;
    b->onPressed = [line, controller, status](Qt::KeyboardModifiers) {
      line->qnaUpdated(status);
      controller->notiGroupRefresh(line);
    };
    flex->addChild(wrapButton(std::move(b), ml(r.tip)));
  }
  return flex;
}

std::unique_ptr<RenderBox> hideAnswerButton(VxeLine *question, VxeController *controller) {
  ItemButtonSpec s;
  s.icon = *materialGlyph("hide_image");
  s.iconSize = 13;
  s.iconBox = 13;
  s.style = qnaStyle();
  s.style.text = QColor::fromRgba(kGrey);
  auto b = std::make_unique<ItemButton>(s);
  b->onPressed = [question, controller](Qt::KeyboardModifiers) {
    question->qnaSafe().showA = false;
    if (controller) controller->notiGroupRefresh(question);
  };
  return wrapButton(std::move(b), ml("Hide answer"), 60);
}

std::unique_ptr<RenderBox> transButton(VxeLine *question, VxeController *controller, VxeViewContext context) {
  auto b = std::make_unique<ItemButton>(textButton("Tr", QColor::fromRgba(kGrey), 13, qnaStyle()));
  b->onPressed = [question, controller, context](Qt::KeyboardModifiers) {
    controller->updateSelection(TextSelection::collapsed(question->docOffset()));
    controller->handleAction(VxeAction::trans, context);
  };
  return wrapButton(std::move(b), ml("Trans it"));
}

std::unique_ptr<RenderBox> swapButton(VxeLine *question, VxeController *controller) {
  auto b = std::make_unique<ItemButton>(textButton("Swap", QColor::fromRgba(kGrey), 11, qnaStyle()));
  b->onPressed = [question, controller](Qt::KeyboardModifiers) {
    question->qnaSwap(controller->selection().extent);
    controller->notiGroupRefresh(question);
  };
  return wrapButton(std::move(b), ml("Swap question and answer"), 65);
}

/// One control span: `what` names what it shows, so a rebuild showing the same keeps it.
VxeTextSpan control(QString what, std::function<std::unique_ptr<RenderBox>()> build) {
  VxeTextSpan s;
  s.kind = VxeSpanKind::control;
  s.text = std::move(what);
  s.build = std::move(build);
  return s;
}

bool isMainRoot(const VxeLine *line) {
  return !line->parent() && line->subDoc == line->doc()->rootSubDoc();
}

VxeLine *firstParaChild(const VxeLine *line) {
  for (int i = 0; i < line->childrenCount(); ++i)
    if (line->children()[size_t(i)]->isPara()) return line->children()[size_t(i)];
  return nullptr;
}

}  // namespace

std::vector<VxeTextSpan> lineTrailingControls(VxeLine *line, VxeScope *scope, VxeViewContext context) {
  std::vector<VxeTextSpan> out;
  VxeTunnel &host = VxeTunnel::g();
  VxeController *controller = scope ? scope->controller() : nullptr;
  const bool canEdit = scope && scope->editMode().canEdit;
  if (const qint64 f = line->attrGetInt(LineAttr::f); scope && f != -1) {
    const QString count = f == 1 && host.foldingCnt() ? QString::number(line->lineCount() - 1) : QString();
    out.push_back(control(QString("fold %1 %2 %3").arg(f).arg(count).arg(host.isDark()),
                          [line, scope] { return foldButton(line, scope); }));
  }
  if (const std::optional<Json> tags = line->attrGetArray())
    for (const Json &tag : *tags) {
      const Json id = tag.is_object() ? tag.value("id", Json()) : Json();
      const QString name = noteNameFromId(id.is_string() ? QString::fromStdString(id.get<std::string>())
                                                         : QString::fromStdString(id.dump()));
      out.push_back(control("tag " + name, [name] { return tagButton(name); }));
    }
  if (!isMainRoot(line)) {
    if (canEdit && line->attrGetBool(LineAttr::qna))
      out.push_back(control("study", [line, controller] { return studyButtons(line, controller); }));
    VxeLine *parent = line->parent();
    if (parent && parent->attrGetBool(LineAttr::qna) && firstParaChild(parent) == line && host.isDev() &&
        (parent->qnaSafe().showA || line->isEmpty())) {
      out.push_back(
          control("hideAnswer", [parent, controller] { return hideAnswerButton(parent, controller); }));
      if (canEdit && host.hasTransKey())
        out.push_back(control(
            "trans", [parent, controller, context] { return transButton(parent, controller, context); }));
      if (canEdit)
        out.push_back(control("swap", [parent, controller] { return swapButton(parent, controller); }));
    }
  }
  if (host.isDevInfo()) {
    const QString tag = " #" + QString::number(line->uid);
    out.push_back(control("dev" + tag, [tag] {
      return std::make_unique<LabelBox>(tag, pixelFont(12), QColor::fromRgba(kGrey));
    }));
  }
  return out;
}

void lineAttrSet(VxeLine *line, const char *key, Json value, qint64 undoUid, std::optional<int> caret) {
  CharOp op = CharOp::attrSet(line->subDoc->id, line->uid, -1, LineAttr::fromStr(key), std::move(value));
  line->doc()->charOpDo(OpFrom::local(), op, caret ? OptInt(*caret) : OptInt(), undoUid);
}
