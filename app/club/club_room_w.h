#pragma once
// The club area's view: the club list, or a selected club's board panel beside its post list or
// open post with comments. It builds itself anew from ClubRoomState on every refresh.
// ClubRoomDlg is the area as a page with the title "Club" (route "clubs").
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/club/club_room_state.h"
#include "coui/con_list_tile.h"

class FocusNode;
class QHBoxLayout;
class QVBoxLayout;
class VxeEditor;

class ClubRoomW : public QWidget {
  Q_OBJECT
 public:
  /// `dialogs` null: the standard dialogs over this area. Starts loading the clubs.
  explicit ClubRoomW(QWidget *parent = nullptr, ClubDialogs *dialogs = nullptr);
  ~ClubRoomW() override;

  ClubRoomState &state() { return *state_; }
  /// The post editor on screen, or null.
  VxeEditor *editor() const { return editor_; }
  void rebuild();

 private:
  QWidget *buildClubList();
  QWidget *clubRow(const ClubPtr &club);
  QWidget *buildBoardPanel();
  QWidget *boardRow(const BoardPtr &board);
  QWidget *buildPostList();
  QWidget *postRow(const PostPtr &post, int index);
  QWidget *buildFooter();
  QWidget *buildPostContent();
  QWidget *buildEditor(bool edit);
  void addComments(QVBoxLayout *column);
  QWidget *commentRow(const CmtPtr &cmt);
  /// Sets the row's secondary press to record its place and open the menu `open`; the row made
  /// with these props must then be put into `pendingTile_`.
  void menuAt(ConListTile::Props &props, std::function<void()> open);
  /// Runs a press's action once the press is handled: the rebuild it may cause deletes the
  /// widget that was pressed, which must not happen inside that widget's own handler.
  void later(std::function<void()> action);

  std::shared_ptr<QPointer<QWidget>> pendingTile_;

  std::unique_ptr<ClubDialogs> ownDialogs_;
  std::unique_ptr<ClubRoomState> state_;
  std::unique_ptr<FocusNode> editorFocus_;
  QVBoxLayout *frame_;
  QWidget *content_ = nullptr;
  VxeEditor *editor_ = nullptr;
};

/// The page of route "clubs".
QWidget *clubRoomDlg();
