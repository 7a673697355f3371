#pragma once
// The club settings dialog: the owner changes the club's name and description, sees the members
// with their levels, invites a member by e-mail address and takes a member's rights away (the
// member stays, as a guest). A save changes the caller's club record in place.
#include <QWidget>
#include <functional>
#include <optional>

#include "app/club/club_dialogs.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ClubSettingDlg : public QWidget {
  Q_OBJECT
 public:
  /// Loads the members at once.
  ClubSettingDlg(ClubPtr club, ClubDialogs &dialogs, QWidget *parent = nullptr);

  QCoro::Task<> refresh();
  /// Saves the name and description when asked and changed, then closes.
  QCoro::Task<> doSave(bool save = false);
  /// "Save": asks first.
  QCoro::Task<> askSave();
  QCoro::Task<> invite();
  QCoro::Task<> removeMember(ClubMemberItem member);

  bool changed = false;
  std::optional<std::vector<ClubMemberItem>> members;
  /// Closes the dialog that holds this content.
  std::function<void()> onClose;
  QLineEdit *nameField() const { return name_; }
  QLineEdit *descField() const { return desc_; }
  QPushButton *saveButton() const { return save_; }
  /// The members row's text: "Members: (n)".
  QString membersText() const;

 private:
  void rebuild();
  void close();

  ClubPtr club_;
  ClubDialogs &dialogs_;
  QLineEdit *name_;
  QLineEdit *desc_;
  QPushButton *save_;
  class QLabel *count_;
  QWidget *list_ = nullptr;
  QVBoxLayout *listHolder_;
  /// Counts the member list requests: only the answer to the last one is shown.
  quint64 refreshes_ = 0;
};

/// Shows the dialog over `context` and returns when it closes.
QCoro::Task<> popupClubSetting(QWidget *context, ClubPtr club);
