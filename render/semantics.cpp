#include "render/semantics.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <map>

#include "render/render_host.h"

std::vector<RenderBox *> semanticBoxes(RenderBox *root) {
  std::vector<RenderBox *> out;
  if (!root) return out;
  // An explicit stack: a document's tree may be deep.
  std::vector<RenderBox *> stack{root};
  while (!stack.empty()) {
    RenderBox *b = stack.back();
    stack.pop_back();
    if (b->semantics()) out.push_back(b);
    const auto &children = b->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

RenderBox *findSemantics(RenderBox *root, const QString &key) {
  for (RenderBox *b : semanticBoxes(root))
    if (b->semantics()->key == key) return b;
  return nullptr;
}

namespace {

/// One box with semantics, a child of its host's interface. Valid while the box lives in that host.
class BoxAccessible : public QAccessibleInterface {
 public:
  BoxAccessible(RenderHost *host, RenderBox *box) : host_(host), box_(box) {}
  RenderBox *box() const { return isValid() ? box_.get() : nullptr; }

  bool isValid() const override { return host_ && box_ && box_->host() == host_; }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return host_ ? host_->window()->windowHandle() : nullptr; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QAccessibleInterface *parent() const override {
    return QAccessible::queryAccessibleInterface(host_.data());
  }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const Semantics s = *box_->semantics();
    if (t == kSemanticsKeyText) return s.key;
    return t == QAccessible::Name || t == QAccessible::Value ? s.value : QString();
  }
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QPointF topLeft = host_->mapToGlobal(box_->localToHost({}));
    return QRectF(topLeft, box_->size()).toAlignedRect();
  }
  QAccessible::Role role() const override { return QAccessible::Paragraph; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.invalid = !isValid();
    return s;
  }

 private:
  QPointer<RenderHost> host_;
  BoxPtr<RenderBox> box_;
};

/// A render host: the widget with the host's boxes that have semantics as its children.
class HostAccessible : public QAccessibleWidget {
 public:
  explicit HostAccessible(RenderHost *host) : QAccessibleWidget(host, QAccessible::Client) {}
  ~HostAccessible() override {
    for (auto &[box, id] : ids_) QAccessible::deleteAccessibleInterface(id);
  }

  // The host's child widgets (a scroll bar over it) come first, as for any widget, then its boxes.
  int childCount() const override { return QAccessibleWidget::childCount() + int(boxes().size()); }
  QAccessibleInterface *child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const std::vector<RenderBox *> all = boxes();
    const size_t i = size_t(index - widgets);
    return i < all.size() ? interfaceOf(all[i]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *b = dynamic_cast<const BoxAccessible *>(child);
    if (!b) return QAccessibleWidget::indexOfChild(child);
    if (!b->box()) return -1;
    const std::vector<RenderBox *> all = boxes();
    const auto it = std::find(all.begin(), all.end(), b->box());
    return it == all.end() ? -1 : QAccessibleWidget::childCount() + int(it - all.begin());
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    if (QAccessibleInterface *w = QAccessibleWidget::childAt(x, y)) return w;
    for (RenderBox *b : boxes()) {
      QAccessibleInterface *i = interfaceOf(b);
      if (i->rect().contains(x, y)) return i;
    }
    return nullptr;
  }

 private:
  RenderHost *host() const { return static_cast<RenderHost *>(widget()); }
  std::vector<RenderBox *> boxes() const {
    std::vector<RenderBox *> all = semanticBoxes(host()->root());
    for (RenderBox *entry : host()->overlays()) {
      const std::vector<RenderBox *> more = semanticBoxes(entry);
      all.insert(all.end(), more.begin(), more.end());
    }
    return all;
  }
  /// The interface of `box`, made once per box; those of boxes gone are dropped here.
  QAccessibleInterface *interfaceOf(RenderBox *box) const {
    for (auto it = ids_.begin(); it != ids_.end();) {
      if (!static_cast<BoxAccessible *>(QAccessible::accessibleInterface(it->second))->isValid()) {
        QAccessible::deleteAccessibleInterface(it->second);
        it = ids_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto &[b, id] : ids_)
      if (b.get() == box) return QAccessible::accessibleInterface(id);
    auto *made = new BoxAccessible(host(), box);
    ids_.emplace_back(BoxPtr<RenderBox>(box), QAccessible::registerAccessibleInterface(made));
    return made;
  }
  mutable std::vector<std::pair<BoxPtr<RenderBox>, QAccessible::Id>> ids_;
};

QAccessibleInterface *hostAccessibleFactory(const QString &className, QObject *object) {
  if (className != QLatin1String("RenderHost")) return nullptr;
  auto *host = qobject_cast<RenderHost *>(object);
  return host ? new HostAccessible(host) : nullptr;
}

}  // namespace

void renderAccessibilityInit() {
  static const bool installed = [] {
    QAccessible::installFactory(hostAccessibleFactory);
    return true;
  }();
  (void)installed;
}
