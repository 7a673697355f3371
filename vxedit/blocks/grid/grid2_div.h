#pragma once
// A division node of a version-2 grid ("gridTy" "h": two parts stacked, "v": side by side) with
// the draggable divider between its parts. Between two flex parts a drag rewrites both weights
// as the parts' pixel sizes; between a fixed and a flex part it changes the fixed size. One
// drag is one undo step (grid2_drags.h); a quick secondary click on the divider divides the
// part before it.
#include <memory>

#include "cobase/cl.h"
#include "render/render_proxy.h"
#include "vxedit/lines/doc_ui.h"

class VxeGrid2;

class VxeGridDivNode : public RenderProxyBox, public VxeLineViewState {
 public:
  /// `key`: what the view attaches to (the block's root key when the division is the block line).
  VxeGridDivNode(VxeGrid2 *block, VxeLineUi *line, VxeLineKey *key);
  ~VxeGridDivNode() override;

  VxeLineUi *line() const { return line_; }

  // ---- VxeLineViewState
  RenderBox *renderBox() const override { return const_cast<VxeGridDivNode *>(this); }
  void uiRefresh() override;

 private:
  void build();
  bool stacked() const;  // "h"

  VxeGrid2 *block_;
  VxeLineUi *line_;
  VxeLineKey *key_;
  ClLogger logger_{QStringLiteral("vxeGridDivNode")};
};
