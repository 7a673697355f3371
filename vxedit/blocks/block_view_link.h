#pragma once
// A block view's hold on its block line. The view stands on the line's block key from its making
// to its end, so the line (and every view that asks through it) finds the view's state; work
// queued for after a frame asks `alive` first, since an edit may rebuild the view away before
// the frame ends. A view declares its link as its last member, so the key lets go of the view
// before any other part of it goes.
#include <memory>

class VxeLineUi;
class VxeLineViewState;

class BlockViewLink {
 public:
  BlockViewLink(VxeLineUi *line, VxeLineViewState *view);
  ~BlockViewLink();
  BlockViewLink(const BlockViewLink &) = delete;
  BlockViewLink &operator=(const BlockViewLink &) = delete;

  /// False once the view is gone.
  const std::shared_ptr<bool> &alive() const { return alive_; }
  /// Rebuilds the view now and once more after the next frame (the layout after a drag
  /// settles); a second call before that frame adds no second callback.
  void updateTwice();

 private:
  VxeLineUi *line_;
  VxeLineViewState *view_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool queued_ = false;
};
