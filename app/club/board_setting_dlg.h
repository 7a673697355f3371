#pragma once
// The board settings dialog: the club's owner makes a board, or changes a board's name,
// description, place among the club's boards and the levels that read and write in it. An
// existing board's record changes in place.
#include <QWidget>
#include <functional>

#include "app/club/club_dialogs.h"

class ConCheckTile;
class QBoxLayout;
class QLineEdit;
class QPushButton;

class BoardSettingDlg : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideWindow = 500;
  /// `board` null: a new board. The level rows lie in one line in a window of `windowWidth`
  /// from 500 px, else each label stands above its tiles.
  BoardSettingDlg(ClubPtr club, BoardPtr board, ClubDialogs &dialogs, int windowWidth = kWideWindow,
                  QWidget *parent = nullptr);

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
  /// The level rows stand label above tiles.
  bool levelRowsStacked() const;

 private:
  void rebuild();
  void close();
  QWidget *levelRow(const QString &label, bool read, bool wide);

  ClubPtr club_;
  BoardPtr board_;
  ClubDialogs &dialogs_;
  QLineEdit *name_;
  QLineEdit *desc_;
  QLineEdit *order_;
  QPushButton *save_;
  std::vector<std::pair<ConCheckTile *, const UserLevel *>> readTiles_, writeTiles_;
  std::vector<QBoxLayout *> levelRows_;
};

/// Shows the dialog over `context` and returns when it closes.
QCoro::Task<> popupBoardSetting(QWidget *context, ClubPtr club, BoardPtr board);
