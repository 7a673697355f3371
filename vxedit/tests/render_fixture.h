#pragma once
// Lines of a small document rendered by line2span into paragraphs, for the render tests.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxedit/lines/line2span.h"
#include "vxedit/lines/paragraph.h"

/// The root map with a uid and a content list given to every line map that lacks them.
inline Json withUids(Json m) {
  int next = 1;
  std::function<void(Json &)> give = [&](Json &l) {
    if (!l.contains("u")) l["u"] = next;
    if (!l.contains("c")) l["c"] = Json::array();
    ++next;
    if (l.contains("l"))
      for (Json &c : l["l"]) give(c);
  };
  give(m);
  return m;
}

struct RenderFixture : ::testing::Test {
  VxeDoc doc;
  VxeThemeData theme = VxeThemeData::fallback(false);

  /// Loads `rootJson` and answers its first top-level line.
  VxeLine *load(const char *rootJson) {
    doc.initRoot(withUids(Json::parse(rootJson)), false);
    return doc.root()->children().front();
  }
  VxeSpan spanOf(VxeLine *line) {
    Line2SpanArgs a;
    a.base = theme.defaultLineTheme.textStyle;
    a.theme = &theme;
    return line2span(*line, a);
  }
  /// What the paragraph of a whole line shows.
  VxeParaContent contentOf(VxeLine *line, std::optional<QString> highlight = {}) {
    VxeSpan s = spanOf(line);
    VxeParaContent c;
    c.line = line;
    c.len = line->length();
    c.span = std::move(s.span);
    c.decos = std::move(s.decos);
    c.posLen = std::move(s.posLen);
    c.highlight = std::move(highlight);
    return c;
  }
  /// The paragraph of a whole line, laid out `width` wide.
  std::unique_ptr<RenderVxeParagraph> paragraph(VxeLine *line, qreal width = 400,
                                                std::optional<QString> highlight = {}) {
    auto p = std::make_unique<RenderVxeParagraph>(contentOf(line, std::move(highlight)));
    p->layout(BoxConstraints{0, width, 0, kInfinity});
    return p;
  }
};

/// A white image `w` x `h` with `paint` run on it.
inline QImage paintImage(int w, int h, const std::function<void(QPainter &)> &paint) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  paint(p);
  return img;
}

/// With VX_KEEP_IMAGES set to a folder, saves the image there to be looked at.
inline void keepImage(const QImage &img, const QString &name) {
  const QString dir = qEnvironmentVariable("VX_KEEP_IMAGES");
  if (!dir.isEmpty()) img.save(dir + QStringLiteral("/vxedit-%1.png").arg(name));
}
