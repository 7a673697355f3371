#pragma once
// VxeGroup: a line shown with its children. The editor view builds one for the root line; each
// group builds its line's paragraph (unless the line is a root or not counted), its children
// (runs of paragraph children as VxeGroupBlock rows with their outline line, plain children
// directly) and the gaps between them; a block line shows its block view instead (blocks this
// build cannot show yet show the update notice with the line's paragraph, so the text stays
// reachable). Far outside the view a group may stand as an empty box of its last height (lazy
// display).
#include <QMarginsF>
#include <functional>
#include <optional>

#include "cobase/cl.h"
#include "render/render_box.h"
#include "vxedit/doc_ui.h"
#include "vxedit/lazy_display.h"

class VxeRenderContext;
class VxeScope;

/// How a group lays out its children.
enum class GroupView { normal, oneline, rightTree };

struct VxeGroupEnv;
/// Makes the paragraph view of a line (keyed by the line's paragraph key).
using VxeParagraphFactory = std::function<std::unique_ptr<RenderBox>(VxeLineUi *line, const VxeGroupEnv &env)>;

/// The editor's own paragraph views (VxeParagraph), what the editor view's groups are built with.
VxeParagraphFactory vxeParagraphViews();

/// What a group (and the groups and paragraphs it builds) is made with.
struct VxeGroupEnv {
  VxeScope *scope = nullptr;
  VxeRenderContext *renderContext = nullptr;
  bool noScroll = false;
  VxeParagraphFactory paragraph;
};

struct VxeGroupArgs {
  VxeLineUi *line = nullptr;
  std::optional<QMarginsF> margin;  // the root group's outer spacing only
  GroupView view = GroupView::normal;
  bool prefix = true;  // the line gets its prefix column
  bool block = true;   // the line may be shown as a block and gets its gap above
  bool keyed = true;   // attached to the line's group key
};

inline constexpr QRgb kGroupBlue = 0xFF2196F3;
inline constexpr QRgb kGroupRed = 0xFFF44336;
inline constexpr QRgb kGroupGrey = 0xFF9E9E9E;

/// The notice of a block kind this build cannot show.
QString blockUpdateNotice(const QString &kind);

class VxeGroup : public RenderBox, public VxeLineViewState, public LazyGroup {
 public:
  VxeGroup(const VxeGroupEnv &env, VxeGroupArgs args);
  ~VxeGroup() override;

  VxeLineUi *line() const { return a_.line; }
  const VxeGroupArgs &args() const { return a_; }

  // ---- VxeLineViewState
  RenderBox *renderBox() const override { return const_cast<VxeGroup *>(this); }
  void uiRefresh() override { build(); }
  bool isShown() const override { return shown_; }

  // ---- LazyGroup
  QRectF globalRect() const override;
  bool shown() const override { return shown_; }
  void setShown(bool shown) override;
  void storeHeight(qreal height) override { a_.line->groupH = height; }
  bool splittable() const override;
  std::vector<LazyGroup *> childGroups() const override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  void build();
  std::unique_ptr<RenderBox> buildNormal();
  std::unique_ptr<RenderBox> buildRightTree();
  std::unique_ptr<RenderBox> paragraph(VxeLineUi *line);
  std::unique_ptr<RenderBox> blockNotice(const QString &kind);
  /// The prefix column of a paragraph line (its list mark, tick or indent) before `content`.
  std::unique_ptr<RenderBox> withPrefix(std::unique_ptr<RenderBox> content);

  VxeGroupEnv env_;
  VxeGroupArgs a_;
  bool shown_ = true;
  ClLogger logger_{"vxeGroup"};
};

/// A run of consecutive paragraph children of one line: the outline line, then the children's
/// groups in a column. Keyed by the first child's block-row key.
class VxeGroupBlock : public RenderBox, public VxeLineViewState {
 public:
  VxeGroupBlock(const VxeGroupEnv &env, VxeLineUi *parent, int first, int count);
  ~VxeGroupBlock() override;
  RenderBox *renderBox() const override { return const_cast<VxeGroupBlock *>(this); }
  void uiRefresh() override { build(); }
  const std::vector<VxeGroup *> &groups() const { return groups_; }

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  void build();
  VxeGroupEnv env_;
  VxeLineUi *parent_;
  int first_, count_;
  std::vector<VxeGroup *> groups_;
};
