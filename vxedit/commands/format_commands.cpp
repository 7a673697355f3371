// Character formatting of the selection: one style value toggled or applied over the selected
// range (or over every line of the selected table cells), and the font size moved one step.
// The markers themselves are the document's style records (vxdoc/ops/text_style.h); every
// command is one undo step.
#include <QPointer>
#include <array>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/ops/text_style.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/color_picker.h"
#include "vxedit/commands/commands.h"
#include "vxedit/commands/format_steps.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"

namespace {

// Every line inside the selected cells, each cell's descendants depth first (not the cell).
std::vector<VxeLine *> cellLines(const SelCells &cells) {
  std::vector<VxeLine *> lines;
  for (VxeLine *cell : grid12SelectedCells(cells.firstCell, cells.lastCell))
    cell->lineVisit(
        [&](VxeLine *l) {
          lines.push_back(l);
          return true;
        },
        {.includeSelf = false});
  return lines;
}

}  // namespace

std::string fontSizeStep(const std::string &size, bool larger) {
  static const std::array<const char *, 9> steps{"", "10", "11", "12", "13", "14", "15", "16", "17"};
  for (size_t i = 0; i < steps.size(); ++i) {
    if (size != steps[i]) continue;
    if (larger) return steps[std::min(i + 1, steps.size() - 1)];
    return steps[i == 0 ? 0 : i - 1];
  }
  return size;  // a size the editor does not write stays as it is
}

void VxeController::formatSelection(const TxtStyle &style, const std::string &value, int caret, bool force,
                                    OptInt undoUid) {
  const qint64 u = undoUid ? *undoUid : doc->genUndoUid();
  if (selCells) {
    const std::vector<VxeLine *> lines = cellLines(*selCells);
    const std::string kind(style.ty);
    // Fully styled unless a line with text has one value over its whole length that is not v;
    // lines whose value changes inside do not decide.
    bool styled = true;
    for (VxeLine *l : lines) {
      if (l->length() == 0) continue;
      const std::optional<std::string> common = l->styleGetRange(0, l->length(), kind);
      if (common && *common != value) {
        styled = false;
        break;
      }
    }
    const std::string v = styled ? std::string() : value;
    for (VxeLine *l : lines) {
      opStyleApply(l, 0, l->length(), style, v, caret, u);
      notiParaRefresh(l);
    }
    return;
  }
  const TextSelection sel = selection();
  const int length = sel.isCollapsed() ? -1 : sel.end() - sel.start();
  const int lines = doFormat(*doc, sel.start(), length, style, value, u, force);
  lastSource = ChangeSource::local;
  if (lines == 1) {
    if (std::optional<LinePos> at = doc->lineByPos(sel.extent)) notiLineRefresh(at->line);
  } else {
    noti();
  }
}

void VxeController::actionFontAdjust(bool larger) {
  if (!focus().line) return;
  const qint64 u = doc->genUndoUid();
  const TextSelection sel = selection();
  const int length = sel.isCollapsed() ? -1 : sel.end() - sel.start();
  // Each segment steps from the size in effect at its own start and takes one size.
  FormatFunc step = [this, larger](VxeLine *line, int start, int end, const TxtStyle &style,
                                   const std::string &, OptInt caret, OptInt undo) {
    const std::string next = fontSizeStep(line->styleGet(start, std::string(style.ty)), larger);
    opStyleApply(line, start, end, style, next, caret, undo);
    notiGroupRefresh(line);
  };
  doFormat(*doc, sel.start(), length, TxtStyle::fs, "", u, true, step);
}

void fontStrikeDo(VxeController &c, qint64 undoUid) {
  const TextSelection sel = c.selection();
  VxeLine *line = c.focus().line;
  if (!line) return;
  if (sel.isCollapsed() && line->attrGetBool(LineAttr::lc3) && line->attrGetInt(LineAttr::lc) == 2)
    line->opAttrSet(LineAttr::lc, 0, undoUid);
  c.formatSelection(TxtStyle::sr, "s", sel.extent, false, undoUid);
  // Struck text turns grey; text no longer struck loses its font colour.
  const std::optional<LinePos> at = c.doc->lineByPos(sel.start());
  const bool struck = at && !at->line->styleGet(int(at->offset), std::string(TxtStyle::sr.ty)).empty();
  c.formatSelection(TxtStyle::fc, struck ? "g" : "", sel.extent, true, undoUid);
  c.notiParaRefresh(line);
}

QColor fontColorInitial(const std::string &value) {
  const QString v = QString::fromStdString(value);
  if (v.startsWith('#')) {
    bool ok = false;
    const QString digits = v.mid(1);
    const quint32 argb = (digits.size() == 6 ? "ff" + digits : digits).toUInt(&ok, 16);
    if (ok && (digits.size() == 6 || digits.size() == 8)) return QColor::fromRgba(argb);
  }
  return QColor(Qt::blue);
}

std::string fontColorValue(const QColor &colour) {
  return QString::asprintf("#%02x%02x%02x%02x", colour.alpha(), colour.red(), colour.green(), colour.blue())
      .toStdString();
}

namespace {

// The free font colour: the picker opens over the host's top-level view at the colour in
// effect at the caret; the confirmed colour is toggled over the selection of that moment.
QCoro::Task<> fontColorPick(QPointer<VxeController> c, QColor initial) {
  const VxeViewContext context = VxeTunnel::g().appContext();
  if (!context) co_return;
  QCoro::Task<std::optional<QColor>> picking = VxeColorPicker::g().pick(context, initial);
  std::optional<QColor> chosen = co_await picking;
  if (!c || !chosen) co_return;
  const std::string value = fontColorValue(*chosen);
  c->formatSelection(TxtStyle::fc, value, c->selection().extent);
}

struct StyleCommand {
  VxeAction action;
  const TxtStyle *style;
  const char *value;
};

}  // namespace

std::optional<bool> VxeCommands::format(VxeController &c, VxeActionCall &call, VxeAction a) {
  using A = VxeAction;
  static const StyleCommand toggles[] = {
      {A::fontBold, &TxtStyle::fb, "b"},      {A::fontItalic, &TxtStyle::fi, "i"},
      {A::fontUnderline, &TxtStyle::ud, "1"}, {A::fontGrey, &TxtStyle::fc, "g"},
      {A::fontBlue, &TxtStyle::fc, "b"},      {A::fontRed, &TxtStyle::fc, "r"},
      {A::fontGreen, &TxtStyle::fc, "gn"},    {A::fontBackgroundColor, &TxtStyle::bc, "y"},
      {A::superScript, &TxtStyle::ss, "t"},   {A::subScript, &TxtStyle::ss, "b"},
      {A::code, &TxtStyle::cd, "c"},
  };
  for (const StyleCommand &t : toggles)
    if (t.action == a) {
      c.formatSelection(*t.style, t.value, c.selection().extent, false, call.undo());
      return true;
    }
  switch (a) {
    case A::fontStrike:
      fontStrikeDo(c, call.undo());
      return true;
    case A::fontLarge:
    case A::fontSmall:
      c.actionFontAdjust(a == A::fontLarge);
      return true;
    case A::fontColor: {
      const LinePos &f = c.focus();
      fontColorPick(&c, fontColorInitial(f.line->styleGet(int(f.offset), std::string(TxtStyle::fc.ty))));
      return true;
    }
    default:
      return std::nullopt;
  }
}
