// HTML import into a scratch document.
#include "html2vx/html2vx.h"

#include <gumbo.h>

#include <QSet>
#include <QUrl>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cobase/cl.h"
#include "html2vx/css_decl.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/items/line_items.h"
#include "vxdoc/records/char_op.h"
#include "vxdoc/records/replay_check.h"

namespace {

const ClLogger kLog(QStringLiteral("html2vx"));

// The scratch document is a private working copy that nobody replays: its text goes in by the
// content primitives, its tables by the grid operations' records. So it never keeps a replay
// twin, which would see only the records.
class ScratchDoc : public VxeDoc {
 public:
  CharOpResult charOpDo(OpFrom from, CharOp &op, OptInt caret, OptInt undoUid, bool leaveRedo) override {
    struct Restore {
      bool was;
      ~Restore() { ReplayCheck::autoStart = was; }
    } restore{std::exchange(ReplayCheck::autoStart, false)};
    return VxeDoc::charOpDo(from, op, caret, undoUid, leaveRedo);
  }
};

// The inline formatting in effect; an element's changes last until its end.
struct StylePack {
  std::optional<quint32> fontColour, backColour;
  bool inlined = false;
  bool preformatted = false;
  bool bold = false;
  bool underline = false;
};

QString tagName(const GumboNode *node) {
  const GumboElement &el = node->v.element;
  if (el.tag != GUMBO_TAG_UNKNOWN) return QString::fromUtf8(gumbo_normalized_tagname(el.tag));
  GumboStringPiece piece = el.original_tag;
  gumbo_tag_from_original_text(&piece);
  return QString::fromUtf8(piece.data, int(piece.length)).toLower();
}

const char *attrOf(const GumboNode *node, const char *name) {
  const GumboAttribute *a = gumbo_get_attribute(&node->v.element.attributes, name);
  return a ? a->value : nullptr;
}

bool isVoid(const QString &name) {
  static const QSet<QString> kVoid{"area",  "base",   "br",   "col",  "command", "embed",  "hr",    "img",
                                   "input", "keygen", "link", "meta", "param",   "source", "track", "wbr"};
  return kVoid.contains(name);
}

// Every text below a node, in order, without recursion.
QString textContent(const GumboNode *top) {
  QString out;
  std::vector<const GumboNode *> todo{top};
  while (!todo.empty()) {
    const GumboNode *n = todo.back();
    todo.pop_back();
    if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_DOCUMENT || n->type == GUMBO_NODE_TEMPLATE) {
      const GumboVector &kids =
          n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
      for (unsigned i = kids.length; i > 0; --i)
        todo.push_back(static_cast<const GumboNode *>(kids.data[i - 1]));
    } else if (n->type != GUMBO_NODE_COMMENT) {
      out += QString::fromUtf8(n->v.text.text);
    }
  }
  return out;
}

const GumboVector *childrenOf(const GumboNode *n) {
  switch (n->type) {
    case GUMBO_NODE_DOCUMENT:
      return &n->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return &n->v.element.children;
    default:
      return nullptr;
  }
}

bool isWhite(QChar c) {
  return c.isSpace() || c == QChar(0x00A0) || c == QChar(0xFEFF);
}

CNode marker(const TxtStyle &style, const QString &value) {
  return CNode(Json{{"ty", std::string(style.ty)}, {"v", value.toStdString()}});
}

QString colourValue(const std::optional<quint32> &c) {
  return c ? QStringLiteral("#") + QString::number(*c, 16).rightJustified(6, u'0') : QString();
}

// A link keeps an address of these schemes only; any other is imported as its text.
bool linkSchemeAllowed(const QString &href) {
  QString scheme = QUrl(href.trimmed()).scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

}  // namespace

// The walk over the parsed tree, with an explicit stack of open elements: pasted HTML nests as
// deep as it likes.
class Html2vx::Walk {
 public:
  Walk(VxeDoc &doc, bool &hadTable) : doc_(doc), hadTable_(hadTable) { lineCur_ = doc.root()->lineAdd(true); }

