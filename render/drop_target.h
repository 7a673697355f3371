#pragma once
// A box that takes things dragged onto it (a line dragged by its handle). The host finds the
// innermost box under the pointer that is a DropTarget and would take the payload, tells it
// when the drag comes over it and leaves, and hands it the payload on the drop.
#include <QString>

class DropTarget {
 public:
  virtual ~DropTarget() = default;
  /// Whether `payload` would be taken here; a target refusing it gets nothing more of the drag.
  virtual bool willAccept(const QString &payload) = 0;
  /// A drag it would take came over it (true) or left it, was dropped or ended (false).
  virtual void dropHover(bool over) = 0;
  /// The payload was dropped here.
  virtual void acceptDrop(const QString &payload) = 0;
};
