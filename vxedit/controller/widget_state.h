#pragma once
// VxeWidgetState: what the editor knows of a floating object shown over the document (a shape
// layer anchored to a line). Each one is listed in its controller's floatingStates from its
// start until it is disposed, so that the selection overlay can find the object under a
// right-button long press without walking the view tree.
class RenderBox;
class VxeController;
class VxeLine;

class VxeWidgetState {
 public:
  /// Lists itself in `controller`'s floating objects (none: a view without an editor).
  VxeWidgetState(VxeController *controller, VxeLine *line);
  /// Leaves the list.
  virtual ~VxeWidgetState();
  VxeWidgetState(const VxeWidgetState &) = delete;
  VxeWidgetState &operator=(const VxeWidgetState &) = delete;

  /// The object's laid-out box, whose rectangle a long press is tested against; null before it.
  virtual RenderBox *renderBox() const = 0;
  VxeLine *line() const { return line_; }
  /// A right-button long press on the object: in an editable editor the host opens its panel
  /// for the object's line.
  void doSecondaryLongPress();

 private:
  VxeController *controller_;
  VxeLine *line_;
};
