#pragma once
// The colour picker the free font colour command asks. The drawing subsystem installs the real
// one; the default shows nothing and answers that no colour was chosen, which leaves the
// document as it was.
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
