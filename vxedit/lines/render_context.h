#pragma once
// VxeRenderContext: the laid-out line boxes of one editor, the one place the selection overlay,
// the handles and the toolbars find the box that holds a document offset or a screen point,
// without walking the render tree.
//
// A box is waiting from its attach until its first layout, laid out after each layout, waiting
// again while it needs layout, and gone after its detach. Changes are announced after the frame
// (on the next event-loop turn, coalesced), never during layout or paint.
#include <QPointF>
#include <list>
#include <unordered_map>

#include "coui/notifier.h"

class RenderEditableProxyBox;

class VxeRenderContext : public CustomNotifier {
  Q_OBJECT
 public:
  VxeRenderContext() = default;
  ~VxeRenderContext() override;

  /// Into the waiting set; no notification.
  void addBox(RenderEditableProxyBox *box);
  /// Out of both sets; notifies.
  void removeBox(RenderEditableProxyBox *box);
  /// Into the waiting set when `dirty`, else the laid-out set; notifies when it moved.
  void markDirty(RenderEditableProxyBox *box, bool dirty);
  /// Schedules a notification for after the current frame (dropped once disposed).
  void notifyListeners();
  /// Empties both sets; no notification is sent after it.
  void dispose();
  bool isDisposed() const { return disposed_; }

  /// The first laid-out box (in the order they were laid out) that holds `offset` (the line's
  /// break not counted); null when none does.
  RenderEditableProxyBox *boxForTextOffset(int offset) const;
  /// The first laid-out box whose size holds `point` (host coordinates); null when none does.
  RenderEditableProxyBox *boxForGlobalPoint(QPointF point) const;
  size_t waitingCount() const { return waiting_.size(); }
  size_t laidOutCount() const { return laidOut_.size(); }

 private:
  /// An insertion-ordered set.
  struct OrderedSet {
    std::list<RenderEditableProxyBox *> order;
    std::unordered_map<RenderEditableProxyBox *, std::list<RenderEditableProxyBox *>::iterator> where;
    bool contains(RenderEditableProxyBox *b) const { return where.count(b) != 0; }
    void add(RenderEditableProxyBox *b);
    bool remove(RenderEditableProxyBox *b);
    size_t size() const { return order.size(); }
    void clear() { order.clear(), where.clear(); }
  };
  OrderedSet waiting_, laidOut_;
  bool disposed_ = false;
  bool pending_ = false;
};
