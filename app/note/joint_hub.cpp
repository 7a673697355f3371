#include "app/note/joint_hub.h"

#include "app/guarded.h"
#include "app/note/joint_edit.h"
#include "vxnet/net.h"

namespace {
const ClLogger jointHubLog{QStringLiteral("joint")};
JointHub *g_hub = nullptr;
}  // namespace

JointHub::JointHub(Net &net) : net_(net) {
  g_hub = this;
  net.notiReg(QString::fromLatin1(NotiJointInfo::kType), [this](const Json &n) { return infoNotice(n); });
  net.notiReg(QString::fromLatin1(NotiJointAct::kType), [this](const Json &n) { return opNotice(n); });
  connect(&net, &Net::wsStateChanged, this, &JointHub::onSocket);
}

JointHub::~JointHub() {
  net_.notiUnreg(QString::fromLatin1(NotiJointInfo::kType));
  net_.notiUnreg(QString::fromLatin1(NotiJointAct::kType));
  if (g_hub == this) g_hub = nullptr;
}

JointHub *JointHub::g() {
  return g_hub;
}

JointEdit *JointHub::current() const {
  return current_;
}

void JointHub::setCurrent(JointEdit *edit) {
  current_ = edit;
  lost_ = false;
}

JointEdit *JointHub::target(const QString &nid, const char *what) {
  if (!current_) throw std::runtime_error(std::string(what) + ": no note is open for joint editing");
  if (current_->nid() != nid) {
    jointHubLog.e(QStringLiteral("invalid jointAct for noteId: ") + nid);
    return nullptr;
  }
  return current_;
}

QCoro::Task<> JointHub::infoNotice(Json notice) {
  const NotiJointInfo noti = NotiJointInfo::fromJson(notice);
  if (JointEdit *edit = target(noti.nid, "jointInfo")) edit->jointInfo(noti);
  co_return;
}

QCoro::Task<> JointHub::opNotice(Json notice) {
  // A malformed record fails the whole batch before anything of it is applied.
  const NotiJointAct act = NotiJointAct::fromJson(notice);
  if (JointEdit *edit = target(act.nid, "jointOp")) edit->peerOps(act);
  co_return;
}

void JointHub::onSocket(bool connected) {
  if (!current_) return;
  if (!connected) {
    lost_ = true;
    return;
  }
  if (!lost_) return;
  lost_ = false;
  appSpawn(current_->rejoin());
}
