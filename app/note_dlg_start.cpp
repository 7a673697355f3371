#include "app/note_dlg_start.h"

#include <QPointer>

#include "app/my_core.h"
#include "vxedit/input/key_match.h"
#include "vxnet/net.h"
#include "vxstore/setting.h"

QCoro::Task<> noteDlgReducedStart() {
  QPointer<MyCore> core = MyCore::g();
  Setting *setting = Setting::g();
  Net *net = Net::g();
  if (!core || core->initDone || !setting || !net) co_return;
  if (!setting->initialised()) co_await setting->init();
  setting->scrollModified = false;
  // A second build would list every row twice: the start may have made the map already.
  if (g_globalMapKey().isEmpty()) keySetInit();
  if (net->servers.isEmpty()) co_await net->init();
  if (MyCore::gone(core)) co_return;
  const bool opened = co_await core->netInitLoop();
  Q_UNUSED(opened);
  // The server refuses the socket of a session that is not signed in, and that refusal starts
  // the connection and the sign-in over again: before a sign-in is stored (the login page's demo
  // page) the sign-in itself opens it later.
  if (MyCore::gone(core) || net->connected() || !MyCore::signInStored()) co_return;
  co_await net->wsInitMy();
}
