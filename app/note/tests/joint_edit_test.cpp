// Joint editing without a server: who takes part, the participant list, the peers' records
// applied once per frame, this editor's records sent in order.
#include "app/note/joint_edit.h"
#include "app/note/joint_marker.h"
#include "app/note/note_controller.h"
#include "app/note/tests/note_core_fixture.h"
#include "render/render_host.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/replay_check.h"
#include "vxedit/controller/scope.h"
#include "vxedit/overlay/selection_overlay.h"

namespace {

// Frames that come when the test says so.
class TestFrames : public JointFrames {
 public:
  void requestFrame(std::function<void()> fn) override { waiting.push_back(std::move(fn)); }
  void frame() {
    auto due = std::move(waiting);
    waiting.clear();
    for (auto &fn : due) fn();
  }
  std::vector<std::function<void()>> waiting;
};

// Counts the document's steps (each one change summary the editor reads).
class StepCounter : public DocObserver {
 public:
  explicit StepCounter(int &steps) : steps_(steps) {}
  void recordApplied(const CharOp &, bool) override {}
  void stepEnded() override { ++steps_; }

 private:
  int &steps_;
};

class JointEditTest : public NoteCoreTest {
 protected:
  NoteData &joined(const QStringList &texts = {"one"}) {
    NoteItem::Ptr item = storedNote("shared", texts);
    item->rec.uid = "nid-1";
    item->extraSetInt(ExtraType::up, 0);  // as uploaded
    NoteData &d = open(item);
    d.joint = std::make_unique<JointEdit>(d, env, frames);
    env.replies.push_back({{"ok", false}});
    env.replies.push_back({{"ok", true}, {"charIdStart", 1 << 24}});
    runTask(d.joint->join());
    env.sent.clear();
    return d;
  }
  static NotiJointInfo info(std::vector<std::pair<qint64, QString>> people) {
    NotiJointInfo n;
    n.nid = "nid-1";
    for (auto &[uid, email] : people)
      n.lst.push_back(JointInfo{.email = email, .uid = uid, .lineId = 2, .caretId = 0});
    return n;
  }
  static NotiJointAct act(qint64 user, std::vector<CharOp> ops) {
    NotiJointAct a;
    a.userId = user;
    a.nid = "nid-1";
    a.ops = std::move(ops);
    return a;
  }
  // A record adding `text` at the end of line `lid` with fresh ids from `firstId`.
  static CharOp addAtEnd(qint64 lid, const std::string &text, qint64 firstId) {
    std::vector<qint64> ids;
    for (size_t i = 0; i < text.size(); ++i) ids.push_back(firstId + qint64(i));
    return CharOp::fromJson(
        Json{{"type", "add"}, {"sid", 0}, {"lid", lid}, {"cid", -1}, {"insert", {text}}, {"charIds", ids}});
  }
  TestFrames frames;
};

TEST(JointGateTest, OnlyDevelopersOnTheLocalServerOutsideUnitTestsWithASharedOrPublishedNote) {
  NoteItem shared(RecordNote{});
  shared.rec.uid = "u1";
  shared.attr["shareGsId"] = "u.5.10001";
  NoteItem published(RecordNote{});
  published.pubKey = "key";
  published.rec.uid = "u3";
  // A publication without a note behind it (the server's seeded pages).
  NoteItem publishedNoUid(RecordNote{});
  publishedNoUid.pubKey = "key";
  NoteItem own(RecordNote{});
  own.rec.uid = "u2";
  NoteItem sharedNoUid(RecordNote{});
  sharedNoUid.attr["shareGsId"] = "u.5.10001";
  const JointGate dev{RunType::prod, true, "local"};
  struct Case {
    JointGate gate;
    const NoteItem *item;
    bool wanted;
  } cases[] = {
      {dev, &shared, true},
      {dev, &published, true},
      {dev, &own, false},
      {dev, &sharedNoUid, false},
      {dev, &publishedNoUid, false},
      {JointGate{RunType::prod, false, "local"}, &shared, false},
      {JointGate{RunType::prod, true, "prod"}, &shared, false},
      {JointGate{RunType::unittest, true, "local"}, &shared, false},
      {JointGate{RunType::autotest, true, "local"}, &published, true},
  };
  for (const Case &c : cases) EXPECT_EQ(JointEdit::wanted(c.gate, *c.item), c.wanted) << &c - cases;
}

TEST_F(JointEditTest, JoiningTakesTheServersCopyOrStartsWithItsOwnAndStopsSaving) {
  NoteItem::Ptr item = storedNote("shared", {"mine"});
  item->rec.uid = "nid-1";
  item->extraSetInt(ExtraType::up, 0);  // as uploaded
  NoteData &d = open(item);
  d.joint = std::make_unique<JointEdit>(d, env, frames);
  env.replies.push_back(
      {{"ok", true}, {"note", rootData("shared", {"theirs"})["root"]}, {"charIdStart", 1 << 24}});
  runTask(d.joint->join());
  EXPECT_EQ(env.sent.at(0)["type"], "joint");
  EXPECT_EQ(env.sent.at(0)["nid"], "nid-1");
  EXPECT_EQ(env.sent.at(0)["join"], true);
  EXPECT_TRUE(env.sent.at(0)["note"].is_null());
  EXPECT_TRUE(bodyText(d).contains("theirs"));
  EXPECT_TRUE(d.noteDoc->jointOn);
  EXPECT_EQ(d.noteDoc->charIdCnt, (1 << 24) - 1);  // ids of its own range from now on
  for (VxeSubDoc *sd : d.noteDoc->allSubDocs()) EXPECT_EQ(sd->uidCnt, (1 << 24) - 1);  // line uids too

  // Without an edit on the server this one starts it with its document, character ids included.
  NoteItem::Ptr mine = storedNote("mine", {"own text"});
  mine->rec.uid = "nid-2";
  mine->extraSetInt(ExtraType::up, 0);
  NoteData &d2 = open(mine);
  d2.joint = std::make_unique<JointEdit>(d2, env, frames);
  env.sent.clear();
  env.replies.push_back({{"ok", false}});
  env.replies.push_back({{"ok", true}});
  runTask(d2.joint->join());
  ASSERT_EQ(env.sent.size(), 2u);
  const std::string started = env.sent[1]["note"].dump();
  EXPECT_NE(started.find("own text"), std::string::npos);
  EXPECT_NE(started.find("\"ids\""), std::string::npos);
  EXPECT_TRUE(d2.noteDoc->jointOn);

  // A shared note not uploaded yet cannot join.
  NoteItem::Ptr fresh = storedNote("fresh", {"x"});
  fresh->extraSetInt(ExtraType::up, 1);
  NoteData &d3 = open(fresh);
  d3.joint = std::make_unique<JointEdit>(d3, env, frames);
  EXPECT_EQ(errorOf(d3.joint->join()),
            "Joint editing is imposible because this shared note is not uploaded yet.");
}

TEST_F(JointEditTest, ThePeersRecordsOfAFrameAreOneStepAppliedInOrder) {
  NoteData &d = joined({"one"});
  d.joint->jointInfo(info({{7, "p@x.org"}}));
  int steps = 0;
  d.noteDoc->observerAdd(std::make_unique<StepCounter>(steps));
  const qint64 base = 1 << 25;
  d.joint->peerOps(act(7, {addAtEnd(2, "a", base)}));
  d.joint->peerOps(act(7, {addAtEnd(2, "b", base + 1), addAtEnd(2, "c", base + 2)}));
  d.joint->peerOps(
      act(7, {addAtEnd(99, "lost", base + 3), addAtEnd(2, "d", base + 7)}));  // line 99 is not there
  EXPECT_EQ(frames.waiting.size(), 1u);  // one frame asked for all of them
  EXPECT_FALSE(bodyText(d).contains("abcd"));
  frames.frame();
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(bodyText(d).contains("oneabcd")) << bodyText(d).toStdString();
  EXPECT_EQ(d.joint->batch().pending(), 0u);
  // Nothing of a peer's goes back to the server.
  EXPECT_TRUE(env.sent.empty());
  // The next frame's records are a step of their own.
  d.joint->peerOps(act(7, {addAtEnd(2, "e", base + 8)}));
  frames.frame();
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(d.noteDoc->actUndoCont(0).has_value());  // peers' records leave no undo entry
}

TEST_F(JointEditTest, ABatchMovesItsSendersCaretAndABatchOfAStrangerIsRefused) {
  NoteData &d = joined({"one", "two"});
  d.joint->jointInfo(info({{7, "p@x.org"}}));
  JointConn *p = d.joint->jointGet(7);
  ASSERT_TRUE(p);
  const int before = p->refreshCount;
  const qint64 base = 1 << 25;
  d.joint->peerOps(act(7, {addAtEnd(2, "x", base), addAtEnd(2, "y", base + 1), CharOp::caret(0, 3, -1)}));
  EXPECT_EQ(p->lineId, 3);
  EXPECT_EQ(p->caretId, -1);
  EXPECT_EQ(p->refreshCount, before + 1);
  frames.frame();
  EXPECT_TRUE(bodyText(d).contains("onexy"));
  EXPECT_THROW(d.joint->peerOps(act(8, {addAtEnd(2, "z", base + 5)})), std::runtime_error);
  frames.frame();
  EXPECT_FALSE(bodyText(d).contains("z"));
}

TEST_F(JointEditTest, TheParticipantListFollowsTheNoticesAndMarkersWaitForTheFirstBuild) {
  NoteData &d = joined();
  d.joint->jointInfo(info({{7, "p@x.org"}, {8, "q@x.org"}}));
  ASSERT_EQ(d.joint->participants().size(), 2u);
  EXPECT_FALSE(d.joint->jointGet(7)->markerAdded);  // before the start timer
  JointConn *kept = d.joint->jointGet(8);
  d.joint->jointInfo(info({{7, "p@x.org"}, {8, "q@x.org"}}));  // the same two: nothing changes
  EXPECT_EQ(d.joint->jointGet(8), kept);
  d.joint->firstBuildSet();
  EXPECT_TRUE(d.firstBuildDone);
  EXPECT_TRUE(d.joint->jointGet(7)->markerAdded);
  d.joint->jointInfo(info({{8, "q@x.org"}, {9, "r@x.org"}}));  // 7 left, 9 came
  EXPECT_EQ(d.joint->jointGet(7), nullptr);
  EXPECT_EQ(d.joint->jointGet(8), kept);
  ASSERT_TRUE(d.joint->jointGet(9));
  EXPECT_TRUE(d.joint->jointGet(9)->markerAdded);  // after the first build: at once
  EXPECT_EQ(d.joint->participants().size(), 2u);
}

TEST_F(JointEditTest, AParticipantsMarkerStandsAtItsCaretFollowsItAndGoesWithIt) {
  NoteData &d = joined({"one", "second line"});
  view(d);
  d.joint->firstBuildSet();
  NotiJointInfo n = info({{7, "p@x.org"}});
  n.lst[0].caretId = -1;  // at the end of "one"
  d.joint->jointInfo(n);
  auto *overlay = dynamic_cast<VxeSelectionOverlay *>(d.controller()->scope->selectionKey.current());
  ASSERT_TRUE(overlay && overlay->host());
  auto marker = [&] { return static_cast<JointCaretMarker *>(overlay->stackItemGet("joint.p@x.org")); };
  ASSERT_TRUE(marker());
  overlay->host()->pump();
  ASSERT_TRUE(marker()->bar());
  const QRectF atEnd = *marker()->bar();
  EXPECT_EQ(atEnd.size(), JointCaretMarker::kBar);

  // The caret moves to the start of the longer line below: left and down.
  d.joint->peerOps(act(7, {CharOp::caret(0, 3, d.noteDoc->lineByUid(3)->charIdAt(0))}));
  overlay->host()->pump();
  ASSERT_TRUE(marker()->bar());
  EXPECT_LT(marker()->bar()->left(), atEnd.left());
  EXPECT_GT(marker()->bar()->top(), atEnd.top());

  // A caret on a line no one has: no bar, and no crash.
  d.joint->peerOps(act(7, {CharOp::caret(0, 99, -1)}));
  overlay->host()->pump();
  EXPECT_FALSE(marker()->bar());

  d.joint->jointInfo(info({}));  // the participant left
  EXPECT_FALSE(marker());
}

TEST_F(JointEditTest, OwnRecordsGoOutOneByOneInOrderAndWaitWhileTheServerIsAway) {
  NoteData &d = joined({"one"});
  const auto typed = [&] {
    std::string texts;
    for (const Json &c : env.sent)
      if (c["type"] == "jointOp" && c["ops"][0]["type"] == "add")
        texts += c["ops"][0]["insert"][0].get<std::string>();
    return texts;
  };
  for (int i = 0; i < 20; ++i) env.replies.push_back(Json::object());
  type(d, 3, "A");
  type(d, 4, "B");
  ASSERT_GE(env.sent.size(), 2u);
  for (const Json &c : env.sent) {
    EXPECT_EQ(c["type"], "jointOp");
    EXPECT_EQ(c["nid"], "nid-1");
    EXPECT_EQ(c["ops"].size(), 1u);
  }
  EXPECT_EQ(typed(), "AB");
  // Unreachable: the records wait, and go out first, in order, when the next one is sent.
  env.replies.clear();
  env.sent.clear();
  type(d, 5, "C");
  EXPECT_GE(d.joint->unsent(), 1u);
  for (int i = 0; i < 20; ++i) env.replies.push_back(Json::object());
  type(d, 6, "D");
  EXPECT_EQ(d.joint->unsent(), 0u);
  EXPECT_TRUE(QString::fromStdString(typed()).endsWith("CD")) << typed();
  // While joined nothing is saved; leaving sends "joint" with join false.
  EXPECT_TRUE(d.noteDoc->jointOn);
  d.cleanup();
  EXPECT_EQ(env.sent.back()["type"], "joint");
  EXPECT_EQ(env.sent.back()["join"], false);
  EXPECT_FALSE(d.noteDoc->jointOn);
}

}  // namespace
