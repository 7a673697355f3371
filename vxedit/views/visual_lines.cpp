#include "vxedit/views/visual_lines.h"

#include <algorithm>

#include "render/geometry.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/lines/para_text.h"
#include "vxedit/lines/paragraph.h"

RenderEditableProxyBox *findEditableProxy(const RenderBox *box) {
  RenderEditableProxyBox *found = nullptr;
  for (const auto &c : box->children()) {
    auto *proxy = dynamic_cast<RenderEditableProxyBox *>(c.get());
    if (!proxy) proxy = findEditableProxy(c.get());
    if (proxy) found = proxy;
  }
  return found;
}

namespace {

RenderBox *lineViewBox(VxeLine *line) {
  auto *ui = dynamic_cast<VxeLineUi *>(line);
  VxeLineViewState *view = ui ? ui->lineKey.current() : nullptr;
  return view ? view->renderBox() : nullptr;
}

/// The line's own paragraph: the one its line view's editable box holds.
RenderVxeParagraph *paragraphOf(VxeLine *line) {
  RenderBox *view = lineViewBox(line);
  RenderEditableProxyBox *proxy = view ? findEditableProxy(view) : nullptr;
  return proxy ? dynamic_cast<RenderVxeParagraph *>(proxy->editable()) : nullptr;
}

int tabsIn(const QString &t, int count) {
  return int(std::count(t.begin(), t.begin() + std::clamp(count, 0, int(t.size())), u'\t'));
}

}  // namespace

std::optional<qreal> VxeController::getWidthFromLine(VxeLine *line) const {
  RenderBox *view = lineViewBox(line);
  RenderEditableProxyBox *proxy = view ? findEditableProxy(view) : nullptr;
  if (!proxy) return std::nullopt;
  return proxy->constraints().maxWidth;
}

qreal VxeController::getWidth(VxeLine *line) const {
  VxeLine *measured = line && !lineViewBox(line) ? line->linePrevious() : line;
  // Neither the line nor the one before it is shown: its text is measured unwrapped.
  return (measured ? getWidthFromLine(measured) : std::nullopt).value_or(kInfinity);
}

TextRange VxeController::getInline(VxeLine *line, int offset, std::optional<TextAffinity> affinity) {
  if (!line) return {0, 0};
  RenderVxeParagraph *para = paragraphOf(line);
  // Without a view (headless, or a line outside the built groups) every line is one row.
  if (!para) return {0, line->length()};
  const TextAffinity aff = affinity.value_or(selection_.affinity);
  if (!measurePainter_) measurePainter_ = std::make_unique<ParaText>();
  para->measureInto(*measurePainter_);
  measurePainter_->layout(getWidth(line));

  // To rendered offsets: a tab is laid out as four characters, a run as one placeholder.
  const QString text = line->text();
  const int n = int(text.size());
  const std::optional<VxePosLen::List> &records = para->content().posLen;
  int pos = offset + 3 * tabsIn(text, std::min(offset, n));
  // A downstream caret at a row's end stands at the start of the next row.
  if (pos < n && aff == TextAffinity::downstream) ++pos;
  if (records) pos = int(VxePosLen::minus2(*records, pos));
  auto [start, end] = measurePainter_->lineBoundary(pos);
  if (start < 0) start = end = 0;

  // And back: placeholders first (to tabs-as-four offsets), then the tabs.
  if (records) {
    start = int(VxePosLen::correction2(*records, start));
    end = int(VxePosLen::correction2(*records, end));
  }
  for (int i = 0; i < start && i < n; ++i)
    if (text[i] == u'\t') start -= 3, end -= 3;
  const int trailing = line->trailingCnt();
  for (int i = std::max(start, 0); i < std::min(n, end - trailing); ++i)
    if (text[i] == u'\t') end -= 3;
  if (end > line->length()) end -= trailing;
  start = std::clamp(start, 0, line->length());
  return {start, std::clamp(end, start, line->length())};
}
