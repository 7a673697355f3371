#pragma once
// The owner of the joint-editing notices of the server connection: "jointInfo" and "jointOp" go
// to the joint edit of the open note, and a notice socket that comes back makes it join again.
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>
#include "cobase/json.h"

class Net;
class JointEdit;

class JointHub : public QObject {
  Q_OBJECT
 public:
  /// Registers for the notices of `net`, which outlives the hub; the hub installs itself.
  explicit JointHub(Net &net);
  ~JointHub() override;
  static JointHub *g();

  /// The joint edit of the open note, or null; set when it joined, cleared when it ends.
  void setCurrent(JointEdit *edit);
  JointEdit *current() const;

  /// "jointInfo": for the open note's joint edit; a notice for another note is logged. Without
  /// a joint edit open it fails.
  QCoro::Task<> infoNotice(Json notice);
  /// "jointOp": the same note test; the batch must come from a participant.
  QCoro::Task<> opNotice(Json notice);

 private:
  // The open joint edit when its nid is `nid`; null (logged) for another note; throws without one.
  JointEdit *target(const QString &nid, const char *what);
  void onSocket(bool connected);

  Net &net_;
  QPointer<JointEdit> current_;
  bool lost_ = false;  // the socket closed while a note was joined
};
