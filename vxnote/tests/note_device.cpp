// One device of an account as a process of its own, for the tests that run two devices against
// the local server: the settings, database, group data, connection, configuration and note store
// of the data folder in LOCALAPPDATA, signed in to the server given as the first argument.
// It reads one command a line from standard input and answers one line: "ok" and the result, or
// "err" and the error.
//   signup EMAIL PW | login EMAIL PW   sign in (and up), connect the notice socket, pull, find or
//                                      make the packages and send them
//   sync                               synchronise the personal group
//   add NAME TEXT                      a note in the note package; answers its id
//   edit ID NAME TEXT | delete ID      change or delete a note
//   notes                              the note package's notes: {"name": "first text line"}
//   id NAME                            the id of the note of that name in the note package, or ""
//   wait SYNCID                        run the event loop until the group reached that sync id
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>
#include <iostream>

#include "cobase/single.h"
#include "testing/run_task.h"
#include "testing/test_log.h"
#include "vxnet/config.h"
#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnet/net.h"
#include "vxnote/note.h"
#include "vxnote/note_net_env.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

class Device {
 public:
  explicit Device(const QString &base) {
    Single::runType = RunType::unittest;
    Net::bases().autoTest = base;
    open();
    if (db->dbName() != "auto") {  // the database of the server the probe will choose
      setting->cfgInit().serverName = "auto";
      runTask(setting->cfgInitSave());
      open();
    }
    data = std::make_unique<Data>();
    net = std::make_unique<Net>();
    config = std::make_unique<Config>();
    store = std::make_unique<Note>(env);
    runTask(net->init());
    runTask(data->groupsInit());
    data->notiInit(*net);
    runTask(net->initPost());
    runTask(net->doHttpInit());
  }
  ~Device() {
    store.reset();
    config.reset();
    net.reset();
    data.reset();
  }

