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
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/span.h"
#include "vxedit/views/group_painters.h"
#include "vxedit/views/lazy_display.h"

class VxeRenderContext;
class VxeScope;

/// How a group lays out its children.
enum class GroupView { normal, oneline, rightTree };

struct VxeGroupEnv;
/// What a group asks of a line's paragraph view beyond the line.
struct VxeParaOpts {
  std::optional<VxeTextStyle> style;   // merged over the theme's line style
  std::optional<int> level;            // a heading's level in the document
  std::optional<Qt::Alignment> align;  // none: the line's own
};
/// Makes the paragraph view of a line (keyed by the line's paragraph key).
using VxeParagraphFactory = std::function<std::unique_ptr<RenderBox>(VxeLineUi *line, const VxeGroupEnv &env,
                                                                     const VxeParaOpts &opts)>;
/// Makes the view of a block line of kind `kind` ("grid2", "grid", "paper", "mindmap"); null for a
/// kind it does not build, which then shows the update notice. It may throw: the group shows the
/// block's error text instead.
using VxeBlockFactory =
    std::function<std::unique_ptr<RenderBox>(VxeLineUi *line, const QString &kind, const VxeGroupEnv &env)>;

/// The editor's own paragraph views (VxeParagraph), what the editor view's groups are built with.
VxeParagraphFactory vxeParagraphViews();

/// What a group (and the groups and paragraphs it builds) is made with.
struct VxeGroupEnv {
  VxeScope *scope = nullptr;
  VxeRenderContext *renderContext = nullptr;
  bool noScroll = false;
  VxeParagraphFactory paragraph;
  VxeBlockFactory blockView;  // none: every block kind shows the update notice
};

struct VxeGroupArgs {
  VxeLineUi *line = nullptr;
  std::optional<QMarginsF> margin;  // the root group's outer spacing only
  GroupView view = GroupView::normal;
  bool prefix = true;  // the line gets its prefix column
  bool block = true;   // the line may be shown as a block and gets its gap above
  bool keyed = true;   // attached to the line's group key
  bool lazy = false;   // lazy display decides whether it is built (dynamic mode; never the root)
};

/// The height lazy display gives one line never laid out: the mean of the document's measured
/// lines, or a default line and its gap before any.
qreal estimatedLineHeight(const VxeDocUi *doc);
/// The height a group that was never laid out is given while hidden: that for every line it shows.
qreal estimatedGroupHeight(const VxeLineUi &line);

/// Under lazy display a run longer than this many children is left open (VxeGroupBlock).
inline constexpr int kOpenRunAfter = 64;

inline constexpr QRgb kGroupBlue = 0xFF2196F3;
inline constexpr QRgb kGroupRed = 0xFFF44336;
inline constexpr QRgb kGroupGrey = 0xFF9E9E9E;

/// The notice of a block kind this build cannot show.
QString blockUpdateNotice(const QString &kind);
/// The text shown in place of a "grid2", "grid" or "paper" block whose view failed to build.
QString blockBrokenText(const QString &kind);

class VxeGroupBlock;
class QnaCard;
class RenderFlex;

class VxeGroup : public RenderBox, public VxeLineViewState, public LazyGroup {
 public:
  VxeGroup(const VxeGroupEnv &env, VxeGroupArgs args);
  ~VxeGroup() override;

  VxeLineUi *line() const { return a_.line; }
  const VxeGroupArgs &args() const { return a_; }

  // ---- VxeLineViewState
  RenderBox *renderBox() const override { return const_cast<VxeGroup *>(this); }
  void uiRefresh() override { build(); }
  bool isShown() const override { return shown(); }

  // ---- LazyGroup
  QRectF globalRect() const override;
  bool shown() const override { return !a_.lazy || a_.line->groupShown; }
  void setShown(bool shown) override;
  void storeHeight(qreal height) override;
  bool splittable() const override;
  std::vector<LazyGroup *> childGroups() const override;
  std::vector<LazyRange *> childRanges() const override;

  /// Where child `i` of the line stands while a run of this group holds it in the empty box of
  /// its hidden stretch: the box's top in host coordinates plus the heights of the hidden
  /// children above it in the box (the run's height index). None when no laid-out empty box of
  /// this group's runs holds it (it has a view of its own, or stands elsewhere). Costs a search
  /// over the runs and their boxes and the index's log, not the children.
  std::optional<qreal> hiddenChildTop(int i) const;

