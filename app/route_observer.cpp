#include "app/route_observer.h"

#include <QPointer>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/main/my_main.h"
#include "app/note/share.h"
#include "app/routes.h"

namespace {

QCoro::Task<> mainSave(QPointer<MyMain> main) {
  if (!main) co_return;
  const bool saved = co_await main->saveSyncFinish();
  Q_UNUSED(saved);
}

void routeShown(const QString &name) {
  if (MyMain *main = AppKey::g().mainKey) appSpawn(mainSave(main));
  // Recorded at once, not after the save: a second search page asked for meanwhile is refused.
  if (Share *share = Share::g()) share->routeName = name;
}

}  // namespace

void routeObserve(AppNavigator *navigator) {
  QObject::connect(navigator, &AppNavigator::didPush, navigator,
                   [](const QString &name) { routeShown(name); });
  QObject::connect(navigator, &AppNavigator::didPop, navigator, [](const QString &, const QString &below) {
    if (!below.isEmpty()) routeShown(below);
  });
}
