#include "app/note/joint_edit.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>

#include "app/guarded.h"
#include "app/note/joint_hub.h"
#include "app/note/joint_marker.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxnet/net.h"
#include "vxnote/note_env.h"
#include "vxnote/note_item.h"
#include "vxstore/setting.h"

namespace {

const ClLogger jointEditLog{QStringLiteral("joint")};
constexpr int kDrainPollMs = 20;

// The command is a parameter, so the coroutine's frame holds its own copy; the environment
// outlives every note.
QCoro::Task<> leaveSend(NoteEnv *env, CmdJoint cmd) {
  try {
    co_await sendCmdR(*env, cmd);
  } catch (const std::exception &e) {
    NoteHost::g().failure(QStringLiteral("leave joint"), QStringLiteral("Exception"), e);
  }
}

}  // namespace

JointGate JointGate::current() {
  JointGate gate;
  gate.runType = Single::runType;
  gate.devMode = Setting::g() && Setting::g()->isDev();
  if (Net *net = Net::g(); net && net->current) gate.serverName = net->current->name;
  return gate;
}

JointEdit::JointEdit(NoteData &data, NoteEnv &env, JointFrames &frames)
    : data_(data), env_(env), batch_(*data.noteDoc, frames) {
  Q_ASSERT(data.noteDoc);
  batch_.onApplied = [this] {
    // Peers' records move lines and carets: every marker is placed again, and one whose line
    // is gone looks it up again.
    for (auto &p : list_) markerRefresh(*p);
  };
}

JointEdit::~JointEdit() {
  QObject::disconnect(scrollConn_);
  for (auto &p : list_) markerRemove(*p);
  if (JointHub *hub = JointHub::g(); hub && hub->current() == this) hub->setCurrent(nullptr);
}

JointFrames &JointEdit::defaultFrames() {
  static JointTimerFrames frames;
  return frames;
}

bool JointEdit::wanted(const JointGate &gate, const NoteItem &item) {
  if (gate.runType == RunType::unittest || !gate.devMode || gate.serverName != QLatin1String("local"))
    return false;
  // The server knows an edit only by its note's uid: without one a join can only be refused
  // (the seeded publications have no note behind them).
  if (item.rec.uid.isEmpty()) return false;
  if (item.isPubItem()) return true;
  const std::optional<QString> share = item.attrGetStr(FieldDefStr::shareGsId);
  return share && !share->isEmpty();
}

QString JointEdit::nid() const {
  return data_.item->rec.uid;
}

QCoro::Task<ResJoint> JointEdit::sendJoin(std::optional<Json> note) {
  CmdJoint cmd;
  cmd.nid = nid();
  cmd.join = true;
  cmd.note = std::move(note);
  ResJoint reply = co_await sendCmdR(env_, cmd);
  co_return reply;
}

QCoro::Task<> JointEdit::join() {
  if (data_.item->extraGetIntSafe(ExtraType::up, 0) == 1)
    throw ErrorMsg(
        ml(QStringLiteral("Joint editing is imposible because this shared note is not uploaded yet.")));
  // The others hear of this editor as soon as the server has it, maybe before its reply here.
  if (JointHub *hub = JointHub::g()) hub->setCurrent(this);
  const std::optional<Json> none;
  ResJoint reply = co_await whileAlive(this, sendJoin(none));
  if (reply.ok && reply.note) {
    data_.noteDoc->initRoot(*reply.note);
  } else {
    std::optional<Json> own = data_.noteDoc->jsonGetRoot(true);
    const ResJoint started = co_await whileAlive(this, sendJoin(std::move(own)));
    reply = started;
  }
  takeCharIds(reply);
  copySeq_ = reply.opSeq;
  data_.noteDoc->jointOn = true;
  joined_ = true;
  for (NotiJointAct &act : early_)
    if (!inCopy(act)) batch_.add(act.userId, std::move(act.ops));
  early_.clear();
}

void JointEdit::takeCharIds(const ResJoint &reply) {
  // The server hands every participant a range of its own, above every id of the document:
  // two editors typing or adding lines at once never give two characters, or two lines, one id.
  if (!reply.charIdStart) return;
  const qint64 last = *reply.charIdStart - 1;
  data_.noteDoc->charIdCnt = std::max(data_.noteDoc->charIdCnt, last);
  for (VxeSubDoc *sd : data_.noteDoc->allSubDocs()) sd->uidCnt = std::max(sd->uidCnt, last);
}

bool JointEdit::inCopy(const NotiJointAct &act) const {
  return act.opSeq && copySeq_ && *act.opSeq <= *copySeq_;
}

void JointEdit::firstBuildSet() {
  if (data_.firstBuildDone) return;
  data_.firstBuildDone = true;
  for (auto &p : list_) markerAdd(*p);
}

void JointEdit::markerAdd(JointConn &p) {
  p.markerAdded = true;
  markerRefresh(p);
}

VxeSelectionOverlay *JointEdit::bodyOverlay() const {
  VxeController *c = data_.controller();
  return c && c->scope ? dynamic_cast<VxeSelectionOverlay *>(c->scope->selectionKey.current()) : nullptr;
}

void JointEdit::markerRefresh(JointConn &p) {
  ++p.refreshCount;
  VxeSelectionOverlay *overlay = p.markerAdded ? bodyOverlay() : nullptr;
  if (!overlay) return;
  // The body's editor is made again on a reload: its new overlay gets the marker anew.
  if (VxeStackItem *item = overlay->stackItemGet(JointCaretMarker::idOf(p)))
    item->markNeedsLayout();
  else
    overlay->stackItemAdd(std::make_unique<JointCaretMarker>(p));
  followScroll();
}

