#include "app/notescreen/save_button.h"

#include <QPainter>
#include <QPixmap>

#include "cobase/ml.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/icon_table.h"

namespace {

// The icon font's save glyph: an emoji would need a colour font no desktop is sure to have.
QIcon saveIcon(QColor color) {
  constexpr int kSide = 32;  // drawn large, shown at the button's icon size
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintIcon(p, *materialGlyph(QStringLiteral("save")), QPointF(0, 0), kSide, color);
  p.end();
  return QIcon(pixmap);
}

}  // namespace

NoteSaveButton::NoteSaveButton(std::function<bool()> unsaved, std::function<void()> save, QWidget *parent)
    : QToolButton(parent), unsaved_(std::move(unsaved)) {
  setObjectName(QStringLiteral("btnSave"));
  setIcon(saveIcon(Qt::darkGray));
  setToolTip(ml("Save"));
  setAutoRaise(true);
  setFixedHeight(30);
  connect(this, &QToolButton::clicked, this, [save = std::move(save)] { save(); });
  refresh();
}

bool NoteSaveButton::offeredFor(const NoteItem &item) {
  return !item.isReadOnly() && !item.isBinItem() && !item.isDemo;
}

void NoteSaveButton::refresh() {
  const bool now = unsaved_ && unsaved_();
  if (now == marked_) return;
  marked_ = now;
  setIcon(saveIcon(marked_ ? QColor(0x21, 0x96, 0xF3) : QColor(Qt::darkGray)));
}
