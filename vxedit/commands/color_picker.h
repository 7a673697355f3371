#pragma once
// The colour picker the free font colour command asks: by default the colour picker dialog over
// the command's view (none without a view); tests install their own.
#include <qcoro/qcorotask.h>
#include <QColor>
#include <memory>
#include <optional>

#include "vxedit/controller/view_api.h"

class VxeColorPicker {
 public:
  virtual ~VxeColorPicker();

  /// The installed picker; the default one is made on first use.
  static VxeColorPicker &g();
  /// Replaces the picker; null goes back to the default.
  static void install(std::unique_ptr<VxeColorPicker> picker);

  /// Lets the user choose a colour over `context`, starting at `initial`; none when the user
  /// dismissed the picker (or none could be shown).
  virtual QCoro::Task<std::optional<QColor>> pick(VxeViewContext context, QColor initial);
};
