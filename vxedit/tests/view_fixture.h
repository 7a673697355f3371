#pragma once
// A note in the document view, for the view tests and benchmarks: a document of plain lines, its
// controller and scope, and a VxeEditableText over it. The lines' paragraphs are the bare
// paragraph in its editable box, so what is measured leaves out the paragraph view's prefix,
// trailing controls and item views.
#include <QApplication>
#include <functional>
#include <memory>
#include <string>

#include "render/focus_node.h"
#include "render/render_proxy.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/lines/line2span.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/theme/theme_data.h"
#include "vxedit/views/editable_text.h"
#include "vxedit/views/group.h"

/// A document of `n` lines "line 0", "line 1", ... (uids from 2), each followed by `tail`;
/// paragraph lines ("p" 1) when `paragraphs`.
inline Json viewLinesRoot(int n, bool paragraphs = false, const std::string &tail = {}) {
  Json root{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array()}};
  for (int i = 0; i < n; ++i) {
    Json l{{"u", i + 2}, {"c", Json::array({"line " + std::to_string(i) + tail})}};
    if (paragraphs) l["a"] = Json{{"p", 1}};
    root["l"].push_back(std::move(l));
  }
  return root;
}

/// Called with the height of every paragraph layout (benchmarks count them).
using ParaLaidOut = std::function<void(qreal)>;

/// The line's paragraph (its span in the fallback theme) in its editable box.
inline std::unique_ptr<RenderEditableProxyBox> plainParagraph(VxeLine *line, VxeRenderContext *renderContext,
                                                              VxeScope *scope,
                                                              const ParaLaidOut &onLaidOut = {}) {
  static const VxeThemeData theme = VxeThemeData::fallback(false);
  Line2SpanArgs a;
  a.base = theme.defaultLineTheme.textStyle;
  a.theme = &theme;
  VxeSpan s = line2span(*line, a);
  VxeParaContent c;
  c.line = line;
  c.len = line->length();
  c.span = std::move(s.span);
  c.decos = std::move(s.decos);
  c.posLen = std::move(s.posLen);
  auto para = std::make_unique<RenderVxeParagraph>(std::move(c));
  if (onLaidOut) para->onLaidOut = onLaidOut;
  VxeEditableArgs e;
  e.line = line;
  e.renderContext = renderContext;
  e.scope = scope;
  return std::make_unique<RenderEditableProxyBox>(e, std::move(para));
}

/// plainParagraph on the line's paragraph and line keys, where group views and geometry queries
/// find it; a refresh of the line (an edit) builds it anew, as the editor's line view does.
class PlainParaView : public RenderProxyBox, public VxeLineViewState {
 public:
  PlainParaView(VxeLineUi *line, const VxeGroupEnv &env, const ParaLaidOut &onLaidOut = {},
                VxeParaOpts opts = {})
      : opts(std::move(opts)),
        line_(line),
        renderContext_(env.renderContext),
        scope_(env.scope),
        onLaidOut_(onLaidOut) {
    setChild(plainParagraph(line, renderContext_, scope_, onLaidOut_));
    line_->paraKey.attach(this);
    line_->lineKey.attach(this);
  }
  ~PlainParaView() override {
    line_->paraKey.detach(this);
    line_->lineKey.detach(this);
  }
  RenderBox *renderBox() const override { return const_cast<PlainParaView *>(this); }
  void uiRefresh() override {
    setChild(plainParagraph(line_, renderContext_, scope_, onLaidOut_));
    markNeedsLayout();
  }
  /// What the group asked of the paragraph (the plain paragraph does not show it).
  const VxeParaOpts opts;

 private:
  VxeLineUi *line_;
  VxeRenderContext *renderContext_;
  VxeScope *scope_;
  ParaLaidOut onLaidOut_;
};

/// A group environment's paragraph factory making PlainParaViews.
inline VxeParagraphFactory plainParaViews(ParaLaidOut onLaidOut = {}) {
  return [onLaidOut](VxeLineUi *l, const VxeGroupEnv &env, const VxeParaOpts &opts) {
    return std::make_unique<PlainParaView>(l, env, onLaidOut, opts);
  };
}

/// The root line's group view over PlainParaViews, as the editor builds the view's column.
inline VxeEditableText::DocumentBuilder plainGroups(ParaLaidOut onLaidOut = {}) {
  return [onLaidOut](VxeEditableText &v) -> std::unique_ptr<RenderBox> {
    VxeGroupEnv env{v.scope(), &v.renderContext(), false, plainParaViews(onLaidOut)};
    return std::make_unique<VxeGroup>(
        env, VxeGroupArgs{.line = static_cast<VxeLineUi *>(v.controller()->doc->root())});
  };
}

/// A document, its controller and scope, and the view over them.
struct ViewFixture {
  std::unique_ptr<VxeDocUi> doc;
  std::unique_ptr<VxeController> controller;
  FocusNode focusNode;
  std::unique_ptr<VxeScope> scope;
  std::unique_ptr<VxeEditableText> view;

  /// Makes the controller (a subclass of the test's, say).
  using ControllerMaker = std::function<std::unique_ptr<VxeController>(VxeDocUi *doc)>;
  /// A controller without the native path over `root` (`make`'s when given); `setup` adjusts it
  /// before the scope.
  void load(const Json &root, const std::function<void(VxeController &)> &setup = {},
            const ControllerMaker &make = {}) {
    close();  // a second load in one test: the old scope lets go of its controller first
    doc = std::make_unique<VxeDocUi>();
    doc->initRoot(root, false);
    controller = make ? make(doc.get())
                      : std::make_unique<VxeController>(doc.get(), InterfaceMode::mouse,
                                                        ControllerOpt{.useVx = false});
    controller->useVx = false;
    if (setup) setup(*controller);
    scope =
        std::make_unique<VxeScope>(controller.get(), &focusNode, nullptr, nullptr, VxeEditMode::editable());
  }
  /// The view of `size` with `builder`'s column after its first frame; `show` puts it on the
  /// (offscreen) screen, else only its render host is sized.
  VxeEditableText &open(VxeEditableText::DocumentBuilder builder, QSize size = {600, 400}, bool show = true) {
    view = std::make_unique<VxeEditableText>(scope.get(), VxeEditableText::Options{}, std::move(builder));
    view->resize(size);
    if (show) {
      view->show();
      QApplication::processEvents();
    } else {
      view->host()->resize(size);
    }
    view->host()->pump();
    return *view;
  }
  void closeView() { view.reset(); }
  /// Everything, the view first.
  void close() {
    view.reset();
    scope.reset();
    controller.reset();
    doc.reset();
  }
};
