#include "app/club/club_room_state.h"

#include <QPointer>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/interchange/note_merge.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
#include "vxstore/setting.h"

namespace {

ClubRoomState *&slot() {
  static ClubRoomState *area = nullptr;
  return area;
}

template <class Item>
std::vector<std::shared_ptr<Item>> wrapAll(const std::vector<Item> &records) {
  std::vector<std::shared_ptr<Item>> out;
  for (const Item &r : records) out.push_back(std::make_shared<Item>(r));
  return out;
}

std::vector<ClubPtr> wrapClubs(const std::vector<ClubItem> &records) {
  std::vector<ClubPtr> out;
  for (const ClubItem &r : records) out.push_back(std::make_shared<Club>(r));
  return out;
}

qint64 myUid() {
  return User::g() ? User::g()->me.uid : 0;
}

QList<ClubMenuEntry> renameDeleteMenu() {
  return {{QStringLiteral("rename"), QStringLiteral("\u270E"), ml("Rename")},
          {QStringLiteral("delete"), QStringLiteral("\U0001F5D1"), ml("Delete")}};
}

// The paragraph line a new post starts with, under a root that numbers its groups.
Json emptyPostRoot() {
  return Json{{"u", 1},
              {"a", {{"p", 1}, {"doc", "num"}}},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({""})}}})}};
}

}  // namespace

bool clubNetUp() {
  return Net::g() && Net::g()->connected();
}

ClubRoomState::ClubRoomState(ClubDialogs &dialogs, QObject *parent) : QObject(parent), dialogs(dialogs) {
  slot() = this;
}

ClubRoomState::~ClubRoomState() {
  if (slot() == this) slot() = nullptr;
  controller.reset();  // before the document it works on
}

ClubRoomState *ClubRoomState::openArea() {
  return slot();
}

void ClubRoomState::notiInit() {
  Net *net = Net::g();
  if (!net) return;
  net->notiReg(QString::fromLatin1(NotiBoardPost::kType), [](const Json &notice) -> QCoro::Task<> {
    const NotiBoardPost n = NotiBoardPost::fromJson(notice);
    ClubRoomState *area = openArea();
    if (area && area->selectedBoard && area->selectedBoard->uid == n.boardUid && area->openPost &&
        area->openPost->nid == n.post.nid)
      area->postSet(n.post);
    co_return;
  });
}

void ClubRoomState::uiRefresh() {
  if (onRefresh) onRefresh();
}

QString ClubRoomState::clubKey() {
  return QStringLiteral("u%1").arg(myUid());
}

bool ClubRoomState::ownsClub(const Club *club) const {
  return club && myUid() != 0 && club->item.ownerUid == myUid();
}

// ---- clubs -------------------------------------------------------------------------------------

QCoro::Task<> ClubRoomState::loadClubs() {
  QPointer<ClubRoomState> self(this);
  if (!clubNetUp()) co_return;
  CmdClubList cmd;
  const ResClubList res = co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
  myClubs = wrapClubs(res.clubList);
  otherClubs = wrapClubs(res.globalList);
  if (!clubRestored) {
    clubRestored = true;
    const qint64 active = Setting::g() ? Setting::g()->clubActive : 0;
    if (active > 0) {
      co_await clubSelect(active);
      if (!self) co_return;
    }
  }
  uiRefresh();
}

QCoro::Task<> ClubRoomState::clubSelect(qint64 uid) {
  QPointer<ClubRoomState> self(this);
  if (uid == -1) {
    selectedClub = nullptr;
  } else {
    try {
      ClubPtr club = co_await loadClub(uid);
      if (!self) co_return;
      selectedClub = club;
    } catch (const std::exception &e) {
      if (self) dialogs.failure(ml("Club"), e);
    }
    if (!self) co_return;
  }
  uiRefresh();
  if (Setting *setting = Setting::g()) co_await setting->dbUpdateClubActive(uid);
}

QCoro::Task<ClubPtr> ClubRoomState::loadClub(qint64 uid) {
  CmdClubGet cmd;
  cmd.uid = uid;
  ResClubGet res = co_await Net::g()->sendCmdR(std::move(cmd));
  ClubPtr club = std::make_shared<Club>(std::move(res.item));
  co_return club;
}

QCoro::Task<> ClubRoomState::createClub() {
  QPointer<ClubRoomState> self(this);
  const QString title = ml("Club"), header = ml("Input New Club Name");
  const std::optional<QString> name = co_await dialogs.input(title, header, CuInputOptions{});
  if (!self || !name) co_return;
  CmdClubPut cmd;
  cmd.uid = 0;
  cmd.name = *name;
  co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
  co_await loadClubs();
}

