#include "app/club/club_room_w.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include "app/club/club_widgets.h"
#include "app/guarded.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/dlg_helper.h"
#include "render/focus_node.h"
#include "vxedit/editor/editor.h"

using namespace club;

namespace {
constexpr int kPanelWidth = 300;
}  // namespace

ClubRoomW::ClubRoomW(QWidget *parent, ClubDialogs *dialogs) : QWidget(parent) {
  setObjectName(QStringLiteral("clubRoom"));
  if (!dialogs) {
    ownDialogs_ = std::make_unique<ClubScreenDialogs>(this);
    dialogs = ownDialogs_.get();
  }
  state_ = std::make_unique<ClubRoomState>(*dialogs);
  state_->onRefresh = [this] { rebuild(); };
  editorFocus_ = std::make_unique<FocusNode>();
  frame_ = new QVBoxLayout(this);
  frame_->setContentsMargins(0, 0, 0, 0);
  ClubRoomState::notiInit();
  rebuild();
  appSpawn(state_->loadClubs());
}

ClubRoomW::~ClubRoomW() {
  // The editor goes before the controller and document it shows.
  delete content_;
  content_ = nullptr;
  editor_ = nullptr;
  state_.reset();
}

void ClubRoomW::rebuild() {
  delete content_;
  editor_ = nullptr;
  content_ = new QWidget(this);
  auto *row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  if (!clubNetUp()) {
    QLabel *l = text(ml("Server is disconnected."), content_);
    l->setObjectName(QStringLiteral("club/disconnected"));
    l->setAlignment(Qt::AlignCenter);
    row->addWidget(l);
  } else if (!state_->selectedClub) {
    row->addWidget(buildClubList());
    row->addWidget(divider(content_, true));
    row->addStretch(1);
  } else {
    row->setContentsMargins(10, 10, 10, 10);
    QWidget *boards = buildBoardPanel();
    row->addWidget(boards, 0, Qt::AlignTop);
    row->addWidget(divider(content_, true));
    row->addWidget(state_->openPost ? buildPostContent() : buildPostList(), 1);
  }
  frame_->addWidget(content_);
}

// ---- the club list -----------------------------------------------------------------------------

QWidget *ClubRoomW::buildClubList() {
  auto *panel = new QWidget(content_);
  panel->setObjectName(QStringLiteral("club/list"));
  panel->setFixedWidth(kPanelWidth);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(10, 5, 5, 5);
  auto *header = new QHBoxLayout;
  header->addWidget(text(ml("Club List"), panel), 1);
  if (devDebug()) {
    QToolButton *create = iconButton(QStringLiteral("club/create"), "edit", ml("Create New Club"), panel);
    connect(create, &QToolButton::clicked, this,
            [this] { later([this] { appSpawn(state_->createClub()); }); });
    header->addWidget(create);
  }
  column->addLayout(header);
  column->addSpacing(10);
  if (!state_->myClubs) {
    column->addWidget(progress(panel));
    column->addStretch(1);
    return panel;
  }
  auto *scroll = new QScrollArea(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll);
  auto *rows = new QVBoxLayout(inner);
  rows->setContentsMargins(0, 0, 0, 0);
  for (const ClubPtr &c : *state_->myClubs) rows->addWidget(clubRow(c));
  if (state_->otherClubs && !state_->otherClubs->empty()) {
    rows->addSpacing(10);
    QFrame *d = divider(inner);
    d->setObjectName(QStringLiteral("club/otherDivider"));
    rows->addWidget(d);
    for (const ClubPtr &c : *state_->otherClubs) rows->addWidget(clubRow(c));
  }
  rows->addStretch(1);
  scroll->setWidget(inner);
  column->addWidget(scroll, 1);
  return panel;
}

QWidget *ClubRoomW::clubRow(const ClubPtr &club) {
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto *body = new QWidget;
  auto *texts = new QVBoxLayout(body);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->addWidget(text(club->item.name, body));
  texts->addWidget(text(club->item.attr.desc(), body, 13, true));
  ConListTile::Props props;
  props.padding = QMargins(10, 3, 7, 3);
  props.key = QStringLiteral("club/row/%1").arg(club->item.uid);
  const qint64 uid = club->item.uid;
  props.onTap = [this, uid] { later([this, uid] { appSpawn(state_->clubSelect(uid)); }); };
  menuAt(props, [this, club] { later([this, club] { appSpawn(state_->popupClub(club)); }); });
  auto *tile = new ConListTile(body, props, row);
  *pendingTile_ = tile;
  line->addWidget(tile, 1);
  if (state_->ownsClub(club.get())) {
    QToolButton *setting =
        iconButton(QStringLiteral("club/setting/%1").arg(uid), "settings", ml("Club Setting"), row);
    connect(setting, &QToolButton::clicked, this,
            [this, club] { later([this, club] { appSpawn(state_->clubSetting(club)); }); });
    line->addWidget(setting);
  }
  return row;
}