  void run(const GumboNode *document) {
    stack_.push_back({document, 0, {}});
    while (!stack_.empty()) {
      Frame &top = stack_.back();
      const GumboVector *kids = childrenOf(top.node);
      if (kids && top.next < kids->length) {
        visit(static_cast<const GumboNode *>(kids->data[top.next++]));
        continue;
      }
      Exit exit = std::move(top.exit);
      stack_.pop_back();
      finish(exit);
    }
  }

 private:
  // What an element does when its children are done.
  struct Exit {
    bool element = false;
    QString name;
    StylePack saved;
    VxeLine *afterTable = nullptr;
    bool codeEnd = false;
    bool textEnable = false;
    bool newLineAfter = false;
  };
  struct Frame {
    const GumboNode *node;
    unsigned next;
    Exit exit;
  };

  void visit(const GumboNode *n) {
    switch (n->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        visitText(QString::fromUtf8(n->v.text.text));
        break;
      case GUMBO_NODE_ELEMENT:
        visitElement(n);
        break;
      case GUMBO_NODE_COMMENT:
        break;
      default:
        stack_.push_back({n, 0, {}});
        break;
    }
  }

  void visitElement(const GumboNode *n) {
    const QString name = tagName(n);
    if (isVoid(name)) {
      if (name == u"br") lineEnter();
      return;
    }
    Exit ex{.element = true, .name = name, .saved = style_};
    indent_ += QStringLiteral("  ");
    kLog.d([&] { return indent_ + QStringLiteral("<") + name + attrText(n) + QStringLiteral(">"); });
    bool walk = true;
    if (name == u"head") {
      inHead_ = true;
    } else if (name == u"body") {
      inHead_ = false;
    } else if (name != u"html") {
      walk = inHead_ ? procHead(name, ex) : procBody(name, n, ex);
    }
    if (walk)
      stack_.push_back({n, 0, std::move(ex)});
    else
      finish(ex);
  }

