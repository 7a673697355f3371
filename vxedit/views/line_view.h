#pragma once
// VxeLineW: the view of one line's text. It renders the line's spans into the line's paragraph
// (inline items through item2widget), wraps it in the line's editable box where text can be
// selected, puts the line's trailing controls after it, marks the document's end line, paints
// the line's marking and reports hovering. It is found through the line's "line/line" key.
#include <optional>

#include "cobase/gen_ticket.h"
#include "render/layer_link.h"
#include "render/render_proxy.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/span.h"

class RenderEditableProxyBox;
class RenderVxeParagraph;
class VxeRenderContext;
class VxeScope;

struct VxeLineWArgs {
  VxeLineUi *line = nullptr;
  VxeScope *scope = nullptr;
  std::optional<VxeTextStyle> style;   // merged over the theme's line style
  std::optional<Qt::Alignment> align;  // none: the line's own
  bool editable = true;
  bool noScroll = false;                      // the editor view has no scrolling of its own
  VxeRenderContext *renderContext = nullptr;  // the editor's laid-out line boxes
  std::optional<EdgeInsets> padding;          // around the line, clickable as the line
};

class VxeLineW : public RenderProxyBox, public VxeLineViewState {
 public:
  static constexpr QRgb kEndMark = 0xFFBDBDBD;
  static constexpr QRgb kEndMarkDark = 0xFF424242;

  explicit VxeLineW(VxeLineWArgs args);
  ~VxeLineW() override;

  RenderBox *renderBox() const override { return const_cast<VxeLineW *>(this); }
  void uiRefresh() override;
  const VxeLineWArgs &args() const { return a_; }

  /// The link whose target is the line's content (inside the padding): the line's own
  /// (`VxeLineUi::layerLink`), so what is pinned to the line follows it across rebuilds of its
  /// views. The line's editable box hands it on.
  const std::shared_ptr<LayerLink> &layerLink() const { return link_; }

  /// Whether the line is shown as the document's end mark ("・・・").
  bool showsEndMark() const { return endMark_; }
  /// The tool tip of the end mark: "The end of the document(<note name>)".
  QString endTooltip() const;

  void paint(QPainter &p, QPointF offset) override;
  void handleEvent(const PointerEvent &e) override;
  bool tracksHover() const override { return true; }

  /// How many line views this process has built (each build makes the line's spans anew, and
  /// its paragraph's text): what benchmarks and tests count per keystroke.
  static quint64 builds() { return builds_; }

 private:
  struct Made;
  static inline quint64 builds_ = 0;
  Made make() const;
  std::unique_ptr<RenderBox> build(Made made);
  /// Gives the boxes of the last build the new spans and arguments when they hold text only, as
  /// before, and the line stays as editable as it was; false when the boxes must be built anew.
  bool updateInPlace(Made &made);
  VxeLineWArgs a_;
  BoxPtr<RenderVxeParagraph> para_;          // of the last build
  BoxPtr<RenderEditableProxyBox> editable_;  // of the last build, none for a line not editable
  std::shared_ptr<LayerLink> link_;
  bool endMark_ = false;
  GenTicket codeTicket_;                // renewed at each build: the code worker answers only the latest
  std::optional<CodeShown> codeShown_;  // a code line: what the last build showed
};

/// The one-row scroll questions bringIntoView asks of the editor's list.
struct VxeScrollPort {
  virtual ~VxeScrollPort() = default;
  virtual double offset() const = 0;
  virtual double viewportHeight() const = 0;
  virtual double maxExtent() const = 0;
  /// The scroll offset that puts `box`'s top at the viewport's top.
  virtual double offsetOf(const RenderBox *box) const = 0;
  virtual void jumpTo(double offset) = 0;
};

/// Where the list jumps so that `y` inside a line whose top is at scroll offset `t` shows with
/// `margin` around it, for a list at offset `p` whose smallest seen height is `h`; none when it
/// shows already.
std::optional<double> bringIntoViewJump(double p, double h, double t, double y, double margin,
                                        double maxExtent);

/// Scrolls `port` so that `y` inside `line`'s view shows (nothing while the controller's noScroll
/// is set); keeps the controller's smallest view height. Answers true.
bool bringIntoView(VxeScope &scope, VxeScrollPort &port, VxeLineUi *line, double y, double margin = 40);
