#pragma once
// RenderEditableProxyBox: the box around one editable line's paragraph (or one inline run's),
// which paints what depends on the editor rather than the text (the focus or hover band, the
// selection and decorations, the caret), answers the geometry questions by forwarding to the
// paragraph below it, and registers itself in the editor's render context.
//
// Only a box whose line holds the focus listens to the caret blink, and it repaints only while
// it holds the caret: a blink repaints one line.
#include <QPointer>
#include <memory>
#include <optional>

#include "render/render_proxy.h"
#include "vxedit/lines/editable.h"
#include "vxedit/lines/render_context.h"
#include "vxedit/lines/span.h"

class LayerLink;
class MyValueNotifier;
class VxeLine;
class VxeRenderContext;
class VxeScope;

/// Paints the caret: a filled bar 3 wide, as tall as the line's caret height.
class CursorPainter {
 public:
  CursorPainter(QColor color, VxeScope *scope) : color(color), scope(scope) {}
  static QRectF buildPrototype(qreal height) { return QRectF(0, 0, 3, height); }
  void layout(qreal height) { prototype = buildPrototype(height); }
  /// Nothing in mind-map key mode unless a node's text is being edited.
  void paint(QPainter &p, QPointF offset) const;

  std::optional<QRectF> prototype;  // none until laid out
  QColor color;
  VxeScope *scope;
};

/// What an editable box is made from (the view's constructor arguments).
struct VxeEditableArgs {
  QColor cursorColor = Qt::black;
  bool lineBand = false;   // paint the focus and hover band (lines only, never inline runs)
  bool focus = false;      // the line is the controller's focus line
  bool hover = false;      // the line is the document's hovered line
  std::optional<int> len;  // line characters covered; none: up to the line's end
  QColor lineFocusColor, lineHoverColor;
  VxeLine *line = nullptr;
  VxeRenderContext *renderContext = nullptr;
  VxeScope *scope = nullptr;
  QColor selectionColor;
  MyValueNotifier *showCursor = nullptr;  // the scope's caret blink value
  int start = 0;                          // line offset of the first covered character
  std::optional<VxePosLen::List> posLen;
  std::shared_ptr<LayerLink> layerLink;  // the line view's: what overlays at this box follow
};

class RenderEditableProxyBox : public RenderProxyBox, public RenderEditableBox {
 public:
  RenderEditableProxyBox(const VxeEditableArgs &a, std::unique_ptr<RenderBox> child);
  ~RenderEditableProxyBox() override;

  /// A rebuild: stores scope, line, start, len, records and band flag, then runs the setters.
  void update(const VxeEditableArgs &a);

  /// The link of the line view this box belongs to (null outside a line view); a toolbar or a
  /// handle placed at this box follows it.
  const std::shared_ptr<LayerLink> &layerLink() const { return layerLink_; }

  /// The render object below that answers the editing questions.
  RenderEditableBox *editable() const;
  /// Whether the box covers document offset `offset`: from start to start + len2, one further
  /// (the line break) for a whole line `withEnter`; never an offset at or inside an inline run,
  /// which belongs to the run's own box.
  bool containsOffset(int offset, bool withEnter = true) const;
  bool containsCaret() const;
  int len2() const;
  bool isCaretVisible() const;
  VxeLine *line() const { return line_; }
  bool isFocus() const { return isFocus_; }
  bool isHover() const { return isHover_; }
  bool listensToCaret() const { return bool(caretConn_); }
  /// The box of the line's whole view (the band spans it); this box when none is given.
  void setLineView(RenderBox *box) { lineView_ = box; }

  void setIsFocus(bool v);
  void setIsHover(bool v);
  void setShowCursor(MyValueNotifier *n);
  void setRenderContext(VxeRenderContext *c);
  void setCursorColor(QColor c);
  void setSelectionColor(QColor c);
  void setLineFocusColor(QColor c) { focusColor_ = c; }
  void setLineHoverColor(QColor c) { hoverColor_ = c; }

  // ---- RenderEditableBox, forwarded
  TextPosition getPositionForOffset(QPointF point) override {
    return editable()->getPositionForOffset(point);
  }
  QPointF getOffsetForCaret(TextPosition pos, QRectF proto) override {
    return editable()->getOffsetForCaret(pos, proto);
  }
  qreal getFullHeightForCaret(TextPosition pos) override { return editable()->getFullHeightForCaret(pos); }
  TextRange getWordBoundary(TextPosition pos) override { return editable()->getWordBoundary(pos); }
  std::vector<TextBox> getEndpointsForSelection(const TextSelection &sel) override {
    return editable()->getEndpointsForSelection(sel);
  }
  void paintSelection(QPainter &p, QPointF offset, const TextSelection &sel, QColor color,
                      bool suppressed) override {
    editable()->paintSelection(p, offset, sel, color, suppressed);
  }
  SelectionOrder selectionOrder() const override { return editable()->selectionOrder(); }

  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &result, QPointF local) override;

 protected:
  void performLayout() override;
  void attached() override;
  void detached() override;
  void onNeedsLayout() override;

 private:
  /// Repaints for a blink while holding the caret; stops listening once the focus moved away.
  void markNeedsCursorPaint();
  void listen(bool on);
  void paintCursor(QPainter &p, QPointF offset);

  int start_ = 0;
  std::optional<int> len_;
  std::optional<VxePosLen::List> posLen_;
  QColor focusColor_, hoverColor_;
  VxeScope *scope_ = nullptr;
  CursorPainter cursor_;
  bool lineBand_ = false;
  std::shared_ptr<LayerLink> layerLink_;
  bool needsLayoutFlag_ = true;
  bool isFocus_ = false;
  bool isHover_ = false;
  VxeLine *line_ = nullptr;
  QPointer<VxeRenderContext> renderContext_;
  QPointer<MyValueNotifier> showCursor_;
  QColor selectionColor_;
  QMetaObject::Connection caretConn_;
  BoxPtr<RenderBox> lineView_;
};