  static QString attrText(const GumboNode *n) {
    QString out;
    const GumboVector &attrs = n->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
      auto *a = static_cast<const GumboAttribute *>(attrs.data[i]);
      out += QStringLiteral(" ") + QString::fromUtf8(a->name) + QStringLiteral("[%1]").arg(qstrlen(a->value));
    }
    return out;
  }

  void finish(Exit &ex) {
    if (!ex.element) return;
    if (ex.afterTable) {
      lineCur_ = ex.afterTable;
      rowCounter_ = 0;
    }
    if (ex.codeEnd) markerAppend(marker(TxtStyle::cd, QString()));
    if (ex.textEnable) textEnabled_ = true;
    if (ex.newLineAfter) lineEnter();
    style_ = ex.saved;
    kLog.d([&] { return indent_ + QStringLiteral("</") + ex.name + QStringLiteral(">"); });
    indent_.chop(2);
  }

  // Answers whether the walker goes on with the children.
  bool procHead(const QString &name, Exit &ex) {
    if (name == u"style") {
      textEnabled_ = false;
      ex.textEnable = true;
      return true;
    }
    if (name == u"script" || name == u"title") return true;
    throw std::runtime_error("unknown head node(" + name.toStdString() + ")");
  }

  bool procBody(const QString &name, const GumboNode *n, Exit &ex) {
    auto is = [&](std::initializer_list<const char16_t *> names) {
      for (const char16_t *s : names)
        if (name == s) return true;
      return false;
    };
    if (name == u"table") {
      hadTable_ = true;
      ex.afterTable = tableEnter();
    } else if (is({u"colgroup", u"thead", u"tfoot", u"tbody"})) {
    } else if (name == u"tr") {
      rowEnter();
    } else if (name == u"td") {
      cellEnter();
    } else if (is({u"dl", u"dt", u"dd", u"p"})) {
      lineStart_ = true;
      procAttr(n);
      ex.newLineAfter = true;
    } else if (name == u"code") {
      lineStart_ = true;
      procAttr(n);
      markerAppend(marker(TxtStyle::cd, QStringLiteral("c")));
      ex.codeEnd = true;
    } else if (name == u"pre") {
      style_.inlined = false;
      style_.preformatted = true;
      procAttr(n);
      ex.newLineAfter = !style_.inlined;
    } else if (name == u"div") {
      procAttr(n);
      ex.newLineAfter = !style_.inlined;
    } else if (name == u"a") {
      lineStart_ = true;
      procAttr(n);
      linkAdd(n);
      return false;
    } else if (name == u"span") {
      procAttr(n);
    } else if (name == u"ins") {
      procAttr(n);
      style_.underline = true;
    } else if (name == u"b") {
      procAttr(n);
      style_.bold = true;
    } else if (name == u"li") {
      lineStart_ = true;
      ex.newLineAfter = true;
    } else if (name == u"style") {
      textEnabled_ = false;
      ex.textEnable = true;
    } else if (is({u"script", u"button", u"del", u"strong", u"article", u"section", u"h1", u"h2", u"h3",
                   u"h4", u"figure", u"em", u"ul", u"iframe", u"svg", u"font",
                   u"google-sheets-html-origin"})) {
    } else {
      kLog.e(QStringLiteral("unknown body node[") + name + QStringLiteral("]"));
    }
    return true;
  }

  void procAttr(const GumboNode *n) {
    if (const char *style = attrOf(n, "style")) procStyle(QString::fromUtf8(style));
  }

  void procStyle(const QString &text) {
    static const QSet<QString> kIgnored{"font-family",
                                        "font-size",
                                        "font-weight",
                                        "line-height",
                                        "text-align",
                                        "font-style",
                                        "data-sheets-value",
                                        "data-sheets-userformat",
                                        "font",
                                        "margin",
                                        "padding",
                                        "box-sizing",
                                        "width",
                                        "height",
                                        "border-right",
                                        "justify-content",
                                        "position",
                                        "left",
                                        "tab-size",
                                        "z-index",
                                        "user-select",
                                        "font-variant-ligatures",
                                        "font-variant-caps",
                                        "orphans",
                                        "text-indent",
                                        "text-transform",
                                        "windows",
                                        "widows",
                                        "word-spacing",
                                        "text-decoration",
                                        "text-decoration-thickness",
                                        "text-decoration-style",
                                        "text-decoration-color",
                                        "-webkit-text-stroke-width",
                                        "letter-spacing"};
    QStringList unknown;
    auto firstValue = [](const CssDeclaration &d) {
      QString v = cssFirstTerm(d.value).toLower();
      if (v.isEmpty()) throw std::runtime_error("css: " + d.property.toStdString() + " has no value");
      return v;
    };
    for (const CssDeclaration &d : cssDeclarations(text)) {
      if (d.property == u"color") {
        style_.fontColour = cssColor(d.value);
      } else if (d.property == u"background-color") {
        style_.backColour = cssColor(d.value);
      } else if (d.property == u"white-space") {
        QString v = firstValue(d);
        if (v == u"pre" || v == u"pre-wrap") style_.preformatted = true;
      } else if (d.property == u"display") {
        QString v = firstValue(d);
        if (v == u"block")
          style_.inlined = false;
        else if (v == u"inline" || v == u"inline-block")
          style_.inlined = true;
      } else if (!kIgnored.contains(d.property)) {
        unknown.push_back(d.property);
      }
    }
    if (!unknown.isEmpty()) kLog.w(QStringLiteral("unknown style - ") + unknown.join(u','));
  }

  void visitText(QString text) {
    if (!textEnabled_) return;
    if (!style_.preformatted) {
      int from = 0, to = int(text.size());
      while (from < to && isWhite(text[from])) ++from;
      while (to > from && isWhite(text[to - 1])) --to;
      if (from > 0 || to < text.size()) pendingSpace_ = true;
      if (from == to) return;
      text = text.mid(from, to - from);
    }
    if (pendingSpace_) {
      pendingSpace_ = false;
      if (!lineStart_) text.prepend(u' ');
    }
    lineStart_ = false;
    QStringList pieces = style_.preformatted ? text.split(u'\n') : QStringList{text};
    for (int i = 0; i < pieces.size(); ++i) {
      if (i > 0) lineEnter();
      kLog.d([&] { return indent_ + QStringLiteral("  text[%1]").arg(pieces[i].size()); });
      Content items{marker(TxtStyle::fc, colourValue(style_.fontColour)),
                    marker(TxtStyle::bc, colourValue(style_.backColour)),
                    marker(TxtStyle::ud, style_.underline ? QStringLiteral("1") : QString()),
                    marker(TxtStyle::sr, QString()),
                    marker(TxtStyle::fb, style_.bold ? QStringLiteral("b") : QString()),
                    CNode(pieces[i])};
      lineCur_->addObjs(-1, items, false);
    }
  }

  // A marker at the very end of the current line, kept until text follows it.
  void markerAppend(CNode m) {
    Content c = lineCur_->content();
    c.push_back(std::move(m));
    std::vector<qint64> ids = lineCur_->ids();
    lineCur_->contentReplace(std::move(c), &ids);
  }

  void linkAdd(const GumboNode *n) {
    const char *href = attrOf(n, "href");
    const GumboVector &kids = n->v.element.children;
    if (!href) throw std::runtime_error("html2vx: a link without an address");
    if (kids.length == 0) throw std::runtime_error("html2vx: a link without content");
    QString name = textContent(static_cast<const GumboNode *>(kids.data[0])).trimmed();
    QString url = QString::fromUtf8(href);
    if (!linkSchemeAllowed(url)) {
      visitText(name);
      return;
    }
    lineCur_->addObjs(-1, Content{CNode(LineItemLink{name, url, false}.toJson())}, false);
  }

  void lineEnter() { lineCur_ = lineCur_->parent()->lineAdd(true); }

  // The current line becomes the first cell of a one-cell table; answers the line after it.
  VxeLine *tableEnter() {
    VxeLine *after = lineCur_->parent()->lineAdd(true);
    VxeLine *block = grid2Set(lineCur_, 0, true, 0);
    grid2TableSet(block, 0, 1, 1, 2, false, false, 0);
    block->attrSetBool(LineAttr::gridSepV, true);
    lineCur_ = grid2TableCellAt(block, 0, 0)->first();
    return after;
  }

  void rowEnter() {
    if (rowCounter_ > 0 && grid2RowGet(lineCur_) && grid2TableRoot(lineCur_)) {
      VxeLine *row = opGrid2RowAddNext(lineCur_, 0);
      if (row && row->first() && row->first()->first()) lineCur_ = row->first()->first();
    }
    newRow_ = true;
    ++rowCounter_;
  }

  void cellEnter() {
    pendingSpace_ = false;
    lineStart_ = true;
    if (newRow_) {
      newRow_ = false;
      return;
    }
    VxeLine *cell = grid2CellGet(lineCur_);
    if (!cell || !grid2RowGet(lineCur_) || cell->parent() != grid2RowGet(lineCur_)) return;
    VxeLine *next = cell->siblingNext();
    if (!next) next = opGrid2ColumnAddNext(lineCur_, 0);
    if (next && next->first()) lineCur_ = next->first();
  }

  VxeDoc &doc_;
  bool &hadTable_;
  std::vector<Frame> stack_;
  VxeLine *lineCur_ = nullptr;
  bool inHead_ = false;
  bool textEnabled_ = true;
  bool pendingSpace_ = false;
  bool lineStart_ = true;
  int rowCounter_ = 0;
  bool newRow_ = false;
  QString indent_;
  StylePack style_;
};

Html2vx::Html2vx() = default;
Html2vx::~Html2vx() = default;

bool Html2vx::hadTable() const {
  return hadTable_;
}

VxeLine *Html2vx::parseStr(const QString &html) {
  scratch_ = std::make_unique<ScratchDoc>();
  hadTable_ = false;
  Walk walk(*scratch_, hadTable_);
  QString text = html;
  if (text.contains(QStringLiteral("<tr")) && text.contains(QStringLiteral("<td")) &&
      !text.contains(QStringLiteral("<table")))
    text = QStringLiteral("<table>") + text + QStringLiteral("</table>");
  QByteArray utf8 = text.toUtf8();
  std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> out(
      gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size())),
      [](GumboOutput *o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (!out) throw std::runtime_error("html2vx: the HTML parser failed");
  walk.run(out->document);

  VxeLine *root = scratch_->root();
  while (root->childrenCount() > 1) {
    VxeLine *last = root->last();
    if (!last->children().empty() || !last->isEmpty()) break;
    root->childrenRemove(last);
  }
  return root;
}