  /// The run that holds this group, which builds or drops it as it is shown or hidden.
  void setRun(VxeGroupBlock *run) { run_ = run; }
  /// An open run of this group's children ended before child `from`: the children from there on
  /// are built after it.
  void resumeChildren(int from);

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  void build();
  std::unique_ptr<RenderBox> buildNormal();
  std::unique_ptr<RenderBox> buildRightTree();
  std::unique_ptr<RenderBox> paragraph(VxeLineUi *line, const VxeParaOpts &opts = {});
  /// A block line's view: the whole build of a block line. A grid or paper block that fails
  /// to build shows its error text.
  std::unique_ptr<RenderBox> blockLine(const QString &kind);
  std::unique_ptr<RenderBox> blockView(const QString &kind);
  std::unique_ptr<RenderBox> blockNotice(const QString &kind);
  /// What the line's paragraph is shown with: a heading's level and size, a card's colour.
  VxeParaOpts paraOpts() const;
  /// The lines from the right-tree row's own paragraph to each child's, in `box`'s coordinates.
  void paintTreeLinks(QPainter &p, QPointF offset, RenderBox &box) const;
  std::unique_ptr<RenderBox> subDocTitle(const QString &title) const;
  std::unique_ptr<RenderBox> foldingBox();
  /// Builds the children from `from` on into the group's column. Under lazy display (without a
  /// card) a run of paragraph children is left open: its end is found as lazy display reaches
  /// into it, and the walk stops there until the run calls resumeChildren.
  void buildChildren(int from, const QnaCard *card);
  /// The prefix column of a paragraph line (its list mark, tick or indent) before `content`.
  std::unique_ptr<RenderBox> withPrefix(std::unique_ptr<RenderBox> content,
                                        const std::optional<VxeTextStyle> &style);
  /// The key of the tick of a line under a general group, kept for the group's life.
  std::shared_ptr<VxeTickKey> prefixKey();

  /// Whether the groups this one builds are decided by lazy display.
  bool lazyChildren() const;

  VxeGroupEnv env_;
  VxeGroupArgs a_;
  VxeGroupBlock *run_ = nullptr;
  std::vector<VxeGroup *> childGroups_;    // the plain children's groups of the last build
  std::vector<VxeGroupBlock *> runs_;      // the runs of the last build
  RenderFlex *childColumn_ = nullptr;      // the column the children are built into
  RenderBox *bottomGap_ = nullptr;         // the bottom margin's gap, last in that column
  std::shared_ptr<VxeTickKey> prefixKey_;  // the outline tick's, made on first use
  ClLogger logger_{"vxeGroup"};
};

class VxeHiddenRun;
class VxeTreePainter;

/// A run of consecutive paragraph children of one line: the outline line, then the children's
/// groups in a column. Keyed by the first child's block-row key. Under lazy display only the
/// children shown are built; each stretch of hidden ones stands as one empty box. An open run
/// (lazy display only) does not know where it ends: its last box stands for
/// every child of the parent after the ones it knows, and it walks on only as far as lazy display
/// reaches into it; at the first child that is no paragraph line it ends and `owner` builds the
/// rest, so opening a long note does not walk all its lines. A run is open when it is given an
/// owner; `count` is then the children known to be in it.
class VxeGroupBlock : public RenderBox, public VxeLineViewState {
 public:
  VxeGroupBlock(const VxeGroupEnv &env, VxeLineUi *parent, int first, int count, bool lazy,
                VxeGroup *owner = nullptr);
  ~VxeGroupBlock() override;
  RenderBox *renderBox() const override { return const_cast<VxeGroupBlock *>(this); }
  void uiRefresh() override { build(); }
  /// The children's groups built now, in order.
  const std::vector<VxeGroup *> &groups() const { return groups_; }
  const std::vector<VxeHiddenRun *> &hiddenRuns() const { return hidden_; }
  VxeLineUi *lineAt(int i) const;
  /// The index of the run's first child among its parent's children.
  int firstIndex() const { return first_; }
  /// The children the run may hold: all it knows, and for an open run every child after them.
  int length() const;
  /// Whether child `i` belongs to the run; an open run walks on to it first.
  bool reach(int i);
  /// Lazy display switches child `i`: the column is made again at the next layout, keeping the
  /// groups of the children still shown.
  void showAt(int i, bool shown);
  /// Child `i`'s group was measured `height` high.
  void measuredAt(int i, qreal height);
  /// The height child `i` is given while hidden; the height of the hidden children [from, to).
  qreal hiddenHeightAt(int i) const;
  qreal hiddenHeight(int from, int to) const;

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  void build();
  void refill();
  void markNeedsRefill();
  /// Lines seen by lazy display in children [from, to).
  int visits(int from, int to) const;
  VxeGroupEnv env_;
  VxeLineUi *parent_;
  VxeGroup *owner_;
  int first_, count_;  // count_: the children known to be in the run
  bool open_;          // children after the known ones may be in it too
  bool lazy_;
  bool refill_ = false;
  std::vector<int> shown_;  // the children shown, in order (lazy display)
  LazyHeights heights_;
  RenderFlex *column_ = nullptr;
  VxeTreePainter *painter_ = nullptr;
  std::vector<VxeGroup *> groups_;
  std::vector<VxeHiddenRun *> hidden_;
};

/// The empty box of a stretch of hidden children of a run: their heights stacked.
class VxeHiddenRun : public RenderBox, public LazyRange {
 public:
  VxeHiddenRun(VxeGroupBlock *run, int first, int count) : run_(run), first_(first), count_(count) {}
  int first() const { return first_; }
  QRectF globalRect() const override;
  int count() const override;
  qreal heightOf(int i) const override;
  qreal heightBefore(int i) const override;
  void show(int i) override;

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  VxeGroupBlock *run_;
  int first_, count_;  // indices in the run
};
