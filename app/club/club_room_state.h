#pragma once
// The state of the club area and everything it does: the club lists and the choice of a club,
// the boards and the paged post list, the open post with its document (read or edited, merged
// with live updates of others), and its comments. Clubs live on the server only: every list is
// fetched when it is shown, and only the club chosen last is kept ("club.active").
//
// The view (ClubRoomW) builds itself from these fields on every `uiRefresh`; every operation
// ends with one. Operations without a handling of their own pass their failure on to the caller
// (the guarded zone shows it).
#include <QObject>
#include <QPointF>
#include <memory>
#include <optional>

#include "app/club/club_dialogs.h"
#include "app/club/club_items.h"
#include "app/club/post_controller.h"
#include "cobase/cl.h"

class VxeDocUi;

class ClubRoomState : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 20;

  explicit ClubRoomState(ClubDialogs &dialogs, QObject *parent = nullptr);
  ~ClubRoomState() override;

  /// The area on screen, or null: the live post notice reaches the area only through it.
  static ClubRoomState *openArea();
  /// Makes the "boardPostNoti" handler of the current connection pass the notice to the open
  /// area's `postSet`, when its selected board and open post are the ones pushed.
  static void notiInit();

  /// Rebuilds the view.
  void uiRefresh();
  std::function<void()> onRefresh;

  // ---- clubs
  QCoro::Task<> loadClubs();
  /// Selects the club of `uid`, or goes back to the club list for -1; stores the uid.
  QCoro::Task<> clubSelect(qint64 uid);
  QCoro::Task<ClubPtr> loadClub(qint64 uid);
  /// "Create New Club".
  QCoro::Task<> createClub();
  /// The club menu at `mouseDownPt`.
  QCoro::Task<> popupClub(ClubPtr club);
  /// The club settings dialog, then a rebuild.
  QCoro::Task<> clubSetting(ClubPtr club);
  bool ownsClub(const Club *club) const;

  // ---- boards and the post list
  QCoro::Task<> boardSelect(BoardPtr board);
  QCoro::Task<> popupBoard(BoardPtr board);
  /// "Create New Board": the dialog, then the selected club loaded again.
  QCoro::Task<> createBoard();
  QCoro::Task<> boardSetting(BoardPtr board);
  QCoro::Task<> loadPostList(qint64 target, qint64 nid, qint64 num);
  /// The button of page `e`.
  QCoro::Task<> pageSelect(int e);
  /// The pages, the centre and the button indices of the footer.
  struct Pages {
    int pages = 0;
    bool leadingDots = false, trailingDots = false;
    std::vector<int> buttons;
  };
  Pages pageButtons() const;
  /// The depth of a post among the page posts (an ancestor not among them ends the count).
  int postDepth(const BoardPostItem &post) const;
  /// The new-post button is offered.
  bool canWrite() const;
  /// "+": a new post in the editor.
  QCoro::Task<> newPost();
  /// A row of the post list.
  QCoro::Task<> openFromList(PostPtr post);

  // ---- the open post
  QCoro::Task<> loadPost();
  /// Builds the open post's document and controller from `content`, or an empty one; while
  /// editing, merges `content` into the document being edited.
  void postSet(const std::optional<ResBoardPostGet> &content);
  QCoro::Task<> savePost();
  void cancelEdit();
  void modify();
  QCoro::Task<> replyPost();
  QCoro::Task<> deletePost();
  QCoro::Task<> backToList();
  QCoro::Task<bool> checkNick();
  /// The Q&A summary lines, empty without question lines.
  QStringList qnaSummary() const;
  bool ownsPost() const;
  /// "u" and the signed-in user's uid.
  static QString clubKey();
  /// Files dropped onto the post being edited: each through the insert-file dialog with the
  /// post's controller, one after the other; then a rebuild (post_files.cpp).
  QCoro::Task<> filesDrop(QStringList paths);

  // ---- comments
  QCoro::Task<> loadCmt();
  /// "Comment" or "Edit".
  QCoro::Task<> sendCmt();
  QCoro::Task<> deleteCmt(CmtPtr cmt);
  void replyCmt(CmtPtr cmt);
  void editCmt(CmtPtr cmt);
  void clearReply();
  int cmtDepth(const BoardCmtItem &cmt) const;

  // ---- fields
  std::optional<std::vector<ClubPtr>> myClubs;
  std::optional<std::vector<ClubPtr>> otherClubs;
  ClubPtr selectedClub;
  BoardPtr selectedBoard;
  std::optional<std::vector<PostPtr>> pagePosts;
  PostPtr openPost;
  /// The post whose save is on its way: a second press of Save waits for no answer and sends
  /// nothing (a new post would be made twice).
  PostPtr savingPost;
  bool postReady = false;
  bool editing = false;
  CmtPtr replyTarget;
  CmtPtr editedComment;
  std::optional<std::vector<CmtPtr>> comments;
  QString titleText;
  QString commentText;
  std::unique_ptr<PostController> controller;
  std::unique_ptr<VxeDocUi> doc;
  QPointF mouseDownPt;
  qint64 totalPosts = 0;
  int currentPage = 0;
  int start = 0;
  qint64 firstRowNumber = 0;
  bool clubRestored = false;
  const ClLogger logger{QStringLiteral("ClubRoom")};
  std::optional<Json> postBase;

  ClubDialogs &dialogs;

 private:
  /// A new document of the club key from a root map (none: an empty post).
  std::unique_ptr<VxeDocUi> docFrom(const Json *root) const;
  /// Replaces document and controller; the old ones live until the view let go of them.
  void install(std::unique_ptr<VxeDocUi> next);
  PostPtr newRecord(qint64 pid, const QString &name) const;

  /// Counts the club choices: only the last one is selected and stored.
  quint64 clubRequest_ = 0;
  /// Counts the page requests: only the answer to the last one is shown.
  quint64 pageRequest_ = 0;
};

/// Is the server connection up (the notice socket open)?
bool clubNetUp();
/// The signed-in user's uid (0 without one).
qint64 clubMyUid();