void ClubRoomW::menuAt(ConListTile::Props &props, std::function<void()> open) {
  // The secondary press gives its place in the row; the menu opens there on screen.
  auto tile = std::make_shared<QPointer<QWidget>>();
  props.onSecondaryTapDown = [this, tile](QPointF at) {
    if (*tile) state_->mouseDownPt = (*tile)->mapToGlobal(at);
  };
  props.onSecondaryTap = std::move(open);
  pendingTile_ = tile;
}

void ClubRoomW::later(std::function<void()> action) {
  QTimer::singleShot(0, this, std::move(action));
}

// ---- the board panel ---------------------------------------------------------------------------

QWidget *ClubRoomW::buildBoardPanel() {
  const ClubPtr club = state_->selectedClub;
  const bool owner = state_->ownsClub(club.get());
  auto *panel = new QWidget(content_);
  panel->setObjectName(QStringLiteral("board/panel"));
  panel->setFixedWidth(kPanelWidth);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto *header = new QHBoxLayout;
  QToolButton *list = iconButton(QStringLiteral("board/clubList"), "menu", ml("Club List"), panel);
  connect(list, &QToolButton::clicked, this, [this] { later([this] { appSpawn(state_->clubSelect(-1)); }); });
  header->addWidget(list);
  auto *names = new QVBoxLayout;
  names->addWidget(text(club->item.name, panel));
  names->addWidget(text(club->item.attr.desc(), panel, 13, true));
  header->addLayout(names, 1);
  if (owner) {
    QToolButton *create =
        iconButton(QStringLiteral("board/create"), "edit", QStringLiteral("Create New Board"), panel);
    connect(create, &QToolButton::clicked, this,
            [this] { later([this] { appSpawn(state_->createBoard()); }); });
    header->addWidget(create);
    QToolButton *setting =
        iconButton(QStringLiteral("board/clubSetting"), "settings", ml("Club Setting"), panel);
    connect(setting, &QToolButton::clicked, this,
            [this, club] { later([this, club] { appSpawn(state_->clubSetting(club)); }); });
    header->addWidget(setting);
  }
  column->addLayout(header);
  auto *scroll = new QScrollArea(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll);
  auto *rows = new QVBoxLayout(inner);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (const BoardPtr &b : club->boards) {
    rows->addWidget(boardRow(b));
    rows->addWidget(divider(inner, false, 3));
  }
  auto *members = new QWidget(inner);
  auto *membersRow = new QHBoxLayout(members);
  membersRow->addWidget(text(ml("Members"), members, 13, true));
  membersRow->addSpacing(10);
  membersRow->addWidget(iconLabel("person", members, 15, true));
  membersRow->addStretch(1);
  rows->addWidget(members);
  rows->addWidget(divider(inner, false, 3));
  rows->addStretch(1);
  scroll->setWidget(inner);
  column->addWidget(scroll, 1);
  return panel;
}

QWidget *ClubRoomW::boardRow(const BoardPtr &board) {
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  QLabel *label = new QLabel(board->name.toHtmlEscaped() +
                             QStringLiteral("<span style=\"color: grey; font-size: 13px;\">&nbsp;&nbsp;") +
                             board->attr.desc().toHtmlEscaped() + QStringLiteral("</span>"));
  label->setTextFormat(Qt::RichText);
  ConListTile::Props props;
  props.padding = QMargins(7, 7, 7, 7);
  props.key = QStringLiteral("board/row/%1").arg(board->uid);
  if (state_->selectedBoard == board) props.tileColor = QColor::fromRgba(0x202196F3);
  props.onTap = [this, board] { later([this, board] { appSpawn(state_->boardSelect(board)); }); };
  menuAt(props, [this, board] { later([this, board] { appSpawn(state_->popupBoard(board)); }); });
  auto *tile = new ConListTile(label, props, row);
  *pendingTile_ = tile;
  line->addWidget(tile, 1);
  if (state_->ownsClub(state_->selectedClub.get())) {
    QToolButton *setting =
        iconButton(QStringLiteral("board/setting/%1").arg(board->uid), "settings", ml("Board Setting"), row);
    connect(setting, &QToolButton::clicked, this,
            [this, board] { later([this, board] { appSpawn(state_->boardSetting(board)); }); });
    line->addWidget(setting);
  }
  return row;
}

// ---- the post list -----------------------------------------------------------------------------

