#pragma once
// The board settings dialog: the club's owner makes a board, or changes a board's name,
// description, place among the club's boards and the levels that read and write in it. An
// existing board's record changes in place.
#include <QWidget>
#include <functional>

#include "app/club/club_dialogs.h"

class ConCheckTile;
class QLineEdit;
class QPushButton;

class BoardSettingDlg : public QWidget {
  Q_OBJECT
 public:
  /// `board` null: a new board.
  BoardSettingDlg(ClubPtr club, BoardPtr board, ClubDialogs &dialogs, QWidget *parent = nullptr);

  void readSet(const UserLevel &level);
  void writeSet(const UserLevel &level);
  /// "Save": asks first.
  QCoro::Task<> askSave();
  QCoro::Task<> doSave(bool save);

  bool changed = false;
  UserLevel readLevel = UserLevel::user;
  UserLevel writeLevel = UserLevel::user;
  std::function<void()> onClose;
  QLineEdit *nameField() const { return name_; }
  QLineEdit *descField() const { return desc_; }
  QLineEdit *orderField() const { return order_; }
  QPushButton *saveButton() const { return save_; }

 private:
  void rebuild();
  void close();
  QWidget *levelRow(const QString &label, bool read);

  ClubPtr club_;
  BoardPtr board_;
  ClubDialogs &dialogs_;
  QLineEdit *name_;
  QLineEdit *desc_;
  QLineEdit *order_;
  QPushButton *save_;
  std::vector<std::pair<ConCheckTile *, const UserLevel *>> readTiles_, writeTiles_;
};

/// Shows the dialog over `context` and returns when it closes.
QCoro::Task<> popupBoardSetting(QWidget *context, ClubPtr club, BoardPtr board);
