#pragma once
// A line of an editor's document named across a wait (a dialog, the server): the document may
// be read anew meanwhile, into new line objects with the same uids, and the editor may close.
// Whoever waits keeps this and looks the line up again afterwards.
#include <QPointer>

class VxeController;
class VxeLine;

class VxeLineRef {
 public:
  VxeLineRef() = default;
  /// `line` of `controller`'s document; names nothing when either is null.
  VxeLineRef(VxeController *controller, VxeLine *line);

  /// The controller, while it lives.
  VxeController *controller() const { return controller_; }
  /// The line with that uid in that sub-document of the controller's document now; null once
  /// it or the controller went.
  VxeLine *line() const;

 private:
  QPointer<VxeController> controller_;
  qint64 subDocId_ = 0;
  qint64 uid_ = 0;
};
