#include "app/club/club_dialogs.h"

#include <QLabel>
#include <QMenu>

#include "app/club/board_setting_dlg.h"
#include "app/club/club_setting_dlg.h"
#include "app/club/club_widgets.h"
#include "app/guarded.h"
#include "app/routes.h"
#include "cobase/errormsg.h"
#include "coui/con_utils.h"

QCoro::Task<bool> ClubScreenDialogs::question(QString title, QString text) {
  // The questions name clubs and boards, which anybody may name: never markup.
  QWidget *content = club::text(text, nullptr);
  const bool yes = co_await cuQuestion(context_, title, content);
  co_return yes;
}

QCoro::Task<std::optional<QString>> ClubScreenDialogs::input(QString title, QString header,
                                                             CuInputOptions options) {
  std::optional<QString> text = co_await cuInput(context_, title, header, std::move(options));
  co_return text;
}

QCoro::Task<> ClubScreenDialogs::information(QString title, QString text) {
  co_await cuInformation(context_, title, text);
}

QCoro::Task<> ClubScreenDialogs::warning(QString title, QString text) {
  co_await cuWarning(context_, title, text);
}

void ClubScreenDialogs::failure(QString title, const std::exception &error) {
  // The dialog outlives the handler that caught the error: it shows a copy of the same kind.
  if (const auto *msg = dynamic_cast<const ErrorMsg *>(&error)) {
    appSpawn([](QPointer<QWidget> context, QString title, ErrorMsg copy) -> QCoro::Task<> {
      co_await cuException(context, title, {}, copy);
    }(context_, title, ErrorMsg(msg->toString())));
    return;
  }
  appSpawn([](QPointer<QWidget> context, QString title, std::runtime_error copy) -> QCoro::Task<> {
    co_await cuException(context, title, {}, copy);
  }(context_, title, std::runtime_error(error.what())));
}

void ClubScreenDialogs::toast(QString text) {
  cuToast(text);
}

QCoro::Task<std::optional<QString>> ClubScreenDialogs::menu(QPoint at, QList<ClubMenuEntry> entries) {
  auto *menu = new QMenu(context_);
  for (const ClubMenuEntry &e : entries)
    popupMenuGen(menu, e.value, club::iconLabel(e.icon, nullptr), new QLabel(e.label),
                 QStringLiteral("menu/") + e.value);
  const std::optional<QVariant> chosen = popupMenuRun(menu, at);
  std::optional<QString> value;
  if (chosen) value = chosen->toString();
  co_return value;
}

QCoro::Task<> ClubScreenDialogs::clubSetting(ClubPtr club) {
  co_await popupClubSetting(context_, club);
}

QCoro::Task<> ClubScreenDialogs::boardSetting(ClubPtr club, BoardPtr board) {
  co_await popupBoardSetting(context_, club, board);
}

QCoro::Task<> ClubScreenDialogs::preferences() {
  AppNavigator *nav = context_ ? AppNavigator::of(context_) : nullptr;
  if (!nav) co_return;
  const QString path = QStringLiteral("setting");
  co_await nav->push(path);
}
