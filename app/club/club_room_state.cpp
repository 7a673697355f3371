#include "app/club/club_room_state.h"
#include "cobase/while_alive.h"

#include <QPointer>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
#include "vxstore/setting.h"

namespace {

ClubRoomState *&slot() {
  static ClubRoomState *area = nullptr;
  return area;
}

std::vector<ClubPtr> wrapClubs(const std::vector<ClubItem> &records) {
  std::vector<ClubPtr> out;
  for (const ClubItem &r : records) out.push_back(std::make_shared<Club>(r));
  return out;
}

QList<ClubMenuEntry> renameDeleteMenu() {
  return {{QStringLiteral("rename"), "edit", ml("Rename")},
          {QStringLiteral("delete"), "delete", ml("Delete")}};
}

}  // namespace

qint64 clubMyUid() {
  return User::g() ? User::g()->me.uid : 0;
}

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
  return QStringLiteral("u%1").arg(clubMyUid());
}

bool ClubRoomState::ownsClub(const Club *club) const {
  return club && clubMyUid() != 0 && club->item.ownerUid == clubMyUid();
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
      co_await whileAlive(this, clubSelect(active));
    }
  }
  uiRefresh();
}

QCoro::Task<> ClubRoomState::clubSelect(qint64 uid) {
  QPointer<ClubRoomState> self(this);
  const quint64 request = ++clubRequest_;
  if (uid == -1) {
    selectedClub = nullptr;
  } else {
    try {
      ClubPtr club = co_await loadClub(uid);
      if (!self) co_return;
      if (request == clubRequest_) selectedClub = club;
    } catch (const std::exception &e) {
      if (self && request == clubRequest_) dialogs.failure(ml("Club"), e);
    }
    // Another choice was made while this club loaded: that one decides, and is the one stored.
    if (!self || request != clubRequest_) co_return;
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
  const QString title = ml("Club"), header = ml("Input New Club Name");
  const std::optional<QString> name =
      co_await whileAlive(this, dialogs.input(title, header, CuInputOptions{}));
  if (!name) co_return;
  CmdClubPut cmd;
  cmd.uid = 0;
  cmd.name = *name;
  co_await whileAlive(this, Net::g()->sendCmdR(std::move(cmd)));
  co_await loadClubs();
}

QCoro::Task<> ClubRoomState::popupClub(ClubPtr club) {
  const QPoint at = mouseDownPt.toPoint();
  const std::optional<QString> chosen = co_await whileAlive(this, dialogs.menu(at, renameDeleteMenu()));
  if (!chosen) co_return;
  if (*chosen == u"rename") {
    CuInputOptions options;
    options.firstVal = club->item.name;
    options.firstSelected = true;
    const QString title = ml("Club"), header = ml("Input New Club Name");
    const std::optional<QString> name = co_await whileAlive(this, dialogs.input(title, header, options));
    if (!name) co_return;
    CmdClubPut cmd;
    cmd.uid = club->item.uid;
    cmd.name = *name;
    cmd.attr = club->item.attr;
    co_await whileAlive(this, Net::g()->sendCmdR(std::move(cmd)));
    const QString done = ml("The name has been successfully changed.");
    co_await whileAlive(this, dialogs.information(title, done));
    co_await loadClubs();
  } else if (*chosen == u"delete") {
    const QString title = ml("Club");
    const QString text = ml("Do you want to remove this club[") + club->item.name + u']';
    const bool yes = co_await dialogs.question(title, text);
    if (yes) throw ErrorMsg(QStringLiteral("Not implemented"));
  }
}

QCoro::Task<> ClubRoomState::clubSetting(ClubPtr club) {
  co_await whileAlive(this, dialogs.clubSetting(club));
  uiRefresh();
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
  const QPoint at = mouseDownPt.toPoint();
  const std::optional<QString> chosen = co_await whileAlive(this, dialogs.menu(at, renameDeleteMenu()));
  if (!chosen || !selectedClub) co_return;
  if (*chosen == u"rename") {
    CuInputOptions options;
    options.firstVal = board->name;
    options.firstSelected = true;
    const QString title = ml("Board"), header = ml("Input New Board Name");
    const std::optional<QString> name = co_await whileAlive(this, dialogs.input(title, header, options));
    if (!name || !selectedClub) co_return;
    CmdBoardPut cmd;
    cmd.clubUid = selectedClub->item.uid;
    cmd.uid = board->uid;
    cmd.name = *name;
    cmd.attr = board->attr;
    co_await whileAlive(this, Net::g()->sendCmdR(std::move(cmd)));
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
  co_await whileAlive(this, dialogs.boardSetting(club, none));
  ClubPtr reloaded = co_await loadClub(club->item.uid);
  // The club was left while it loaded: choosing it again would undo the user's choice.
  if (!self || selectedClub != club) co_return;
  selectedClub = reloaded;
  uiRefresh();
}

QCoro::Task<> ClubRoomState::boardSetting(BoardPtr board) {
  ClubPtr club = selectedClub;
  if (!club) co_return;
  co_await whileAlive(this, dialogs.boardSetting(club, board));
  uiRefresh();
}

QCoro::Task<> ClubRoomState::loadPostList(qint64 target, qint64 nid, qint64 num) {
  if (!selectedBoard) co_return;
  // An earlier request may still be on its way, for another page or for a board left since:
  // its posts must not take the place of those asked for last.
  const quint64 request = ++pageRequest_;
  CmdBoardPostList cmd;
  cmd.boardUid = selectedBoard->uid;
  cmd.target = target;
  cmd.nid = nid;
  cmd.num = num;
  cmd.cnt = kPageSize;
  const ResBoardPostList res = co_await whileAlive(this, Net::g()->sendCmdR(std::move(cmd)));
  if (request != pageRequest_) co_return;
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
  const bool nick = co_await checkNick();  // false once the area went meanwhile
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