QWidget *ClubRoomW::buildPostList() {
  const BoardPtr board = state_->selectedBoard;
  if (!board) return text(QStringLiteral("Post List"), content_);
  if (!state_->pagePosts) return progress(content_);
  auto *scroll = new QScrollArea(content_);
  scroll->setObjectName(QStringLiteral("post/list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *inner = new QWidget(scroll);
  auto *column = new QVBoxLayout(inner);
  QString title = QStringLiteral("<span style=\"color: grey; font-size: 15px;\">%1</span>")
                      .arg(board->name.toHtmlEscaped());
  if (!board->attr.desc().isEmpty())
    title += QStringLiteral("<span style=\"color: grey; font-size: 13px;\"> - %1</span>")
                 .arg(board->attr.desc().toHtmlEscaped());
  auto *titleLabel = new QLabel(title, inner);
  titleLabel->setTextFormat(Qt::RichText);
  column->addWidget(titleLabel);
  column->addSpacing(5);
  const std::vector<PostPtr> &posts = *state_->pagePosts;
  bool any = false;
  for (size_t i = size_t(std::max(0, state_->start)); i < posts.size(); ++i) {
    column->addWidget(divider(inner));
    column->addWidget(postRow(posts[i], int(i)));
    any = true;
  }
  if (!any) {
    column->addWidget(divider(inner));
    QLabel *none = text(ml("Nothing to display"), inner);
    none->setObjectName(QStringLiteral("post/none"));
    none->setAlignment(Qt::AlignCenter);
    none->setFixedHeight(150);
    column->addWidget(none);
  }
  column->addWidget(divider(inner));
  column->addWidget(buildFooter());
  column->addStretch(1);
  scroll->setWidget(inner);
  return scroll;
}

QWidget *ClubRoomW::postRow(const PostPtr &post, int index) {
  QString html = post->name.toHtmlEscaped();
  html += QStringLiteral("<span style=\"font-size: 12px;\"> (%1)</span>").arg(postTime(post->cts));
  if (post->cmtCnt != 0)
    html += QStringLiteral("<span style=\"color: grey; font-size: 12px;\"> (%1)</span>").arg(post->cmtCnt);
  html += QStringLiteral("<span style=\"color: grey; font-size: 13px;\"> %1</span>")
              .arg(post->ownerNick.toHtmlEscaped());
  const ClubPtr club = state_->selectedClub;
  const bool byOwner = club && post->ownerUid == club->item.ownerUid;
  if (byOwner) html += u' ' + iconHtml("check", 14, QStringLiteral("#1E88E5"));
  if (devDebug())
    html += QStringLiteral("<span style=\"color: grey; font-size: 11px;\">[U:%1]</span>")
                .arg(state_->firstRowNumber + index);
  auto *label = new QLabel(html);
  label->setTextFormat(Qt::RichText);
  label->setMinimumHeight(30);
  if (byOwner) label->setToolTip(ml("Club Owner"));
  ConListTile::Props props;
  props.key = QStringLiteral("post/row/%1").arg(post->nid);
  props.padding = QMargins(20 * state_->postDepth(*post), 0, 0, 0);
  props.onTap = [this, post] { later([this, post] { appSpawn(state_->openFromList(post)); }); };
  return new ConListTile(label, props);
}

QWidget *ClubRoomW::buildFooter() {
  auto *footer = new QWidget;
  auto *row = new QHBoxLayout(footer);
  QLabel *totals =
      text(QStringLiteral("TotalPost: %1, Page: %2").arg(state_->totalPosts).arg(state_->currentPage + 1),
           footer, 13, true);
  totals->setObjectName(QStringLiteral("post/totals"));
  row->addWidget(totals);
  row->addStretch(1);
  const ClubRoomState::Pages pages = state_->pageButtons();
  if (pages.leadingDots) row->addWidget(new QLabel(QStringLiteral("..."), footer));
  for (int e : pages.buttons) {
    QPushButton *b = outlined(QStringLiteral("post/page/%1").arg(e), QString::number(e + 1), footer);
    b->setStyleSheet(e == state_->currentPage ? QStringLiteral("color: #1E88E5;")
                                              : QStringLiteral("color: grey;"));
    connect(b, &QPushButton::clicked, this,
            [this, e] { later([this, e] { appSpawn(state_->pageSelect(e)); }); });
    row->addWidget(b);
  }
  if (pages.trailingDots) row->addWidget(new QLabel(QStringLiteral("..."), footer));
  row->addStretch(1);
  if (state_->canWrite()) {
    QPushButton *add = outlined(QStringLiteral("post/new"), QStringLiteral("+"), footer);
    add->setToolTip(ml("Write a new post"));
    connect(add, &QPushButton::clicked, this, [this] { later([this] { appSpawn(state_->newPost()); }); });
    row->addWidget(add);
  }
  return footer;
}

// ---- the page ----------------------------------------------------------------------------------

QWidget *clubRoomDlg() {
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(new ClubRoomW(body));
  return scaffoldWrap(body, ml("Club"));
}
