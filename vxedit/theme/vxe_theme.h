#pragma once
// VxeTheme: the editor theme over a subtree of widgets. Views find the nearest one above them
// with `of` and follow `changed`, which fires only when the new data compares unequal.
#include <QWidget>
#include <optional>

#include "vxedit/theme/theme_data.h"

class VxeTheme : public QWidget {
  Q_OBJECT
 public:
  /// Shows `child` (taken over) inside, filling it.
  VxeTheme(VxeThemeData data, QWidget *child = nullptr, QWidget *parent = nullptr);
  const VxeThemeData &data() const { return data_; }
  void setData(const VxeThemeData &data);
  void setChild(QWidget *child);
  QWidget *child() const { return child_; }

  /// The nearest theme at or above `context`; none when there is none and `nullOk`, else a
  /// programming error (asserted; none).
  static VxeTheme *of(const QWidget *context, bool nullOk = false);

 signals:
  void changed();

 private:
  VxeThemeData data_;
  QWidget *child_ = nullptr;
};

/// The fallback of `context`'s brightness with the toolbar colours of its palette, and the
/// theme of the nearest VxeTheme above it laid over that.
VxeThemeData vxeThemeFor(const QWidget &context);
