#pragma once
// One cell of a grid or table: its content lines (the cell line's group), inner padding, own
// fill or the selection's highlight, vertical placement and the code language of its lines.
// Both grid generations build their cells with it; the cell attaches itself to its key (the
// cell line's block key) so geometry queries find its laid-out box.
#include <QString>
#include <optional>

#include "cobase/cl.h"
#include "render/render_proxy.h"
#include "vxedit/views/group.h"

struct GridCellArgs {
  VxeLineUi *line = nullptr;  // the cell line; its children are the content lines
  VxeGroupEnv env;
  VxeLineKey *key = nullptr;       // attached to; none: the cell line's block key
  std::optional<qreal> minHeight;  // the rows a merged cell covers
  bool selected = false;           // inside the controller's cell selection
  bool lineTop = false;            // the fill leaves the table's top line visible
};

class VxeGridCell : public RenderProxyBox, public VxeLineViewState {
 public:
  /// The highlight of a selected cell: material blue at alpha 100.
  static constexpr QRgb kSelected = 0x642196F3;

  explicit VxeGridCell(GridCellArgs a);
  ~VxeGridCell() override;

  VxeLineUi *line() const { return a_.line; }
  /// The vertical padding around the content: "cellPadT" + "cellPadB" + the 6 px inner margin.
  qreal padV() const { return padV_; }

  // ---- VxeLineViewState
  RenderBox *renderBox() const override { return const_cast<VxeGridCell *>(this); }
  void uiRefresh() override;

 private:
  void build();
  std::unique_ptr<RenderBox> content() const;

  GridCellArgs a_;
  qreal padV_ = 0;
  ClLogger logger_{QStringLiteral("vxeGridCell")};
};

/// Decides once per cell line the code language of its lines from "code" ("_auto": detected
/// from the lines' text, "javascript" when detection finds none) into `codeLang`.
void gridCellLangInit(VxeLineUi *cell);
