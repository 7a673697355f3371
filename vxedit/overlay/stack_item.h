#pragma once
// VxeStackItem: a box another part of the editor draws over the document through the selection
// overlay (a table's pinned header, a block's margin handles, a peer's caret). The owner makes
// it, hands it to the overlay under an id of its own ("grid/header/<n>", "margin/<n>/1", ...)
// and removes it by that id; the overlay lays items out over its whole area, above the
// selection handles, in the order they were added, and destroys those still held when it goes.
#include <QString>

#include "render/render_box.h"

class VxeStackItem : public RenderBox {
 public:
  explicit VxeStackItem(QString id) : id_(std::move(id)) {}
  const QString &id() const { return id_; }

 private:
  QString id_;
};