QCoro::Task<> ClubRoomState::popupClub(ClubPtr club) {
  QPointer<ClubRoomState> self(this);
  const QPoint at = mouseDownPt.toPoint();
  const std::optional<QString> chosen = co_await dialogs.menu(at, renameDeleteMenu());
  if (!self || !chosen) co_return;
  if (*chosen == u"rename") {
    CuInputOptions options;
    options.firstVal = club->item.name;
    options.firstSelected = true;
    const QString title = ml("Club"), header = ml("Input New Club Name");
    const std::optional<QString> name = co_await dialogs.input(title, header, options);
    if (!self || !name) co_return;
    CmdClubPut cmd;
    cmd.uid = club->item.uid;
    cmd.name = *name;
    cmd.attr = club->item.attr;
    co_await Net::g()->sendCmdR(std::move(cmd));
    if (!self) co_return;
    const QString done = ml("The name has been successfully changed.");
    co_await dialogs.information(title, done);
    if (!self) co_return;
    co_await loadClubs();
  } else if (*chosen == u"delete") {
    const QString title = ml("Club");
    const QString text = ml("Do you want to remove this club[") + club->item.name + u']';
    const bool yes = co_await dialogs.question(title, text);
    if (yes) throw ErrorMsg(QStringLiteral("Not implemented"));
  }
}

QCoro::Task<> ClubRoomState::clubSetting(ClubPtr club) {
  QPointer<ClubRoomState> self(this);
  co_await dialogs.clubSetting(club);
  if (self) uiRefresh();
}

// ---- boards and the post list ------------------------------------------------------------------

QCoro::Task<> ClubRoomState::boardSelect(BoardPtr board) {
  selectedBoard = std::move(board);
  openPost = nullptr;
  editedComment = nullptr;
  replyTarget = nullptr;
  postReady = false;
  currentPage = 0;
  co_await loadPostList(0, 0, 0);
}

QCoro::Task<> ClubRoomState::popupBoard(BoardPtr board) {
  QPointer<ClubRoomState> self(this);
  const QPoint at = mouseDownPt.toPoint();
  const std::optional<QString> chosen = co_await dialogs.menu(at, renameDeleteMenu());
  if (!self || !chosen || !selectedClub) co_return;
  if (*chosen == u"rename") {
    CuInputOptions options;
    options.firstVal = board->name;
    options.firstSelected = true;
    const QString title = ml("Board"), header = ml("Input New Board Name");
    const std::optional<QString> name = co_await dialogs.input(title, header, options);
    if (!self || !name || !selectedClub) co_return;
    CmdBoardPut cmd;
    cmd.clubUid = selectedClub->item.uid;
    cmd.uid = board->uid;
    cmd.name = *name;
    cmd.attr = board->attr;
    co_await Net::g()->sendCmdR(std::move(cmd));
    if (!self) co_return;
    dialogs.toast(ml("The name has been successfully changed."));
    co_await loadClubs();
  } else if (*chosen == u"delete") {
    const QString title = ml("Board");
    const QString text = ml("Do you want to remove this board[") + board->name + u']';
    const bool yes = co_await dialogs.question(title, text);
    if (yes) throw ErrorMsg(QStringLiteral("Not implemented"));
  }
}

QCoro::Task<> ClubRoomState::createBoard() {
  QPointer<ClubRoomState> self(this);
  ClubPtr club = selectedClub;
  if (!club) co_return;
  BoardPtr none;
  co_await dialogs.boardSetting(club, none);
  if (!self) co_return;
  ClubPtr reloaded = co_await loadClub(club->item.uid);
  if (!self) co_return;
  selectedClub = reloaded;
  uiRefresh();
}

QCoro::Task<> ClubRoomState::boardSetting(BoardPtr board) {
  QPointer<ClubRoomState> self(this);
  ClubPtr club = selectedClub;
  if (!club) co_return;
  co_await dialogs.boardSetting(club, board);
  if (self) uiRefresh();
}

QCoro::Task<> ClubRoomState::loadPostList(qint64 target, qint64 nid, qint64 num) {
  QPointer<ClubRoomState> self(this);
  if (!selectedBoard) co_return;
  CmdBoardPostList cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.target = target;
  cmd.nid = nid;
  cmd.num = num;
  cmd.cnt = kPageSize;
  const ResBoardPostList res = co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
  totalPosts = res.tot;
  // A start past the page would show nothing of it; the server never sends one.
  start = target == 0 ? 0 : int(std::clamp<qint64>(res.start, 0, qint64(res.postList.size())));
  pagePosts = wrapAll(res.postList);
  firstRowNumber = target - start;
  uiRefresh();
}

