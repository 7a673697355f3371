#include "app/club/club_setting_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "app/club/club_widgets.h"
#include "app/guarded.h"
#include "app/notetab/header_icon.h"
#include "cobase/ml.h"
#include "vxnet/net.h"

using club::iconButton;
using club::iconLabel;

ClubSettingDlg::ClubSettingDlg(ClubPtr club, ClubDialogs &dialogs, QWidget *parent)
    : QWidget(parent), club_(std::move(club)), dialogs_(dialogs) {
  setFixedWidth(500);
  auto *column = new QVBoxLayout(this);
  name_ = new QLineEdit(club_->item.name, this);
  name_->setObjectName(QStringLiteral("clubSetting/name"));
  name_->setPlaceholderText(ml("Name"));
  desc_ = new QLineEdit(club_->item.attr.desc(), this);
  desc_->setObjectName(QStringLiteral("clubSetting/desc"));
  desc_->setPlaceholderText(ml("Description"));
  column->addWidget(new QLabel(ml("Name"), this));
  column->addWidget(name_);
  column->addWidget(new QLabel(ml("Description"), this));
  column->addWidget(desc_);
  // Filled first, listened to after: filling is no change.
  for (QLineEdit *field : {name_, desc_})
    connect(field, &QLineEdit::textChanged, this, [this] {
      if (changed) return;
      changed = true;
      rebuild();
    });

  auto *membersRow = new QHBoxLayout;
  membersRow->addWidget(iconLabel("person", this));
  membersRow->addSpacing(5);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("clubSetting/count"));
  membersRow->addWidget(count_);
  membersRow->addSpacing(10);
  QToolButton *inviteButton =
      iconButton(QStringLiteral("clubSetting/invite"), "edit", ml("Invite new member"), this);
  connect(inviteButton, &QToolButton::clicked, this, [this] { appSpawn(invite()); });
  membersRow->addWidget(inviteButton);
  membersRow->addStretch(1);
  column->addLayout(membersRow);
  listHolder_ = new QVBoxLayout;
  column->addLayout(listHolder_, 1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  save_ = new QPushButton(ml("Save"), this);
  save_->setIcon(headerIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText)));
  save_->setObjectName(QStringLiteral("clubSetting/save"));
  connect(save_, &QPushButton::clicked, this, [this] { appSpawn(askSave()); });
  auto *closeButton = new QPushButton(ml("Close"), this);
  closeButton->setIcon(headerIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText)));
  closeButton->setObjectName(QStringLiteral("clubSetting/close"));
  connect(closeButton, &QPushButton::clicked, this, [this] { appSpawn(doSave(false)); });
  buttons->addWidget(save_);
  buttons->addSpacing(30);
  buttons->addWidget(closeButton);
  buttons->addStretch(1);
  column->addSpacing(40);
  column->addLayout(buttons);
  rebuild();
  appSpawn(refresh());
}

QString ClubSettingDlg::membersText() const {
  return ml("Members:") + u' ' +
         (members ? QStringLiteral("(%1)").arg(members->size()) : QStringLiteral("(...)"));
}

void ClubSettingDlg::rebuild() {
  save_->setEnabled(changed);
  count_->setText(membersText());
  delete list_;
  if (!members) {
    list_ = new QLabel(QStringLiteral("Loading..."), this);
    listHolder_->addWidget(list_);
    return;
  }
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("clubSetting/members"));
  scroll->setFixedHeight(500);
  scroll->setWidgetResizable(true);
  auto *inner = new QWidget(scroll);
  auto *rows = new QVBoxLayout(inner);
  for (const ClubMemberItem &m : *members) {
    auto *row = new QHBoxLayout;
    auto *status = new QPushButton(m.status.code(), inner);
    status->setObjectName(QStringLiteral("clubSetting/status/%1").arg(m.uid));
    status->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
    row->addWidget(status);
    row->addSpacing(10);
    auto *who = new QLabel(m.email + u'(' + m.nick + u')', inner);
    who->setTextFormat(Qt::PlainText);
    row->addWidget(who, 1);
    row->addSpacing(10);
    QToolButton *remove = iconButton(QStringLiteral("clubSetting/remove/%1").arg(m.uid), "delete",
                                     ml("Delete the user"), inner);
    connect(remove, &QToolButton::clicked, this, [this, m] { appSpawn(removeMember(m)); });
    row->addWidget(remove);
    rows->addLayout(row);
  }
  rows->addStretch(1);
  scroll->setWidget(inner);
  list_ = scroll;
  listHolder_->addWidget(list_);
}

void ClubSettingDlg::close() {
  if (onClose) onClose();
}

QCoro::Task<> ClubSettingDlg::refresh() {
  QPointer<ClubSettingDlg> self(this);
  // After two quick changes the list asked for first may answer last: it would show the
  // members as they were before the second change.
  const quint64 request = ++refreshes_;
  try {
    CmdClubMemberList cmd;
    cmd.uid = club_->item.uid;
    ResClubMemberList res = co_await Net::g()->sendCmdR(std::move(cmd));
    if (!self || request != refreshes_) co_return;
    members = std::move(res.members);
    rebuild();
  } catch (const std::exception &e) {
    if (!self || request != refreshes_) co_return;
    dialogs_.failure(ml("Club Setting"), e);
    close();
  }
}

QCoro::Task<> ClubSettingDlg::invite() {
  QPointer<ClubSettingDlg> self(this);
  const QString title = QStringLiteral("Invite"), header = QStringLiteral("Enter a email address to invite");
  const std::optional<QString> email = co_await dialogs_.input(title, header, CuInputOptions{});
  if (!self || !email) co_return;
  CmdClubMemberPut cmd;
  cmd.clubUid = club_->item.uid;
  cmd.userUid = std::nullopt;
  cmd.email = *email;
  cmd.status = UserLevel::user;
  cmd.nick = QString();
  co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
  co_await refresh();
}

QCoro::Task<> ClubSettingDlg::removeMember(ClubMemberItem member) {
  QPointer<ClubSettingDlg> self(this);
  CmdClubMemberPut cmd;
  cmd.clubUid = club_->item.uid;
  cmd.userUid = member.uid;
  cmd.email = std::nullopt;
  cmd.status = UserLevel::guest;
  cmd.nick = member.nick;
  co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
  co_await refresh();
}

QCoro::Task<> ClubSettingDlg::askSave() {
  QPointer<ClubSettingDlg> self(this);
  const QString title = ml("Save"), text = ml("Do you want to save?");
  const bool yes = co_await dialogs_.question(title, text);
  if (!self || !yes) co_return;
  co_await doSave(true);
}

QCoro::Task<> ClubSettingDlg::doSave(bool save) {
  QPointer<ClubSettingDlg> self(this);
  if (save && changed) {
    club_->item.name = name_->text();
    club_->item.attr.setDesc(desc_->text());
    CmdClubPut cmd;
    cmd.uid = club_->item.uid;
    cmd.name = club_->item.name;
    cmd.attr = club_->item.attr;
    co_await Net::g()->sendCmdR(std::move(cmd));
    if (!self) co_return;
  }
  close();
}

QCoro::Task<> popupClubSetting(QWidget *context, ClubPtr club) {
  ClubScreenDialogs dialogs(context);
  auto *content = new ClubSettingDlg(club, dialogs);
  content->onClose = [content] {
    if (CuDialog *d = CuDialog::of(content)) d->closeWith();
  };
  CuDialogOptions options;
  options.insetPadding = QMargins(40, 24, 40, 12);
  const QString title = ml("Club Setting");
  co_await cuDialog(context, title, content, {}, options);
}
