// The open post of the club area: its document read or edited, the live merge, saving,
// replies and deleting, the Q&A summary, and its comments.
#include <QPointer>

#include "app/club/club_room_state.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/interchange/note_merge.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnet/net.h"
#include "vxnet/user.h"

namespace {

// The paragraph line a new post starts with, under a root that numbers its groups.
Json emptyPostRoot() {
  return Json{{"u", 1},
              {"a", {{"p", 1}, {"doc", "num"}}},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({""})}}})}};
}

}  // namespace

// ---- the open post -----------------------------------------------------------------------------

QCoro::Task<> ClubRoomState::loadPost() {
  postReady = false;
  comments.reset();
  commentText.clear();
  currentPage = 0;
  replyTarget = nullptr;
  uiRefresh();
  const PostPtr post = openPost;
  if (!post || !selectedBoard) co_return;
  if (post->nid == 0) {
    postSet(std::nullopt);
    co_return;
  }
  CmdBoardPostGet cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.nid = post->nid;
  const ResBoardPostGet res = co_await whileAlive(this, Net::g()->sendCmdR(std::move(cmd)));
  if (openPost != post) co_return;
  postSet(res);
  co_await loadCmt();
}

std::unique_ptr<VxeDocUi> ClubRoomState::docFrom(const Json *root) const {
  auto next = std::make_unique<VxeDocUi>();
  next->clubUid = clubKey();
  next->initRoot(root && root->is_object() ? *root : emptyPostRoot());
  if (root) {
    // Every reader answers the questions afresh: the own answers start hidden.
    VxeLine::subtreeEach(next->root(), [](VxeLine *line) {
      if (line->side().clubQna) line->qnaSafe().showA = false;
      return true;
    });
  }
  next->rootSubDoc()->postRoot();
  return next;
}

void ClubRoomState::postSet(const std::optional<ResBoardPostGet> &content) {
  std::unique_ptr<VxeDocUi> next;
  if (editing && content && doc) {
    const Json local{{"root", doc->jsonGetRoot()}};
    const Json base = postBase.value_or(Json::object());
    try {
      const Json merged = noteMerge3ways(base, local, content->data);
      const auto root = merged.find("root");
      next = docFrom(root == merged.end() ? nullptr : &*root);
    } catch (const std::exception &e) {
      logger.ex(QStringLiteral("postSet merge"), e);
      return;  // the document being edited stays as it is
    }
  } else if (!content) {
    next = docFrom(nullptr);
    titleText.clear();
  } else {
    postBase = content->data;
    titleText = content->name;
    const auto root = content->data.find("root");
    next = docFrom(root == content->data.end() ? nullptr : &*root);
  }
  install(std::move(next));
}

void ClubRoomState::install(std::unique_ptr<VxeDocUi> next) {
  // The view still shows the old editor: it lets go of it in the rebuild, after which the old
  // controller and then its document go.
  std::unique_ptr<PostController> oldController = std::move(controller);
  std::unique_ptr<VxeDocUi> oldDoc = std::move(doc);
  doc = std::move(next);
  controller = std::make_unique<PostController>(doc.get(), selectedBoard ? *selectedBoard : BoardItem{},
                                                openPost ? *openPost : BoardPostItem{});
  controller->init();
  postReady = true;
  uiRefresh();
  oldController.reset();
}

QCoro::Task<> ClubRoomState::savePost() {
  QPointer<ClubRoomState> self(this);
  const PostPtr post = openPost;
  if (!post || !doc || !selectedBoard) co_return;
  if (titleText.isEmpty()) {
    const QString title = ml("Save"), text = ml("Input title please");
    co_await dialogs.information(title, text);
    co_return;
  }
  if (savingPost == post) co_return;
  CmdBoardPostPut cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.nid = post->nid;
  cmd.pid = post->pid;
  cmd.name = titleText;
  cmd.data = Json{{"root", doc->jsonGetRoot()}};
  savingPost = post;
  try {
    co_await Net::g()->sendCmdR(std::move(cmd));
  } catch (...) {
    if (self && savingPost == post) savingPost = nullptr;
    throw;
  }
  if (!self) co_return;
  if (savingPost == post) savingPost = nullptr;
  // Left while it was on its way: the list and the mode on screen are now another post's (or
  // another board's page) and stay as they are.
  if (openPost == post) {
    co_await whileAlive(this, loadPostList(0, 0, 0));
  }
  dialogs.toast(post->nid != 0 ? ml("Updated successfully") : ml("Saved successfully"));
  if (openPost != post) co_return;
  editing = false;
  uiRefresh();
}

void ClubRoomState::cancelEdit() {
  editing = false;
  uiRefresh();
}

void ClubRoomState::modify() {
  editing = true;
  uiRefresh();
}

QCoro::Task<> ClubRoomState::replyPost() {
  QPointer<ClubRoomState> self(this);
  const bool nick = co_await checkNick();  // false once the area went meanwhile
  if (!self || !nick || !openPost) co_return;
  openPost = newRecord(openPost->nid, ml("New Sub Post"));
  editing = true;
  co_await loadPost();
}

QCoro::Task<> ClubRoomState::deletePost() {
  QPointer<ClubRoomState> self(this);
  const PostPtr post = openPost;
  if (!post || !selectedBoard) co_return;
  const QString title = ml("Delete"), text = ml("Do you want to delete this post?");
  const bool yes = co_await whileAlive(this, dialogs.question(title, text));
  if (!yes) co_return;
  CmdBoardPostSet cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.nid = post->nid;
  cmd.st = QStringLiteral("d");
  co_await Net::g()->sendCmdR(std::move(cmd));
  // Left while it was on its way: what is on screen now is another post or page, kept.
  if (!self || openPost != post) co_return;
  openPost = nullptr;
  replyTarget = nullptr;
  co_await loadPostList(0, 0, 0);
}