  QString run(const QStringList &args) {
    const QString &cmd = args.value(0);
    if (cmd == "signup" || cmd == "login") {
      if (cmd == "signup")
        runTask(net->sendCmdR(CmdReg{.email = args[1], .authen = args[2], .phone = "", .name = "nick"}));
      CfgServer &login = setting->cfgInit().curServer();
      login.loginEmail = args[1];
      login.loginCookie = runTask(net->sendCmdR(CmdLogin{.email = args[1], .authen = args[2]})).cookie;
      runTask(setting->cfgInitSave());
      runTask(data->cookieLogin(*login.loginEmail, *login.loginCookie));
      runTask(net->wsInitMy());
      sync();
      runTask(db->trans([&](Txn t) { return root().initBase(t); }));
      env.initialised = true;
      sync();  // a base made here goes up before another device makes its own
      return {};
    }
    if (cmd == "sync") {
      sync();
      return QString::number(data->perGroup().record.syncId);
    }
    if (cmd == "add") {
      const Json content = doc(args[1], args[2]);
      const QString name = args[1];
      const NoteItem::Ptr item = runTask(db->trans([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
        NoteItem *package = root().note;
        NoteItem::Ptr made = co_await package->noteAdd(t, NoteType::kn, NoteClass::n, name, content, false);
        co_await made->doAdd(t);
        co_return made;
      }));
      return QString::number(item->rec.id);
    }
    if (cmd == "edit") {
      const qint64 id = args[1].toLongLong();
      const Json content = doc(args[2], args[3]);
      const QString name = args[2];
      runTask(db->trans([&](Txn t) -> QCoro::Task<> {
        NoteItem::Ptr item = co_await store->load(t, 0, id);
        if (!item) throw std::runtime_error("no note " + std::to_string(id));
        item->attrSetStr(FieldDefStr::name, name);
        item->data = content;
        co_await item->doUpdate(t);
      }));
      return {};
    }
    if (cmd == "addLine") {  // a line at the end of the note, with the next uid its tree has
      const qint64 id = args[1].toLongLong();
      const std::string text = args[2].toStdString();
      runTask(db->trans([&](Txn t) -> QCoro::Task<> {
        NoteItem::Ptr item = co_await store->load(t, 0, id);
        if (!item || !item->data) throw std::runtime_error("no note " + std::to_string(id));
        Json &root = (*item->data)["root"];
        qint64 uid = root.value("u", qint64(1));
        for (const Json &line : root["l"]) uid = std::max(uid, line.value("u", qint64(0)));
        root["l"].push_back(Json{{"u", uid + 1}, {"a", {{"p", 1}}}, {"c", {text}}});
        co_await item->doUpdate(t);
      }));
      return {};
    }
    if (cmd == "lines") {  // the texts of the note's lines below its name, joined by "|"
      const qint64 id = args[1].toLongLong();
      QStringList texts;
      runTask(db->trans([&](Txn t) -> QCoro::Task<> {
        NoteItem::Ptr item = co_await store->load(t, 0, id);
        if (!item || !item->data) throw std::runtime_error("no note " + std::to_string(id));
        for (const Json &line : (*item->data)["root"]["l"])
          for (const Json &c : line.value("c", Json::array()))
            if (c.is_string()) texts << QString::fromStdString(c.get<std::string>());
      }));
      return texts.join('|');
    }
    if (cmd == "delete") {
      const qint64 id = args[1].toLongLong();
      runTask(db->trans([&](Txn t) -> QCoro::Task<> {
        NoteItem::Ptr item = co_await store->load(t, 0, id);
        if (!item) throw std::runtime_error("no note " + std::to_string(id));
        co_await item->doDelete(t);
      }));
      return {};
    }
    if (cmd == "notes") return QString::fromStdString(notes().dump());
    if (cmd == "id") {
      NoteItem *package = root().note;
      for (size_t i = 0; package->children && i < package->children->size(); ++i)
        if (package->childAt(i)->getName() == args[1]) return QString::number(package->childAt(i)->rec.id);
      return {};  // none of that name
    }
    if (cmd == "wait") {
      const qint64 target = args[1].toLongLong();
      // Long enough for a loaded machine, and shorter than the test's wait for an answer, so
      // that the test hears why.
      QElapsedTimer t;
      t.start();
      while ((data->syncing || data->perGroup().record.syncId < target) && t.elapsed() < 40'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
      if (data->perGroup().record.syncId < target) throw std::runtime_error("the sync id was not reached");
      return {};
    }
    throw std::runtime_error("unknown command " + cmd.toStdString());
  }

 private:
  void open() {
    db.reset();
    setting.reset();
    setting = std::make_unique<Setting>();
    runTask(setting->init());
    db = std::make_unique<Db>();
    runTask(db->initSqlite(setting->cfgInit().serverName, false));
  }
  void sync() { runTask(data->perGroup().syncAll()); }
  NoteRoot &root() { return *env.root(0); }
  static Json doc(const QString &title, const QString &text) {
    return Json{{"root", ComNoteItem::genRootWith2(title, text)}};
  }
  Json notes() {
    Json out = Json::object();
    runTask(db->trans([&](Txn t) -> QCoro::Task<> {
      NoteItem *package = root().note;
      co_await package->childLoad(t);
      for (size_t i = 0; i < package->children->size(); ++i) {
        NoteItem *c = package->childAt(i);
        if (c->isSeparator()) continue;
        const QStringList lines = c->contentString(std::nullopt);
        out[c->getName().toStdString()] = lines.value(1).toStdString();
      }
    }));
    return out;
  }

  std::unique_ptr<Setting> setting;
  std::unique_ptr<Db> db;
  std::unique_ptr<Data> data;
  std::unique_ptr<Net> net;
  std::unique_ptr<Config> config;
  NoteNetEnv env;
  std::unique_ptr<Note> store;
};

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QuietTestCl::install();
  if (argc < 2) {
    std::cerr << "usage: vxnote_device SERVER_BASE\n";
    return 2;
  }
  std::unique_ptr<Device> device;
  try {
    device = std::make_unique<Device>(QString::fromLocal8Bit(argv[1]));
  } catch (const std::exception &e) {
    std::cout << "err " << e.what() << std::endl;
    return 1;
  }
  std::cout << "ok ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    const QStringList args = QString::fromStdString(line).split('\t');
    if (args.value(0) == "quit") break;
    try {
      const QString result = device->run(args);  // before "ok" is written: it may fail
      std::cout << "ok " << result.toStdString() << std::endl;
    } catch (const std::exception &e) {
      std::cout << "err " << e.what() << std::endl;
    }
  }
  return 0;
}
