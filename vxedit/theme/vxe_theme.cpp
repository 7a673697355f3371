#include "vxedit/theme/vxe_theme.h"

#include <QVBoxLayout>

VxeTheme::VxeTheme(VxeThemeData data, QWidget *child, QWidget *parent)
    : QWidget(parent), data_(std::move(data)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child) setChild(child);
}

void VxeTheme::setData(const VxeThemeData &data) {
  const bool differs = !(data == data_);
  data_ = data;
  if (!differs) return;
  update();
  emit changed();
}

void VxeTheme::setChild(QWidget *child) {
  if (child_ == child) return;
  delete child_;
  child_ = child;
  if (child) layout()->addWidget(child);
}

VxeTheme *VxeTheme::of(const QWidget *context, bool nullOk) {
  for (const QWidget *w = context; w; w = w->parentWidget())
    if (auto *t = qobject_cast<VxeTheme *>(const_cast<QWidget *>(w))) return t;
  Q_ASSERT_X(nullOk, "VxeTheme::of", "a VxeTheme is required above the view");
  (void)nullOk;
  return nullptr;
}

VxeThemeData vxeThemeFor(const QWidget &context) {
  VxeThemeData t = VxeThemeData::fallback(isDarkPalette(context.palette()));
  t.toolbarTheme = ToolbarTheme::fallback(context.palette());
  const VxeTheme *ambient = VxeTheme::of(context.parentWidget(), true);
  if (!ambient) return t;
  const VxeThemeData &a = ambient->data();
  // The ambient theme is complete (made by an editor or the application from a fallback), so
  // laying it over keeps everything it sets and the fallback's toolbar colours where it has none.
  VxeThemeData merged = a;
  merged.toolbarTheme = t.toolbarTheme->merge(a.toolbarTheme);
  return merged;
}