QCoro::Task<> ClubRoomState::backToList() {
  openPost = nullptr;
  replyTarget = nullptr;
  co_await loadPostList(0, 0, 0);
}

QCoro::Task<bool> ClubRoomState::checkNick() {
  QPointer<ClubRoomState> self(this);
  if (User::g() && !User::g()->me.nick.isEmpty()) co_return true;
  const QString title = ml("Reply"), text = ml("Set your nickname for club first please.");
  co_await dialogs.information(title, text);
  if (!self) co_return false;  // the area closed meanwhile, and its dialogs with it
  co_await dialogs.preferences();
  co_return false;
}

bool ClubRoomState::ownsPost() const {
  return openPost && clubMyUid() != 0 && openPost->ownerUid == clubMyUid();
}

QStringList ClubRoomState::qnaSummary() const {
  struct Counts {
    int right = 0, wrong = 0, e = 0, unanswered = 0;
  };
  std::vector<std::pair<std::string, Counts>> users;  // in the order first met
  int questions = 0;
  if (!doc) return {};
  VxeLine::subtreeEach(doc->root(), [&](VxeLine *line) {
    if (!line->attrGetBool(LineAttr::qna)) return true;
    ++questions;
    if (!line->side().clubQna) return true;
    for (const auto &[key, st] : *line->side().clubQna) {
      auto it = std::find_if(users.begin(), users.end(), [&](const auto &u) { return u.first == key; });
      if (it == users.end()) it = users.insert(users.end(), {key, Counts{}});
      const std::string &s = st.status.key;
      if (s == "o") ++it->second.right;
      if (s == "x") ++it->second.wrong;
      if (s == "e") ++it->second.e;
      if (s.empty()) ++it->second.unanswered;
    }
    return true;
  });
  QStringList out;
  if (questions == 0) return out;
  for (const auto &[key, c] : users) {
    const int known = c.right + c.e;
    out << QStringLiteral("user:%1 - studying:%2 known:%3")
               .arg(QString::fromStdString(key))
               .arg(questions - known)
               .arg(known);
  }
  return out;
}

// ---- comments ----------------------------------------------------------------------------------

QCoro::Task<> ClubRoomState::loadCmt() {
  QPointer<ClubRoomState> self(this);
  const PostPtr post = openPost;
  if (!selectedBoard || !post) co_return;
  CmdBoardCmtList cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.postNid = post->nid;
  const ResBoardCmtList res = co_await Net::g()->sendCmdR(std::move(cmd));
  // Another post opened meanwhile: these comments are not its own.
  if (!self || openPost != post) co_return;
  comments = wrapAll(res.lst);
  uiRefresh();
}

QCoro::Task<> ClubRoomState::sendCmt() {
  QPointer<ClubRoomState> self(this);
  const QString title = ml("Comment");
  if (commentText.isEmpty()) {
    dialogs.failure(title, ErrorMsg(ml("Input comment")));
    co_return;
  }
  if (!selectedBoard || !openPost) co_return;
  CmdBoardCmtPut cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.postNid = openPost->nid;
  cmd.nid = editedComment ? editedComment->nid : 0;
  cmd.pid = editedComment ? editedComment->pid : (replyTarget ? replyTarget->nid : 0);
  const QString sent = commentText;
  cmd.data = Json{{"text", sent.toStdString()}};
  try {
    co_await whileAlive(this, Net::g()->sendCmdR(std::move(cmd)));
    // What was typed while the comment was on its way, here or under another post, stays.
    if (commentText == sent) commentText.clear();
    co_await loadCmt();
  } catch (const std::exception &e) {
    if (self) dialogs.failure(title, e);
  }
}

QCoro::Task<> ClubRoomState::deleteCmt(CmtPtr cmt) {
  if (!selectedBoard || !openPost) co_return;
  CmdBoardCmtSet cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.postNid = openPost->nid;
  cmd.nid = cmt->nid;
  cmd.st = QStringLiteral("d");
  co_await whileAlive(this, Net::g()->sendCmdR(std::move(cmd)));
  uiRefresh();
  const QString title = ml("Comment"), text = ml("Deleted successfully");
  co_await dialogs.information(title, text);
}

void ClubRoomState::replyCmt(CmtPtr cmt) {
  replyTarget = std::move(cmt);
  uiRefresh();
}

void ClubRoomState::editCmt(CmtPtr cmt) {
  editedComment = std::move(cmt);
  commentText = QString::fromStdString(editedComment->data.value("text", std::string()));
  uiRefresh();
}

void ClubRoomState::clearReply() {
  replyTarget = nullptr;
  uiRefresh();
}

int ClubRoomState::cmtDepth(const BoardCmtItem &cmt) const {
  if (!comments) return 0;
  int depth = 0;
  qint64 pid = cmt.pid;
  while (pid != 0 && depth <= int(comments->size())) {
    const auto parent =
        std::find_if(comments->begin(), comments->end(), [pid](const CmtPtr &c) { return c->nid == pid; });
    if (parent == comments->end()) {
      logger.e(QStringLiteral("exception"));
      break;
    }
    ++depth;
    pid = (*parent)->pid;
  }
  return depth;
}
