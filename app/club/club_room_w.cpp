#include "app/club/club_room_w.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include "app/guarded.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/dlg_helper.h"
#include "render/focus_node.h"
#include "vxedit/editor/editor.h"
#include "vxnet/user.h"
#include "vxstore/setting.h"

namespace {

constexpr int kPanelWidth = 300;

QLabel *text(const QString &t, QWidget *parent, int size = 0, bool grey = false) {
  auto *l = new QLabel(t, parent);
  l->setTextFormat(Qt::PlainText);  // names and texts of users are never markup
  l->setWordWrap(true);
  QString style;
  if (size) style += QStringLiteral("font-size: %1px;").arg(size);
  if (grey) style += QStringLiteral("color: grey;");
  if (!style.isEmpty()) l->setStyleSheet(style);
  return l;
}

QToolButton *iconButton(const QString &key, const QString &icon, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(key);
  b->setText(icon);
  b->setToolTip(tip);
  b->setAutoRaise(true);
  return b;
}

QPushButton *outlined(const QString &key, const QString &label, QWidget *parent) {
  auto *b = new QPushButton(label, parent);
  b->setObjectName(key);
  return b;
}

QFrame *divider(QWidget *parent, bool vertical = false, int extent = 1) {
  auto *d = new QFrame(parent);
  d->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
  d->setFrameShadow(QFrame::Plain);
  if (vertical)
    d->setFixedWidth(extent);
  else
    d->setFixedHeight(extent);
  return d;
}

QWidget *progress(QWidget *parent) {
  auto *bar = new QProgressBar(parent);
  bar->setObjectName(QStringLiteral("club/progress"));
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  return bar;
}

QString htmlEscape(const QString &s) {
  return s.toHtmlEscaped();
}

// The time of a post: "HH:mm" since today's local midnight, "MM-dd" before.
QString postTime(const QDateTime &cts) {
  const QDateTime local = cts.toLocalTime();
  const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
  return local.toString(local > midnight ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd"));
}

bool devDebug() {
  return Setting::g() && Setting::g()->isDevDebug();
}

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
    QToolButton *create =
        iconButton(QStringLiteral("club/create"), QStringLiteral("\u270E"), ml("Create New Club"), panel);
    connect(create, &QToolButton::clicked, this, [this] { appSpawn(state_->createClub()); });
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
  props.onTap = [this, uid] { appSpawn(state_->clubSelect(uid)); };
  menuAt(props, [this, club] { appSpawn(state_->popupClub(club)); });
  auto *tile = new ConListTile(body, props, row);
  *pendingTile_ = tile;
  line->addWidget(tile, 1);
  if (state_->ownsClub(club.get())) {
    QToolButton *setting = iconButton(QStringLiteral("club/setting/%1").arg(uid), QStringLiteral("\u2699"),
                                      ml("Club Setting"), row);
    connect(setting, &QToolButton::clicked, this, [this, club] { appSpawn(state_->clubSetting(club)); });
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
  QToolButton *list =
      iconButton(QStringLiteral("board/clubList"), QStringLiteral("\u2630"), ml("Club List"), panel);
  connect(list, &QToolButton::clicked, this, [this] { appSpawn(state_->clubSelect(-1)); });
  header->addWidget(list);
  auto *names = new QVBoxLayout;
  names->addWidget(text(club->item.name, panel));
  names->addWidget(text(club->item.attr.desc(), panel, 13, true));
  header->addLayout(names, 1);
  if (owner) {
    QToolButton *create = iconButton(QStringLiteral("board/create"), QStringLiteral("\u270E"),
                                     QStringLiteral("Create New Board"), panel);
    connect(create, &QToolButton::clicked, this, [this] { appSpawn(state_->createBoard()); });
    header->addWidget(create);
    QToolButton *setting =
        iconButton(QStringLiteral("board/clubSetting"), QStringLiteral("\u2699"), ml("Club Setting"), panel);
    connect(setting, &QToolButton::clicked, this, [this, club] { appSpawn(state_->clubSetting(club)); });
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
  membersRow->addWidget(text(QStringLiteral("\U0001F464"), members, 15, true));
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
  QLabel *label = new QLabel(htmlEscape(board->name) +
                             QStringLiteral("<span style=\"color: grey; font-size: 13px;\">&nbsp;&nbsp;") +
                             htmlEscape(board->attr.desc()) + QStringLiteral("</span>"));
  label->setTextFormat(Qt::RichText);
  ConListTile::Props props;
  props.padding = QMargins(7, 7, 7, 7);
  props.key = QStringLiteral("board/row/%1").arg(board->uid);
  if (state_->selectedBoard == board) props.tileColor = QColor::fromRgba(0x202196F3);
  props.onTap = [this, board] { appSpawn(state_->boardSelect(board)); };
  menuAt(props, [this, board] { appSpawn(state_->popupBoard(board)); });
  auto *tile = new ConListTile(label, props, row);
  *pendingTile_ = tile;
  line->addWidget(tile, 1);
  if (state_->ownsClub(state_->selectedClub.get())) {
    QToolButton *setting = iconButton(QStringLiteral("board/setting/%1").arg(board->uid),
                                      QStringLiteral("\u2699"), ml("Board Setting"), row);
    connect(setting, &QToolButton::clicked, this, [this, board] { appSpawn(state_->boardSetting(board)); });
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
  QString title =
      QStringLiteral("<span style=\"color: grey; font-size: 15px;\">%1</span>").arg(htmlEscape(board->name));
  if (!board->attr.desc().isEmpty())
    title += QStringLiteral("<span style=\"color: grey; font-size: 13px;\"> - %1</span>")
                 .arg(htmlEscape(board->attr.desc()));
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
  QString html = htmlEscape(post->name);
  html += QStringLiteral("<span style=\"font-size: 12px;\"> (%1)</span>").arg(postTime(post->cts));
  if (post->cmtCnt != 0)
    html += QStringLiteral("<span style=\"color: grey; font-size: 12px;\"> (%1)</span>").arg(post->cmtCnt);
  html += QStringLiteral("<span style=\"color: grey; font-size: 13px;\"> %1</span>")
              .arg(htmlEscape(post->ownerNick));
  const ClubPtr club = state_->selectedClub;
  const bool byOwner = club && post->ownerUid == club->item.ownerUid;
  if (byOwner) html += QStringLiteral("<span style=\"color: #1E88E5; font-size: 14px;\"> \u2714</span>");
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
  props.onTap = [this, post] { appSpawn(state_->openFromList(post)); };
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
    connect(b, &QPushButton::clicked, this, [this, e] { appSpawn(state_->pageSelect(e)); });
    row->addWidget(b);
  }
  if (pages.trailingDots) row->addWidget(new QLabel(QStringLiteral("..."), footer));
  row->addStretch(1);
  if (state_->canWrite()) {
    QPushButton *add = outlined(QStringLiteral("post/new"), QStringLiteral("+"), footer);
    add->setToolTip(ml("Write a new post"));
    connect(add, &QPushButton::clicked, this, [this] { appSpawn(state_->newPost()); });
    row->addWidget(add);
  }
  return footer;
}

// ---- the open post -----------------------------------------------------------------------------

QWidget *ClubRoomW::buildEditor(bool edit) {
  VxeEditor::Config config;
  config.controller = state_->controller.get();
  config.focusNode = editorFocus_.get();
  config.editMode = edit ? VxeEditMode::editable() : VxeEditMode::readOnly();
  config.padding = QMarginsF(0, 0, 13, 0);
  editor_ = new VxeEditor(config);
  editor_->setObjectName(QStringLiteral("post/editor"));
  return editor_;
}

QWidget *ClubRoomW::buildPostContent() {
  if (!state_->postReady || !state_->controller) return progress(content_);
  auto *view = new QWidget(content_);
  view->setObjectName(QStringLiteral("post/view"));
  auto *column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  const PostPtr post = state_->openPost;
  if (state_->editing) {
    auto *titleRow = new QHBoxLayout;
    titleRow->addSpacing(20);
    auto *title = new QLineEdit(state_->titleText, view);
    title->setObjectName(QStringLiteral("post/title"));
    title->setPlaceholderText(ml("Title"));
    connect(title, &QLineEdit::textChanged, this, [this](const QString &t) { state_->titleText = t; });
    if (post->nid == 0) QTimer::singleShot(0, title, [title] { title->setFocus(); });
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(buildEditor(true), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *save = outlined(QStringLiteral("post/save"), ml("Save"), view);
    connect(save, &QPushButton::clicked, this, [this] { appSpawn(state_->savePost()); });
    QPushButton *cancel = outlined(QStringLiteral("post/cancel"), ml("Cancel"), view);
    connect(cancel, &QPushButton::clicked, this, [this] { state_->cancelEdit(); });
    buttons->addWidget(save);
    buttons->addSpacing(10);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    return view;
  }
  auto *titleRow = new QHBoxLayout;
  titleRow->addSpacing(20);
  QLabel *title = text(state_->titleText, view);
  title->setObjectName(QStringLiteral("post/titleText"));
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  column->addWidget(divider(view));
  const QStringList summary = state_->qnaSummary();
  if (!summary.isEmpty()) {
    QLabel *qna = text(summary.join(u'\n'), view);
    qna->setObjectName(QStringLiteral("post/qna"));
    column->addWidget(qna);
    column->addWidget(divider(view));
  }
  column->addWidget(buildEditor(false), 1);
  column->addWidget(divider(view));
  auto *author = new QHBoxLayout;
  QLabel *by = text(ml("Author: ") + post->ownerNick, view, 12, true);
  by->setObjectName(QStringLiteral("post/author"));
  author->addWidget(by);
  author->addSpacing(10);
  author->addWidget(text(ml("CommentCount: ") + QString::number(post->cmtCnt), view, 12, true));
  author->addStretch(1);
  column->addLayout(author);
  addComments(column);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  auto button = [&](const char *key, const QString &label, std::function<void()> press) {
    QPushButton *b = outlined(QString::fromLatin1(key), label, view);
    connect(b, &QPushButton::clicked, this, std::move(press));
    buttons->addWidget(b);
  };
  if (state_->ownsPost() || state_->ownsClub(state_->selectedClub.get()))
    button("post/delete", ml("Delete"), [this] { appSpawn(state_->deletePost()); });
  button("post/reply", ml("Reply"), [this] { appSpawn(state_->replyPost()); });
  if (state_->ownsPost()) button("post/modify", ml("Modify"), [this] { state_->modify(); });
  button("post/back", ml("Post List"), [this] { appSpawn(state_->backToList()); });
  column->addLayout(buttons);
  return view;
}

// ---- comments ----------------------------------------------------------------------------------

void ClubRoomW::addComments(QVBoxLayout *column) {
  QWidget *parent = column->parentWidget();
  if (state_->comments) {
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("cmt/list"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const CmtPtr &c : *state_->comments) rows->addWidget(commentRow(c));
    column->addWidget(list);
  }
  if (const CmtPtr target = state_->replyTarget) {
    column->addWidget(divider(parent));
    auto *banner = new QHBoxLayout;
    QToolButton *clear =
        iconButton(QStringLiteral("cmt/replyClear"), QStringLiteral("\u2715"), QString(), parent);
    clear->setStyleSheet(QStringLiteral("padding: 0px;"));
    connect(clear, &QToolButton::clicked, this, [this] { state_->clearReply(); });
    banner->addWidget(clear);
    QLabel *to = text(QStringLiteral("Reply to \"") +
                          QString::fromStdString(target->data.value("text", std::string())) + u'"',
                      parent);
    to->setObjectName(QStringLiteral("cmt/replyTo"));
    banner->addWidget(to, 1);
    column->addLayout(banner);
  }
  auto *row = new QHBoxLayout;
  auto *field = new QPlainTextEdit(state_->commentText, parent);
  field->setObjectName(QStringLiteral("cmt/field"));
  field->setFixedHeight(100);
  connect(field, &QPlainTextEdit::textChanged, this,
          [this, field] { state_->commentText = field->toPlainText(); });
  row->addWidget(field, 1);
  QPushButton *send =
      outlined(QStringLiteral("cmt/send"), state_->editedComment ? ml("Edit") : ml("Comment"), parent);
  connect(send, &QPushButton::clicked, this, [this] { appSpawn(state_->sendCmt()); });
  row->addWidget(send);
  column->addLayout(row);
  column->addSpacing(10);
}

QWidget *ClubRoomW::commentRow(const CmtPtr &cmt) {
  auto *row = new QWidget;
  row->setObjectName(QStringLiteral("cmt/row/%1").arg(cmt->nid));
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  const int depth = state_->cmtDepth(*cmt);
  if (depth > 0) line->addSpacing(20 * depth);
  QString html = htmlEscape(QString::fromStdString(cmt->data.value("text", std::string())));
  html += QStringLiteral("<span style=\"color: grey; font-size: 13px;\"> %1</span>")
              .arg(htmlEscape(cmt->ownerNick));
  const ClubPtr club = state_->selectedClub;
  if (club && cmt->ownerUid == club->item.ownerUid)
    html += QStringLiteral("<span style=\"color: #1E88E5; font-size: 14px;\"> \u2714</span>");
  auto *label = new QLabel(html, row);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  line->addWidget(label, 1);
  line->addSpacing(10);
  auto *actions = new QVBoxLayout;
  QPushButton *reply = outlined(QStringLiteral("cmt/reply/%1").arg(cmt->nid), ml("Reply"), row);
  connect(reply, &QPushButton::clicked, this, [this, cmt] { state_->replyCmt(cmt); });
  actions->addWidget(reply);
  auto *icons = new QHBoxLayout;
  QToolButton *edit =
      iconButton(QStringLiteral("cmt/edit/%1").arg(cmt->nid), QStringLiteral("\u270E"), ml("Edit"), row);
  connect(edit, &QToolButton::clicked, this, [this, cmt] { state_->editCmt(cmt); });
  QToolButton *remove = iconButton(QStringLiteral("cmt/delete/%1").arg(cmt->nid),
                                   QStringLiteral("\U0001F5D1"), ml("Delete"), row);
  connect(remove, &QToolButton::clicked, this, [this, cmt] { appSpawn(state_->deleteCmt(cmt)); });
  icons->addWidget(edit);
  icons->addWidget(remove);
  actions->addLayout(icons);
  line->addLayout(actions);
  return row;
}

// ---- the page ----------------------------------------------------------------------------------

QWidget *clubRoomDlg() {
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(new ClubRoomW(body));
  return scaffoldWrap(body, ml("Club"));
}
