#include "vxedit/lines/line2span.h"

#include "cobase/cl.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/txt_style.h"
#include "vxedit/lines/color.h"
#include "vxedit/views/trailing_controls.h"

namespace {

const ClLogger &logger() {
  static const ClLogger log(QStringLiteral("vxdocUi"));
  return log;
}

constexpr QRgb kDoneBg = 0x28646464;
constexpr QRgb kExprBox = 0xC82196F3;  // blue at alpha 200

int parseStep(const Json &v) {
  if (v.is_number_integer()) return int(v.get<qint64>());
  if (v.is_number()) return int(v.get<double>());
  if (!v.is_string()) return -1;
  const QString text = QString::fromStdString(v.get<std::string>());
  bool ok = false;
  const int step = text.toInt(&ok);
  if (!ok && !text.isEmpty()) logger().w(QStringLiteral("font size that is not a number - ") + text.left(40));
  return ok ? step : -1;
}

QString jsonText(const Json &v) {
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

/// A done line is grey: its own "lc" is 1, or it has none and the nearest ancestor below the
/// root that has one says 1.
bool isDone(const VxeLine &line) {
  const qint64 own = line.attrGetInt(LineAttr::lc);
  if (own != -1) return own == 1;
  for (const VxeLine *a = line.parent(); a && a->parent(); a = a->parent()) {
    const qint64 lc = a->attrGetInt(LineAttr::lc);
    if (lc == 1) return true;
    if (lc == 0 || lc == 2) return false;
  }
  return false;
}

/// The walk's style state and output.
class SpanBuilder {
 public:
  SpanBuilder(VxeLine &line, const Line2SpanArgs &a) : line_(line), a_(a), theme_(*a.theme) {
    done_ = isDone(line);
    ownDone_ = line.attrGetInt(LineAttr::lc) == 1;
    out_.span.style = theme_.defaultLineTheme.textStyle;
  }

  VxeSpan build() {
    const Content &content = line_.content();
    for (size_t i = 0; i < content.size(); ++i) {
      const CNode &n = content[i];
      if (n.isText())
        text(n.text());
      else
        marker(n, int(i));
    }
    finish();
    return std::move(out_);
  }

 private:
  struct Open {
    int start = -1;
    std::optional<QColor> color;
  };

  void marker(const CNode &n, int index) {
    const Json &m = n.map();
    const std::string ty = n.ty();
    if (ty.empty()) {
      logger().w(QStringLiteral("content map without \"ty\" left out"));
      return;
    }
    const TxtStyle &kind = TxtStyle::fromStr(ty);
    const QString v = QString::fromStdString(n.value());
    if (kind == TxtStyle::st) {
      for (auto it = m.begin(); it != m.end(); ++it) {
        const std::string &k = it.key();
        if (k == "b" || k == "fb")
          bold_ = true;
        else if (k == "c" || k == "fc")
          color_ = str2fg(theme_, a_.dark, jsonText(it.value()));
        else if (k == "s" || k == "fs")
          step_ = parseStep(it.value());
      }
    } else if (kind == TxtStyle::fi) {
      italic_ = !v.isEmpty();
    } else if (kind == TxtStyle::fb) {
      bold_ = !v.isEmpty();
    } else if (kind == TxtStyle::fs) {
      step_ = parseStep(m.contains("v") ? m["v"] : Json(""));
    } else if (kind == TxtStyle::fc) {
      color_ = str2fg(theme_, a_.dark, v);
    } else if (kind == TxtStyle::sr) {
      if (!v.isEmpty())
        strike_ = {rendered_, color_};
      else
        close(strike_, VxeDecoType::strikethrough);
    } else if (kind == TxtStyle::ud) {
      if (!v.isEmpty())
        underline_ = {rendered_, ownDone_ ? std::optional<QColor>(theme_.fontGrey) : color_};
      else
        close(underline_, VxeDecoType::underline);
    } else if (kind == TxtStyle::bc) {
      background(v);
    } else if (kind == TxtStyle::ss) {
      script_ = v;
    } else if (kind == TxtStyle::cd) {
      code_ = v;
    } else if (kind == TxtStyle::expression) {
      expression_ = v;
    } else if (kind == TxtStyle::im) {
      if (!a_.scope) return;  // read-only renderings drop items without counting them
      VxeTextSpan item;
      item.kind = VxeSpanKind::item;
      item.item = m;
      item.itemIndex = index;
      item.itemFontSize = sizeOfStep(step_).value_or(0);
      out_.span.children.push_back(std::move(item));
      ++rendered_;
      ++source_;
    } else if (kind == TxtStyle::uk) {
      logger().w(QStringLiteral("unknown style - ") + QString::fromStdString(ty));
    }
  }

  void background(const QString &v) {
    std::optional<QColor> c;
    if (v.startsWith(u'#'))
      c = hex2color(v);
    else if (v == u"y")
      c = theme_.bgYellow;
    else if (v == u"p")
      c = theme_.bgPink;
    if (c) {
      bg_ = {rendered_, c};  // an open one is dropped
    } else if (bg_.start >= 0) {
      addDeco(bg_.start, VxeDecoType::bg, done_ ? QColor::fromRgba(kDoneBg) : bg_.color);
      bg_ = {};
    }
    namedBg_ = v == u"y" || v == u"p";
  }

  void close(Open &o, VxeDecoType type) {
    if (o.start < 0) return;
    addDeco(o.start, type, o.color);
    o = {};
  }

  void addDeco(int start, VxeDecoType type, std::optional<QColor> color) {
    if (!out_.decos) out_.decos.emplace();
    out_.decos->push_back({start, rendered_, type, color, 0});
  }

  void text(const QString &raw) {
    const qreal size = sizeOfStep(step_).value_or(a_.base.fontSize.value_or(14));
    VxeTextStyle s = a_.base;
    s.weight = 400;
    s.fontSize = size == 14 ? 15 : size;
    if (color_) s.color = color_;
    if (namedBg_) s.color = QColor(Qt::black);
    if (bold_) s = s.merge(theme_.boldStyle());
    if (italic_) s = s.merge(theme_.italicStyle());
    if (done_) s.color = theme_.fontGrey;
    QString t = raw;
    t.replace(u'\t', QStringLiteral("    "));
    LineBlockType kind = LineBlockType::none;
    if (!code_.isEmpty()) {
      kind = LineBlockType::code;
      s.fontSize = 13;
    } else if (script_ == u"t") {
      kind = LineBlockType::superScript;
      s.fontSize = 11.5;
    } else if (script_ == u"b") {
      kind = LineBlockType::subScript;
      s.fontSize = 11.5;
    } else if (!expression_.isEmpty()) {
      kind = LineBlockType::expression;
    }
    if (a_.overrideStyle) s = s.merge(*a_.overrideStyle);
    runStyle_ = s;
    VxeTextSpan span;
    span.text = t;
    span.style = s;
    if (kind == LineBlockType::none) {
      if (!waiting_.empty()) emitSubRun();
      out_.span.children.push_back(std::move(span));
      rendered_ += int(t.size());
    } else {
      waiting_.push_back(std::move(span));
    }
    // A change between two kinds of sub-run joins the waiting spans to the later kind; the
    // sub-run still starts where its first waiting span does, so its record covers them all.
    if (kind != prevKind_ && prevKind_ == LineBlockType::none) subStart_ = source_;
    prevKind_ = kind;
    source_ += int(t.size());
  }

  void emitSubRun() {
    VxeTextSpan sub;
    sub.kind = VxeSpanKind::subRun;
    sub.block = prevKind_;
    sub.children = std::move(waiting_);
    waiting_.clear();
    sub.start = subStart_;
    sub.end = source_;
    sub.style = runStyle_;
    if (prevKind_ == LineBlockType::expression && line_.side().expressionSaves) {
      for (const ExpressionSave &e : *line_.side().expressionSaves)
        if (e.senPt == subStart_) {
          sub.decos = std::vector<VxeTextDeco>{
              {e.start + 1, e.start + e.size, VxeDecoType::roundBox, QColor::fromRgba(kExprBox), 3}};
          break;
        }
    }
    out_.span.children.push_back(std::move(sub));
    if (!out_.posLen) out_.posLen.emplace();
    out_.posLen->push_back({rendered_, source_ - subStart_});
    ++rendered_;
  }

  void finish() {
    if (bg_.start >= 0) {  // the done colour is only for ranges a marker closes
      addDeco(bg_.start, VxeDecoType::bg, bg_.color);
      bg_ = {};
    }
    close(strike_, VxeDecoType::strikethrough);
    close(underline_, VxeDecoType::underline);
    if (!waiting_.empty()) emitSubRun();
    for (VxeTextSpan &c : lineTrailingControls(&line_, a_.scope, a_.context))
      out_.span.children.push_back(std::move(c));
  }

  VxeLine &line_;
  const Line2SpanArgs &a_;
  const VxeThemeData &theme_;
  VxeSpan out_;
  bool done_ = false, ownDone_ = false;
  bool bold_ = false, italic_ = false, namedBg_ = false;
  std::optional<QColor> color_;
  int step_ = 0;
  QString script_, code_, expression_;
  Open bg_, strike_, underline_;
  LineBlockType prevKind_ = LineBlockType::none;
  int source_ = 0, rendered_ = 0, subStart_ = 0;
  std::vector<VxeTextSpan> waiting_;
  VxeTextStyle runStyle_;
};

}  // namespace

std::optional<qreal> sizeOfStep(int step) {
  static const qreal sizes[] = {18, 21, 25, 30, 40, 50, 60, 70};
  if (step < 10 || step > 17) return std::nullopt;
  return sizes[step - 10];
}

QColor str2fg(const VxeThemeData &theme, bool dark, const QString &code) {
  if (code.startsWith(u'#')) return hex2color(code);
  if (code == u"r") return theme.fontRed;
  if (code == u"b") return theme.fontBlue;
  if (code == u"gn") return theme.fontGreen;
  if (code == u"g") return theme.fontGrey;
  return dark ? QColor(Qt::white) : QColor(Qt::black);
}

VxeSpan line2span(VxeLine &line, const Line2SpanArgs &args) {
  Q_ASSERT(args.theme);
  return SpanBuilder(line, args).build();
}
