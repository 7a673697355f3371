#include "app/club/board_setting_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/guarded.h"
#include "app/notetab/header_icon.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "vxnet/net.h"

BoardSettingDlg::BoardSettingDlg(ClubPtr club, BoardPtr board, ClubDialogs &dialogs, int windowWidth,
                                 QWidget *parent)
    : QWidget(parent), club_(std::move(club)), board_(std::move(board)), dialogs_(dialogs) {
  if (board_) {
    readLevel = board_->attr.readLevel();
    writeLevel = board_->attr.writeLevel();
  }
  auto *column = new QVBoxLayout(this);
  auto field = [&](const QString &key, const QString &label, const QString &text) {
    auto *f = new QLineEdit(text, this);
    f->setObjectName(key);
    f->setFixedWidth(500);
    column->addWidget(new QLabel(label, this));
    column->addWidget(f);
    return f;
  };
  name_ = field(QStringLiteral("boardSetting/name"), ml("Board name"), board_ ? board_->name : QString());
  desc_ =
      field(QStringLiteral("boardSetting/desc"), ml("Description"), board_ ? board_->attr.desc() : QString());
  const int index = board_ ? club_->indexOf(board_.get()) : 0;
  order_ = field(QStringLiteral("boardSetting/order"), ml("Board Order Number"), QString::number(index));
  // Filled first, listened to after: filling is no change.
  for (QLineEdit *f : {name_, desc_, order_})
    connect(f, &QLineEdit::textChanged, this, [this] {
      if (changed) return;
      changed = true;
      rebuild();
    });
  column->addSpacing(20);
  const bool wide = windowWidth >= kWideWindow;
  column->addWidget(levelRow(ml("Read:"), true, wide));
  column->addWidget(levelRow(ml("Write:"), false, wide));
  column->addSpacing(40);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  save_ = new QPushButton(ml("Save"), this);
  save_->setIcon(headerIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText)));
  save_->setObjectName(QStringLiteral("boardSetting/save"));
  connect(save_, &QPushButton::clicked, this, [this] { appSpawn(askSave()); });
  auto *closeButton = new QPushButton(ml("Close"), this);
  closeButton->setIcon(headerIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText)));
  closeButton->setObjectName(QStringLiteral("boardSetting/close"));
  connect(closeButton, &QPushButton::clicked, this, [this] { appSpawn(doSave(false)); });
  buttons->addWidget(save_);
  buttons->addSpacing(30);
  buttons->addWidget(closeButton);
  buttons->addStretch(1);
  column->addLayout(buttons);
  rebuild();
  if (!board_) QTimer::singleShot(0, name_, [f = name_] { f->setFocus(); });
}

QWidget *BoardSettingDlg::levelRow(const QString &label, bool read, bool wide) {
  auto *row = new QWidget(this);
  auto *layout = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  auto *caption = new QLabel(label, row);
  caption->setFixedWidth(110);
  layout->addWidget(caption);
  auto *tilesRow = new QHBoxLayout;
  tilesRow->setSpacing(5);
  auto &tiles = read ? readTiles_ : writeTiles_;
  const std::pair<const UserLevel *, QString> levels[] = {
      {&UserLevel::admin, ml("Admin")}, {&UserLevel::user, ml("User")}, {&UserLevel::guest, ml("Guest")}};
  for (const auto &[level, text] : levels) {
    ConCheckTile::Props props;
    props.children = {new QLabel(text)};
    props.fullWidth = false;
    props.onChanged = [this, read, level = level](bool) { read ? readSet(*level) : writeSet(*level); };
    auto *tile = new ConCheckTile(props, row);
    tile->setObjectName(QStringLiteral("boardSetting/%1/%2").arg(read ? "read" : "write", level->code()));
    tilesRow->addWidget(tile);
    tiles.push_back({tile, level});
  }
  tilesRow->addStretch(1);
  layout->addLayout(tilesRow, 1);
  levelRows_.push_back(layout);
  return row;
}

