#include "vxedit/views/comment_area.h"

#include <unordered_map>

#include "render/render_flex.h"
#include "render/render_host.h"
#include "render/render_proxy.h"
#include "vxedit/controller/controller.h"
#include "vxedit/views/widget_box.h"

namespace {

/// Laid out with its parent's limits but taking no room, painted nowhere and never hit: its
/// child's height is known before it is shown.
class OffstageBox : public RenderProxyBox {
 public:
  using RenderProxyBox::RenderProxyBox;
  void paint(QPainter &, QPointF) override {}
  bool hitTest(HitTestResult &, QPointF) override { return false; }

 protected:
  void performLayout() override {
    if (RenderBox *c = child()) c->layout(BoxConstraints::loose({constraints().maxWidth, kInfinity}));
    setSize(constraints().smallest());
  }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.smallest(); }
  qreal computeIntrinsic(Intrinsic, qreal) const override { return 0; }
};

/// One comment's box: its editor, on the comment's key, at most the column's box width; it keeps
/// the height of its last layout on the comment.
class CommentBox : public RenderProxyBox {
 public:
  explicit CommentBox(Comment *comment) : comment_(comment) {
    CommentSession *s = comment->session.get();
    setChild(std::make_unique<WidgetBox>(s->widget(), [s](qreal w) { return s->heightFor(w); }));
    comment_->commentKey.attach(this);
  }
  ~CommentBox() override { comment_->commentKey.detach(this); }

 protected:
  void performLayout() override {
    const qreal w = std::min(CommentArea::kBoxWidth, constraints().maxWidth);
    layoutChildWith(BoxConstraints{w, w, 0, kInfinity});
    comment_->height = size().height();
  }

 private:
  Comment *comment_;
};

std::unique_ptr<RenderBox> space(qreal h) {
  return std::make_unique<RenderConstrainedBox>(
      BoxConstraints::tightFor(std::nullopt, std::max<qreal>(0, h)));
}

}  // namespace

Comment::Comment(VxeLineUi *line, VxeLineUi *head)
    : line(line), head(head), commentKey("comment-" + QString::number(line->uid)) {}

void CommentAreaState::uiRefresh() {
  area_->uiRefresh();
}

CommentArea::CommentArea(VxeDocUi *doc, VxeLineKey *anchor, VxeController *controller,
                         VxeViewKey<QObject> *refreshKey)
    : doc_(doc), anchor_(anchor), controller_(controller), refreshKey_(refreshKey) {
  if (refreshKey_) refreshKey_->attach(&state_);
}

CommentArea::~CommentArea() {
  if (refreshKey_) refreshKey_->detach(&state_);
  clearChildren();  // the boxes leave the comments' keys first
}

void CommentArea::uiRefresh() {
  dirty_ = true;
  markNeedsLayout();
}

bool CommentArea::isOffstage(const Comment &c) const {
  return std::find(offstage_.begin(), offstage_.end(), &c) != offstage_.end();
}

void CommentArea::attached() {
  dirty_ = true;
  markNeedsLayout();
}

void CommentArea::rebuildAfterFrame() {
  if (rebuildQueued_ || !host()) return;
  rebuildQueued_ = true;
  host()->addPostFrameCallback([this] {
    rebuildQueued_ = false;
    uiRefresh();
  });
}

bool CommentArea::anchorReady() const {
  const VxeLineViewState *s = anchor_ ? anchor_->current() : nullptr;
  const RenderBox *r = s ? s->renderBox() : nullptr;
  return r && host() && r->host() == host() && !r->needsLayout() && r->size().width() >= 0;
}

void CommentArea::build() {
  clearChildren();
  offstage_.clear();
  auto col = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::start,
                                          RenderFlex::MainSize::min);
  if (!anchorReady()) {
    insertChild(std::move(col));
    rebuildAfterFrame();
    return;
  }
  const RenderBox *r = anchor_->current()->renderBox();
  const qreal rTop = r->localToHost({}).y();
  qreal a = 0;
  const Comment *prev = nullptr;
  bool created = false;
  std::unordered_map<const VxeLine *, Comment *> byHead;
  for (const auto &c : comments_) byHead.emplace(c->head, c.get());
  for (VxeLine *l : doc_->rootSubDoc()->commentLines) {
    const auto &cmts = l->side().cmts;
    if (!cmts || cmts->empty()) continue;
    auto *line = static_cast<VxeLineUi *>(l);
    auto *head = static_cast<VxeLineUi *>(cmts->front());
    head->setTextCounted(false);  // only the comment's lines are shown, not the head's text
    Comment *&c = byHead[head];
    const bool fresh = c == nullptr;
    if (fresh) {
      c = comments_.emplace_back(std::make_unique<Comment>(line, head)).get();
      created = true;
    }
    // A comment changed in the note behind its editor's back (an undo there) gets a new editor.
    if (!c->session || c->session->stale())
      c->session = std::make_unique<CommentSession>(doc_, line, head, controller_);
    c->alive = true;
    // A line whose view is not built (hidden by lazy display) gives no height: the comment
    // follows the one above.
    const VxeLineViewState *lineView = line->lineKey.current();
    const RenderBox *lineBox = lineView ? lineView->renderBox() : nullptr;
    const qreal y = lineBox ? lineBox->localToHost({}).y() - rTop : a;
    if (!prev) {
      col->addChild(space(y));
      a = y;
    } else if (prev->height && y > a) {
      col->addChild(space(y - a));
      a = y;
    }
    if (!fresh && c->height) a += *c->height;
    auto box = std::make_unique<CommentBox>(c);
    if (fresh) {
      offstage_.push_back(c);
      col->addChild(std::make_unique<OffstageBox>(std::move(box)));
    } else {
      col->addChild(std::move(box));
    }
    prev = c;
  }
  std::erase_if(comments_, [](const auto &c) { return !c->alive; });
  for (auto &c : comments_) c->alive = false;
  insertChild(std::move(col));
  if (created) rebuildAfterFrame();
}

void CommentArea::performLayout() {
  if (dirty_) {
    dirty_ = false;
    build();
  }
  const qreal w = constraints().constrainWidth(kWidth);
  RenderBox *col = child();
  col->layout(BoxConstraints{0, std::max<qreal>(0, w - kLeftPadding), 0, kInfinity});
  col->setOffset({kLeftPadding, 0});
  setSize(constraints().constrain({w, col->size().height()}));
}

QSizeF CommentArea::computeDryLayout(const BoxConstraints &c) const {
  return c.constrain({kWidth, 0});
}

qreal CommentArea::computeIntrinsic(Intrinsic which, qreal) const {
  return isWidth(which) ? kWidth : 0;
}
