#pragma once
// Clickable things inside an editable document (inline items, block buttons) sit over the
// editor's own pointer handling, which would otherwise also move the caret on the same click.
// `PreventEditClick` stamps every press and release it sees as taken (the render tree's shared
// press stamp); the editor leaves a taken press alone. `AllowEditClick` marks an area inside a
// guarded one that must stay editable: it stamps first (inner boxes see events first), and a
// guard leaves an event with that stamp untaken.
#include "render/render_proxy.h"

class PreventEditClick : public RenderProxyBox {
 public:
  using RenderProxyBox::RenderProxyBox;
  void handleEvent(const PointerEvent &e) override;

  /// The stamp of the last press or release a guard (or a drag handle) took.
  static qint64 ts();
  /// Whether the editor must ignore a press or release with this stamp.
  static bool ignoresPress(qint64 stampUs);
  /// Whether the editor must ignore a selection-drag update with this stamp (not later than the
  /// last taken press).
  static bool ignoresDragUpdate(qint64 stampUs);
};

class AllowEditClick : public RenderProxyBox {
 public:
  using RenderProxyBox::RenderProxyBox;
  void handleEvent(const PointerEvent &e) override;

  /// The stamp of the last press or release seen by an editable area; at first a value no event
  /// of a run carries.
  static qint64 ts();
};

/// Wraps `child` in a guard.
std::unique_ptr<RenderBox> preventEditClick(std::unique_ptr<RenderBox> child);