bool BoardSettingDlg::levelRowsStacked() const {
  return !levelRows_.empty() && levelRows_.front()->direction() == QBoxLayout::TopToBottom;
}

void BoardSettingDlg::readSet(const UserLevel &level) {
  readLevel = level;
  changed = true;
  rebuild();
}

void BoardSettingDlg::writeSet(const UserLevel &level) {
  writeLevel = level;
  changed = true;
  rebuild();
}

void BoardSettingDlg::rebuild() {
  save_->setEnabled(changed);
  for (const auto &[tile, level] : readTiles_) tile->setValue(*level == readLevel);
  for (const auto &[tile, level] : writeTiles_) tile->setValue(*level == writeLevel);
}

void BoardSettingDlg::close() {
  if (onClose) onClose();
}

QCoro::Task<> BoardSettingDlg::askSave() {
  QPointer<BoardSettingDlg> self(this);
  const QString title = ml("Save");
  const QString text =
      board_ ? ml("Do you want to save the setting?") : ml("Do you want to create a new board?");
  const bool yes = co_await dialogs_.question(title, text);
  if (!self || !yes) co_return;
  co_await doSave(true);
}

QCoro::Task<> BoardSettingDlg::doSave(bool save) {
  QPointer<BoardSettingDlg> self(this);
  if (!save) {
    close();
    co_return;
  }
  if (name_->text().isEmpty()) {
    const QString title = ml("Error"), text = ml("Please enter a board name");
    co_await dialogs_.warning(title, text);
    co_return;
  }
  if (!board_) {
    CmdBoardPut cmd;
    cmd.clubUid = club_->item.uid;
    cmd.uid = 0;
    cmd.name = name_->text();
    cmd.attr.setReadLevel(readLevel);
    cmd.attr.setWriteLevel(writeLevel);
    co_await Net::g()->sendCmdR(std::move(cmd));
    if (self) close();
    co_return;
  }
  if (!changed) {
    close();
    co_return;
  }
  board_->attr.setReadLevel(readLevel);
  board_->attr.setWriteLevel(writeLevel);
  board_->attr.setDesc(desc_->text());
  CmdBoardPut cmd;
  cmd.clubUid = club_->item.uid;
  cmd.uid = board_->uid;
  cmd.name = name_->text();
  cmd.attr = board_->attr;
  co_await Net::g()->sendCmdR(std::move(cmd));
  if (!self) co_return;
  const int from = club_->indexOf(board_.get());
  const int count = int(club_->boards.size());
  bool ok = false;
  const int to = order_->text().trimmed().toInt(&ok);
  if (!ok || to < 0 || to >= count) {
    // The board's own changes are saved; only its place stays as it was.
    const QString title = ml("Error");
    const QString text = ml("Board Order Number") + QStringLiteral(": 0 - %1").arg(count - 1);
    co_await dialogs_.warning(title, text);
    if (self) close();
    co_return;
  }
  if (to != from && from >= 0) {
    BoardPtr moved = club_->boards[size_t(from)];
    club_->boards.erase(club_->boards.begin() + from);
    club_->boards.insert(club_->boards.begin() + to, moved);
    club_->item.attr.map["boardOrder"] = club_->boardOrder();
    CmdClubPut put;
    put.uid = club_->item.uid;
    put.name = club_->item.name;
    put.attr = club_->item.attr;
    co_await Net::g()->sendCmdR(std::move(put));
    if (!self) co_return;
  }
  close();
}

QCoro::Task<> popupBoardSetting(QWidget *context, ClubPtr club, BoardPtr board) {
  ClubScreenDialogs dialogs(context);
  const int width = context && context->window() ? context->window()->width() : BoardSettingDlg::kWideWindow;
  auto *content = new BoardSettingDlg(club, board, dialogs, width);
  content->onClose = [content] {
    if (CuDialog *d = CuDialog::of(content)) d->closeWith();
  };
  CuDialogOptions options;
  options.insetPadding = QMargins(40, 24, 40, 12);
  const QString title = board ? ml("Board Setting") : ml("New Board");
  co_await cuDialog(context, title, content, {}, options);
}
