#include "app/main/my_main.h"

#include <qcoro/qcorotimer.h>

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/main/main_drawer.h"
#include "app/main/main_title_bar.h"
#include "app/my_core.h"
#include "app/note/share.h"
#include "app/pi_win_mng.h"
#include "app/push_message.h"
#include "app/routes.h"
#include "app/search/search_groups.h"
#include "cobase/json.h"
#include "cobase/ml.h"
#include "cobase/single.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/input/vx_channel.h"
#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnet/net.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {
constexpr int kReadyPolls = 9999;
constexpr auto kReadyPollWait = std::chrono::milliseconds(100);

std::map<int, MyMain::TabFactory> &tabFactories() {
  static std::map<int, MyMain::TabFactory> factories;
  return factories;
}

/// Stands in for a tab whose screen is not there yet.
QWidget *placeholder(int tab) {
  static const char *const names[] = {"Note", "Todo", "Chat"};
  auto *label = new QLabel(ml(QLatin1String(names[tab])));
  label->setObjectName(QStringLiteral("tabPlaceholder"));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

PopupNote popupNoteOf(NoteItem &item) {
  PopupNote note;
  note.id = item.strId();
  note.knowJson = item.jsonGet();
  note.isBinItem = item.isBinItem();
  if (item.extra)
    note.extra = QJsonDocument::fromJson(QByteArray::fromStdString(item.extra->dump())).toVariant().toMap();
  return note;
}

MyMain::MyMain(QWidget *parent)
    : QWidget(parent),
      titleBar_(new MainTitleBar(this, this)),
      drawer_(nullptr),
      body_(new QStackedWidget(this)),
      progress_(new QLabel(ml("Starting..."), this)) {
  setObjectName(QStringLiteral("main"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(titleBar_);
  layout->addWidget(body_, 1);
  progress_->setObjectName(QStringLiteral("mainProgress"));
  progress_->setAlignment(Qt::AlignCenter);
  body_->addWidget(progress_);
  drawer_ = new MainDrawer(this, this);
  connect(titleBar_, &MainTitleBar::drawerRequested, drawer_, [this] {
    if (drawer_->isOpen())
      drawer_->close();
    else
      drawer_->open();
  });
  AppKey::g().mainKey = this;
  AppKey::g().scaffoldMsgKey = this;
  MyCore *core = MyCore::g();
  connect(core, &MyCore::changed, this, &MyMain::uiRefresh);
  connect(core, &MyCore::exitAppRequested, this, [this] { appSpawn(doExit(true)); });
  if (Net *net = Net::g()) connect(net, &Net::wsStateChanged, titleBar_, &MainTitleBar::setConnected);
  if (Vx *vx = Vx::g()) {
    QPointer<MyMain> self(this);
    vx->winEventCb = [self](const WinEvent &e) {
      if (self) appSpawn(self->onVxEvent(e.name));
    };
  }
  logger_.d(QStringLiteral("initState()"));
  // The start runs once the screen is on the navigator, so that the login page can go above it.
  QTimer::singleShot(0, this, [this] { appSpawn(initCode()); });
}

MyMain::~MyMain() {
  if (Vx *vx = Vx::g()) vx->winEventCb = nullptr;
  if (PiWinMng *winMng = PiWinMng::g()) winMng->onPopupsChanged = nullptr;
  logger_.w(QStringLiteral("main dispose\n\n\n\n\n"));
}

void MyMain::setTabFactory(int tab, TabFactory factory) {
  tabFactories()[tab] = std::move(factory);
  if (MyMain *main = AppKey::g().mainKey; main && main->started() && main->selectedTab_ == tab)
    main->showTab();
}

bool MyMain::started() const {
  return startMarker_ && Data::g() && Data::g()->ready;
}

void MyMain::setTitleNote(const QString &name) {
  titleNote_ = name;
  titleBar_->refresh();
}

QWidget *MyMain::tabWidget(int tab) {
  auto it = tabFactories().find(tab);
  QWidget *w = it != tabFactories().end() && it->second ? it->second(*this) : nullptr;
  return w ? w : placeholder(tab);
}

void MyMain::showTab() {
  if (tabBody_) {
    body_->removeWidget(tabBody_);
    tabBody_->deleteLater();
  }
  tabBody_ = tabWidget(selectedTab_);
  tabBody_->setObjectName(tabBody_->objectName().isEmpty() ? QStringLiteral("main/tab")
                                                           : tabBody_->objectName());
  body_->addWidget(tabBody_);
  body_->setCurrentWidget(tabBody_);
}

void MyMain::uiRefresh() {
  logger_.d(QStringLiteral("main build"));
  titleBar_->refresh();
  if (started() && !tabBody_) showTab();
  if (!started()) body_->setCurrentWidget(progress_);
}

QCoro::Task<> MyMain::initCode() {
  logger_.w(QStringLiteral("initCode"));
  MyCore *core = MyCore::g();
  if (!core) co_return;
  Setting *setting = Setting::g();
  setting->systemLanguage = QLocale::system().name().section(u'_', 0, 0);
  const bool restarting = co_await whileAlive(this, core->initCore(this));
  if (restarting) co_return;
  startMarker_ = true;
  if (PiWinMng *winMng = PiWinMng::g()) {
    if (setting->winTrans) {
      const int alpha = int(setting->winTransVal);
      co_await winMng->winSetTrans(alpha);
    }
    if (setting->winTopmost) co_await winMng->winPinTop(true);
  }
  co_await NoteHelper::g()->memoQueryTags();
  // The notes tab reads the change list when it shows it.
  startOpensNote_ = setting->noteId && openNote;
  co_await whileAlive(this, tabChange(notes));
  logger_.w(QStringLiteral("initCode - saved noteId: ") + setting->noteId.value_or(QStringLiteral("null")));
  if (setting->noteId && openNote) {
    const QString id = *setting->noteId;
    co_await openNote(id);
  }
  startOpensNote_ = false;
  if (MyCore *now = MyCore::g()) co_await whileAlive(this, now->openCheckFinish(this));
  QString listText;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    listText = Db::g()->lconfigGetStr(txn, LConfigItem::popupList, QStringLiteral("[]")).value_or("[]");
    co_return;
  };
  co_await whileAlive(this, Db::g()->trans(work));
  startLog << QStringLiteral("popupList load - ") + listText;
  QStringList list;
  const Json decoded = Json::parse(listText.toStdString(), nullptr, false);
  if (decoded.is_array())
    for (const Json &entry : decoded)
      if (entry.is_string()) list << QString::fromStdString(entry.get<std::string>());
  co_await whileAlive(this, AppKey::g().popupConfigSelf());
  co_await whileAlive(this, popupsRestore(list));
  if (PiWinMng *winMng = PiWinMng::g())
    winMng->onPopupsChanged = [winMng] {
      Json ids = Json::array();
      for (const PiWinMng::Popup &p : winMng->popups())
        ids.push_back((QStringLiteral("u.") + p.noteId).toStdString());
      const QString text = QString::fromStdString(ids.dump());
      appSpawn([](QString text) -> QCoro::Task<> {
        auto work = [&](Txn txn) -> QCoro::Task<> {
          Db::g()->lconfigUpdateStr(txn, LConfigItem::popupList, text);
          co_return;
        };
        co_await Db::g()->trans(work);
      }(text));
    };
  uiRefresh();
  emit startedChanged();
  if (Single::runType == RunType::prod) co_await fcmProcClickMsg();
}

QCoro::Task<> MyMain::fcmProcClickMsg() {
  const std::optional<QVariantMap> message = PushMessages::g().takeOpening();
  if (!message) co_return;
  const std::optional<qint64> room = pushMessageRoom(*message);
  if (room) co_await gotoChatRoom(*room);
}

QCoro::Task<> MyMain::gotoChatRoom(qint64 groupUid) {
  // A room is a shared group; an unknown one opens nothing.
  if (!Data::g() || groupUid == 0 || !Data::g()->groupGetSafe(groupUid)) co_return;
  co_await tabChange(chat);
  if (!openChatRoom) co_return;
  const std::chrono::milliseconds nextFrame(0);  // the chat tab is built in this frame
  co_await QCoro::sleepFor(nextFrame);
  co_await openChatRoom(groupUid);
}

QCoro::Task<> MyMain::popupsRestore(QStringList list) {
  PiWinMng *winMng = PiWinMng::g();
  if (!winMng) co_return;
  for (const QString &entry : list) {
    // An entry whose note is gone (deleted on another device) or that is malformed is skipped.
    NoteItem::Ptr item;
    try {
      const QString gsId = entry;
      const auto load = [&](Txn txn) -> QCoro::Task<> {
        item = co_await Note::g()->loadSafeByGsId(txn, gsId);
      };
      co_await whileAlive(this, Db::g()->trans(load));
    } catch (const DisposedError &) {
      throw;
    } catch (const std::exception &e) {
      logger_.ex(QStringLiteral("popupList - skipped ") + entry, e);
    }
    if (!item) continue;
    const QString name = QStringLiteral("popup-%1").arg(QRandomGenerator::global()->bounded(99999));
    PopupNote note = popupNoteOf(*item);
    co_await winMng->popupNew(name, std::move(note));
    for (int poll = 0; poll < kReadyPolls; ++poll) {
      const bool ready = co_await whileAlive(this, winMng->doWinReady());
      if (ready) break;
      co_await whileAlive(this, QCoro::sleepFor(kReadyPollWait));
    }
  }
}

QCoro::Task<bool> MyMain::saveSyncFinish() {
  Share *share = Share::g();
  if (selectedTab_ != notes || !share) co_return false;
  const bool saved = co_await share->saveCur();
  co_return saved;
}

QCoro::Task<> MyMain::tabChange(int tab) {
  co_await whileAlive(this, saveSyncFinish());
  selectedTab_ = tab;
  if (started() || startMarker_) showTab();
  titleBar_->refresh();
  auto work = [&](Txn txn) -> QCoro::Task<> {
    // Unchanged, as at every start, nothing is written: the start writes nothing before the
    // database file's check.
    Db &db = *Db::g();
    if (db.lconfigGetLong(txn, LConfigItem::tabIndex, -1) != tab)
      db.lconfigUpdateLong(txn, LConfigItem::tabIndex, tab);
    co_return;
  };
  co_await Db::g()->trans(work);
}

void MyMain::hideToTray() {
  MyCore *core = MyCore::g();
  if (core && core->hasTray())
    window()->hide();
  else
    window()->showMinimized();
}

QCoro::Task<> MyMain::doExit(bool force) {
  std::optional<std::runtime_error> failure;
  try {
    const bool saved = co_await whileAlive(this, saveSyncFinish());
    if (saved) co_await whileAlive(this, Data::g()->perGroup().syncAll());
  } catch (const DisposedError &) {
    throw;
  } catch (const std::exception &e) {
    failure.emplace(e.what());
  }
  if (failure) {
    const CuView title = ml("Synchronization");
    const CuView message = ml("Server synchronization failed");
    co_await whileAlive(this, cuException(this, title, message, *failure));
  }
  if (!force && Setting::g()->trayicon) {
    hideToTray();
    co_return;
  }
  if (MyCore *core = MyCore::g()) core->trayCleanup();
  if (Vx *vx = Vx::g()) {
    co_await vx->appExit();
    co_return;
  }
  window()->close();
}

QCoro::Task<> MyMain::handleSearchNotes() {
  AppNavigator *nav = AppNavigator::of(this);
  Share *share = Share::g();
  if (!nav || (share && share->routeName == QLatin1String("search"))) co_return;
  const QString path = QStringLiteral("search");
  const QVariant result = co_await nav->push(path);
  if (result.metaType() != QMetaType::fromType<ResultSearch>()) co_return;
  const ResultSearch found = result.value<ResultSearch>();
  const QString gsId = found.item->gsId();
  logger_.d(QStringLiteral("open note from searched dlg - ") + gsId);
  VxeTunnel &tunnel = VxeTunnel::g();
  co_await tunnel.openNote(gsId, found.lineUid, std::nullopt, found.text);
}

QCoro::Task<> MyMain::onVxEvent(QString name) {
  if (name == QLatin1String("activeWin")) {
    co_await handleWinActive(true);
  } else if (name == QLatin1String("deactiveWin")) {
    co_await handleWinActive(false);
  } else if (name == QLatin1String("mainClose")) {
    co_await doExit();
  } else if (name == QLatin1String("mainSizeMove")) {
    if (!Data::g() || !Data::g()->ready) co_return;
    const QRect frame = window()->geometry();
    co_await savePos(frame.x(), frame.y(), frame.width(), frame.height());
  } else if (name != QLatin1String("dropFiles")) {
    logger_.e(QStringLiteral("unknown evtType[") + name + u']');
  }
}

QCoro::Task<> MyMain::handleWinActive(bool active) {
  if (!active) co_await whileAlive(this, saveSyncFinish());
  winActive_ = active;
  if (PiWinMng *winMng = PiWinMng::g()) {
    const bool dark = Setting::g()->cfgInit().darkMode;
    const int colour = active ? Setting::g()->win32TopColor(false) : dark ? 0x303030 : 0xBDBDBD;
    co_await whileAlive(this, winMng->winSetTopColor(colour));
  }
  titleBar_->refresh();
}

QCoro::Task<> MyMain::savePos(int x, int y, int w, int h) {
  Json frame = Json::object();
  frame["x"] = x;
  frame["y"] = y;
  frame["w"] = w;
  frame["h"] = h;
  const QString text = QString::fromStdString(frame.dump());
  auto work = [&](Txn txn) -> QCoro::Task<> {
    Db::g()->lconfigUpdateStr(txn, LConfigItem::winInfo, text);
    co_return;
  };
  co_await Db::g()->trans(work);
}