QCoro::Task<> ClubRoomState::pageSelect(int e) {
  currentPage = e;
  if (e == 0 || !pagePosts || pagePosts->empty()) {
    co_await loadPostList(qint64(e) * kPageSize, 0, 0);
    co_return;
  }
  const qint64 nid = pagePosts->front()->nid;
  const qint64 num = firstRowNumber;
  co_await loadPostList(qint64(e) * kPageSize, nid, num);
}

ClubRoomState::Pages ClubRoomState::pageButtons() const {
  Pages p;
  p.pages = int(totalPosts / kPageSize + (totalPosts % kPageSize ? 1 : 0));
  const int c = currentPage < 5 ? 5 : std::min(currentPage, p.pages - 5);
  p.leadingDots = c > 5;
  for (int e = std::max(0, c - 5); e < c + 5 && e < p.pages; ++e) p.buttons.push_back(e);
  p.trailingDots = c + 5 < p.pages;
  return p;
}

int ClubRoomState::postDepth(const BoardPostItem &post) const {
  if (!pagePosts) return 0;
  int depth = 0;
  qint64 pid = post.pid;
  // Each step climbs to another post of the page: more steps than posts would be a cycle.
  while (pid != 0 && depth <= int(pagePosts->size())) {
    const auto parent =
        std::find_if(pagePosts->begin(), pagePosts->end(), [pid](const PostPtr &p) { return p->nid == pid; });
    if (parent == pagePosts->end()) break;
    ++depth;
    pid = (*parent)->pid;
  }
  return depth;
}

bool ClubRoomState::canWrite() const {
  if (!selectedBoard) return false;
  const UserLevel level = selectedBoard->attr.writeLevel();
  if (level == UserLevel::guest) return true;
  if (level == UserLevel::user || level == UserLevel::admin) return ownsClub(selectedClub.get());
  return false;
}

PostPtr ClubRoomState::newRecord(qint64 pid, const QString &name) const {
  auto post = std::make_shared<BoardPostItem>();
  post->nid = 0;
  post->pid = pid;
  post->name = name;
  post->cts = QDateTime::currentDateTime();
  return post;
}

QCoro::Task<> ClubRoomState::newPost() {
  QPointer<ClubRoomState> self(this);
  const bool nick = co_await checkNick();
  if (!self || !nick) co_return;
  openPost = newRecord(0, QStringLiteral("New Post"));
  editing = true;
  co_await loadPost();
}

QCoro::Task<> ClubRoomState::openFromList(PostPtr post) {
  openPost = std::move(post);
  editing = false;
  editedComment = nullptr;
  replyTarget = nullptr;
  co_await loadPost();
}

// ---- the open post -----------------------------------------------------------------------------

QCoro::Task<> ClubRoomState::loadPost() {
  QPointer<ClubRoomState> self(this);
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
  const ResBoardPostGet res = co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self || openPost != post) co_return;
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
  CmdBoardPostPut cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.nid = post->nid;
  cmd.pid = post->pid;
  cmd.name = titleText;
  cmd.data = Json{{"root", doc->jsonGetRoot()}};
  co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
  co_await loadPostList(0, 0, 0);
  if (!self) co_return;
  dialogs.toast(post->nid != 0 ? ml("Updated successfully") : ml("Saved successfully"));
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
  const bool nick = co_await checkNick();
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
  const bool yes = co_await dialogs.question(title, text);
  if (!self || !yes) co_return;
  CmdBoardPostSet cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.nid = post->nid;
  cmd.st = QStringLiteral("d");
  co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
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
  if (User::g() && !User::g()->me.nick.isEmpty()) co_return true;
  const QString title = ml("Reply"), text = ml("Set your nickname for club first please.");
  co_await dialogs.information(title, text);
  co_await dialogs.preferences();
  co_return false;
}

bool ClubRoomState::ownsPost() const {
  return openPost && myUid() != 0 && openPost->ownerUid == myUid();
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
  if (!selectedBoard || !openPost) co_return;
  CmdBoardCmtList cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.postNid = openPost->nid;
  const ResBoardCmtList res = co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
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
  cmd.data = Json{{"text", commentText.toStdString()}};
  try {
    co_await Net::g()->sendCmdR(std::move(cmd));
    if (!self) co_return;
    commentText.clear();
    co_await loadCmt();
  } catch (const std::exception &e) {
    if (self) dialogs.failure(title, e);
  }
}

QCoro::Task<> ClubRoomState::deleteCmt(CmtPtr cmt) {
  QPointer<ClubRoomState> self(this);
  if (!selectedBoard || !openPost) co_return;
  CmdBoardCmtSet cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.postNid = openPost->nid;
  cmd.nid = cmt->nid;
  cmd.st = QStringLiteral("d");
  co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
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