void JointEdit::markerRemove(JointConn &p) {
  if (VxeSelectionOverlay *overlay = bodyOverlay()) overlay->stackItemRemove(JointCaretMarker::idOf(p));
  p.markerAdded = false;
}

void JointEdit::followScroll() {
  VxeController *c = data_.controller();
  if (c == scrolled_) return;
  QObject::disconnect(scrollConn_);
  scrolled_ = c;
  scrollConn_ = QObject::connect(&c->scrollController, &VxeScrollController::changed, this, [this] {
    for (auto &p : list_)
      if (p->markerAdded) markerRefresh(*p);
  });
}

void JointEdit::jointInfo(const NotiJointInfo &noti) {
  std::erase_if(list_, [&](const std::unique_ptr<JointConn> &p) {
    for (const JointInfo &i : noti.lst)
      if (i.uid == p->uid) return false;
    markerRemove(*p);
    return true;
  });
  const size_t known = list_.size();
  for (const JointInfo &i : noti.lst) {
    bool found = false;
    for (size_t k = 0; k < known; ++k) found = found || list_[k]->uid == i.uid;
    if (found) continue;
    auto p = std::make_unique<JointConn>();
    p->data = &data_;
    p->uid = i.uid;
    p->email = i.email;
    p->lineId = i.lineId;
    p->caretId = i.caretId;
    if (data_.firstBuildDone) markerAdd(*p);
    list_.push_back(std::move(p));
  }
  titleRefresh();
}

JointConn *JointEdit::jointGet(qint64 uid) {
  for (auto &p : list_)
    if (p->uid == uid) return p.get();
  return nullptr;
}

void JointEdit::peerOps(const NotiJointAct &act) {
  JointConn *p = jointGet(act.userId);
  if (!p) throw std::runtime_error("jointOp: user " + std::to_string(act.userId) + " does not take part");
  bool caret = false;
  for (const CharOp &op : act.ops) caret = caret || op.type == CharOpType::caret;
  if (caret) {
    p->lineId = act.ops.back().lid.value_or(-1);
    p->caretId = act.ops.back().cid.value_or(-1);
    markerRefresh(*p);
  }
  if (!joined_)
    early_.push_back(act);  // the copy being loaded may not hold them yet
  else if (inCopy(act))
    jointEditLog.d(QStringLiteral("jointOp %1 is in the copy already").arg(*act.opSeq));
  else
    batch_.add(act.userId, act.ops);
}

void JointEdit::localOp(const CharOp &op) {
  if (!joined_) return;
  // Typing in a participant's caret line moves its caret along.
  for (auto &p : list_)
    if (p->markerAdded && op.lid && *op.lid == p->lineId) markerRefresh(*p);
  outbox_.push_back(op);
  if (!draining_) appSpawn(drain());
}

QCoro::Task<> JointEdit::drain() {
  if (draining_) co_return;
  draining_ = true;
  while (!outbox_.empty()) {
    CmdJointOp cmd;
    cmd.nid = nid();
    cmd.ops.push_back(outbox_.front());
    try {
      co_await whileAlive(this, sendCmdR(env_, cmd));
    } catch (const DisposedError &) {
      throw;
    } catch (const std::exception &e) {
      // Kept, in order, for the next try when the connection is back.
      jointEditLog.w(QStringLiteral("jointOp not sent, %1 waiting: %2")
                         .arg(outbox_.size())
                         .arg(QString::fromUtf8(e.what())));
      draining_ = false;
      co_return;
    }
    outbox_.pop_front();
  }
  draining_ = false;
}

QCoro::Task<> JointEdit::rejoin() {
  if (!joined_) co_return;
  const std::chrono::milliseconds pause(kDrainPollMs);
  while (draining_) co_await whileAlive(this, QCoro::sleepFor(pause));
  // Back in the edit first: the server takes this editor's records only from a participant.
  const std::optional<Json> none;
  ResJoint reply = co_await whileAlive(this, sendJoin(none));
  // Until a copy is loaded again every record that comes is new to this document: the server
  // sent nothing here while the socket was away, and its count may have started afresh.
  copySeq_.reset();
  if (!reply.ok) {
    // The edit ended while this editor was away (it was the last one): start it again.
    std::optional<Json> own = data_.noteDoc->jsonGetRoot(true);
    const ResJoint started = co_await whileAlive(this, sendJoin(std::move(own)));
    takeCharIds(started);
    copySeq_ = started.opSeq;
    co_await whileAlive(this, drain());
    co_return;
  }
  co_await whileAlive(this, drain());
  if (!outbox_.empty()) co_return;  // still unreachable: the next reconnect tries again
  // The server's copy now holds this editor's records after what the others did meanwhile.
  const ResJoint current = co_await whileAlive(this, sendJoin(none));
  if (current.ok && current.note) {
    loadServerCopy(*current.note);
    copySeq_ = current.opSeq;
  }
  takeCharIds(current);
}

void JointEdit::loadServerCopy(const Json &root) {
  NoteEditState *edit = data_.edit;
  // No view of the old lines may paint once the tree is replaced.
  if (edit) edit->editorDrop();
  batch_.discard();  // what arrived before the copy is in it
  data_.noteDoc->initRoot(root);
  data_.controllerInit(0, 0);
  if (edit) edit->uiRefresh();
}

void JointEdit::titleRefresh() {
  if (NoteViewState *title = data_.titleKey.current()) title->uiRefresh();
}

void JointEdit::leave() {
  if (!joined_) return;
  joined_ = false;
  data_.noteDoc->jointOn = false;
  for (auto &p : list_) markerRemove(*p);
  if (JointHub *hub = JointHub::g(); hub && hub->current() == this) hub->setCurrent(nullptr);
  CmdJoint cmd;
  cmd.nid = nid();
  cmd.join = false;
  appSpawn(leaveSend(&env_, std::move(cmd)));
}
