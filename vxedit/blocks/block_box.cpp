#include "vxedit/blocks/block_box.h"

#include <algorithm>
#include <cassert>

#include "coui/my_container.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/color.h"
#include "vxedit/lines/doc_ui.h"

namespace {

const LineAttr &twin(bool dark, const LineAttr &plain, const LineAttr &darkKey) {
  return dark ? darkKey : plain;
}

}  // namespace

GridAttr gridAttr(const VxeLine &line) {
  // The default host answers light, so its plain keys and light palette are what it shows.
  const bool dark = VxeTunnel::g().isDark();
  GridAttr g;
  const int level = boxLevel(&line);
  const int i = ((level - 1) % 4 + 4) % 4;
  g.bdTy = int(line.attrGetInt(twin(dark, LineAttr::blockBdTy, LineAttr::blockBdTyDark)));
  g.fillTy = int(line.attrGetInt(twin(dark, LineAttr::blockFillTy, LineAttr::blockFillTyDark)));
  if (g.bdTy == 1 && dark) g.bdCr = QColor::fromRgba(kAutoBorderDark[size_t(i)]);
  if (g.bdTy == 2)
    g.bdCr = hex2color(line.attrGetStr(twin(dark, LineAttr::blockBdCr, LineAttr::blockBdCrDark)),
                       QColor::fromRgba(kCustomBorderDefault));
  if (g.fillTy == 1 && !dark) g.fillCr = QColor::fromRgba(kAutoFillLight[size_t(i)]);
  if (g.fillTy == 2)
    g.fillCr = hex2color(line.attrGetStr(twin(dark, LineAttr::blockFillCr, LineAttr::blockFillCrDark)),
                         QColor::fromRgba(0));
  if (!line.attrGetStr(LineAttr::blockBdDotted).isEmpty()) g.dash = std::array<qreal, 2>{5, 5};
  return g;
}

bool isDrawBox(const VxeScope *scope, const VxeLine &block) {
  if (!scope || !scope->editMode().canEdit) return false;
  const bool design = VxeTunnel::g().isDesignMode();
  const auto *doc = dynamic_cast<const VxeDocUi *>(block.doc());
  for (const VxeLine *l = doc ? doc->hoverLine : nullptr; l; l = l->parent()) {
    if (l == &block) return true;
    if (!l->attrGetStr(LineAttr::blk).isEmpty()) return design;  // an inner block is outlined
  }
  return design;
}

std::optional<QColor> cellColor(const VxeLine &cell) {
  const bool dark = VxeTunnel::g().isDark();
  if (cell.attrGetInt(twin(dark, LineAttr::cellFillTy, LineAttr::cellFillTyDark)) != 2) return std::nullopt;
  return hex2color(cell.attrGetStr(twin(dark, LineAttr::cellFillCr, LineAttr::cellFillCrDark)),
                   QColor::fromRgba(kCellFillDefault));
}

std::vector<VxeLine *> childrenSort(const std::vector<VxeLine *> &rows, int column, bool descending) {
  assert(!rows.empty());
  std::vector<VxeLine *> out(rows.begin(), rows.end());
  if (out.size() < 2) return out;
  const bool keepLast = out.back()->children().empty();
  auto from = out.begin() + 1, to = keepLast ? out.end() - 1 : out.end();
  auto key = [column](const VxeLine *row) {
    const auto &cells = row->children();
    if (column < 0 || size_t(column) >= cells.size()) return QString();
    return cells[size_t(column)]->toPlainText().toLower();
  };
  std::vector<std::pair<QString, VxeLine *>> keyed;
  for (auto it = from; it != to; ++it) keyed.emplace_back(key(*it), *it);
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
    return descending ? b.first < a.first : a.first < b.first;
  });
  for (size_t k = 0; k < keyed.size(); ++k) *(from + qsizetype(k)) = keyed[k].second;
  return out;
}

std::unique_ptr<RenderBox> blockWrapBox(std::unique_ptr<RenderBox> child, const VxeLine &line,
                                        const VxeScope *scope) {
  const GridAttr g = gridAttr(line);
  CoContainer c;
  c.child = std::move(child);
  if (g.fillTy != 0 || g.bdTy != 0) {
    CoBoxDecoration d;
    if (g.bdTy != 0 && g.dash)
      d = CoBoxDecoration::dashedBorder(
          DashPathBorder::all(g.bdCr, {(*g.dash)[0], (*g.dash)[1]}, line.attrGetDouble()));
    else if (g.bdTy != 0)
      d = CoBoxDecoration::bordered(CoBorderSide{g.bdCr, line.attrGetDouble()});
    if (g.fillTy != 0) d.color = g.fillCr;
    d.borderRadius = qreal(line.attrGetInt(LineAttr::blockBdRadius));
    c.decoration = d;
  } else if (isDrawBox(scope, line)) {
    const bool grid = line.attrGetStr(LineAttr::blk) != u"paper";
    c.decoration =
        CoBoxDecoration::bordered(CoBorderSide{QColor::fromRgba(grid ? kOutlineGrid : kOutlineOther), 1});
  } else {
    c.padding = EdgeInsets::all(1);
  }
  return std::move(c).build();
}
