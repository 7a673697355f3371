#pragma once
// The dialogs the club area asks the user with, behind one replaceable interface: the
// application shows the standard dialogs over the area's window, tests answer them without a
// screen.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

#include "app/club/club_items.h"
#include "coui/cu.h"

/// One entry of a pop-up menu: the value it returns, its Material icon and its label.
struct ClubMenuEntry {
  QString value;
  const char *icon;
  QString label;
};

class ClubDialogs {
 public:
  virtual ~ClubDialogs() = default;

  virtual QCoro::Task<bool> question(QString title, QString text) = 0;
  virtual QCoro::Task<std::optional<QString>> input(QString title, QString header,
                                                    CuInputOptions options) = 0;
  virtual QCoro::Task<> information(QString title, QString text) = 0;
  virtual QCoro::Task<> warning(QString title, QString text) = 0;
  /// The exception dialog under `title` with the error; does not wait for it.
  virtual void failure(QString title, const std::exception &error) = 0;
  virtual void toast(QString text) = 0;
  /// A pop-up menu at `at` (global position): the value chosen, none when dismissed.
  virtual QCoro::Task<std::optional<QString>> menu(QPoint at, QList<ClubMenuEntry> entries) = 0;
  /// The club settings dialog; returns when it closes.
  virtual QCoro::Task<> clubSetting(ClubPtr club) = 0;
  /// The board settings dialog for `board`, or for a new board when it is null.
  virtual QCoro::Task<> boardSetting(ClubPtr club, BoardPtr board) = 0;
  /// The preferences page (where the club nickname is set); returns when it closes.
  virtual QCoro::Task<> preferences() = 0;
};

/// The standard dialogs over `context`'s window.
class ClubScreenDialogs : public ClubDialogs {
 public:
  explicit ClubScreenDialogs(QWidget *context) : context_(context) {}
  QCoro::Task<bool> question(QString title, QString text) override;
  QCoro::Task<std::optional<QString>> input(QString title, QString header, CuInputOptions options) override;
  QCoro::Task<> information(QString title, QString text) override;
  QCoro::Task<> warning(QString title, QString text) override;
  void failure(QString title, const std::exception &error) override;
  void toast(QString text) override;
  QCoro::Task<std::optional<QString>> menu(QPoint at, QList<ClubMenuEntry> entries) override;
  QCoro::Task<> clubSetting(ClubPtr club) override;
  QCoro::Task<> boardSetting(ClubPtr club, BoardPtr board) override;
  QCoro::Task<> preferences() override;

 private:
  QPointer<QWidget> context_;
};
