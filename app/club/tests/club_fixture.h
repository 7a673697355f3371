#pragma once
// The club area against the local server: a signed-in client (settings, database, connection
// with its notice socket, the signed-in user) whose dialogs are answered by the test, and a
// peer that speaks the protocol on a session of its own.
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <deque>

#include "app/club/club_dialogs.h"
#include "app/club/club_room_state.h"
#include "cobase/coHttp.h"
#include "vxedit/items/icon_font.h"
#include "vxnet/tests/net_fixture.h"
#include "vxnet/user.h"

/// Checks that the buttons named in `glyphs`, all found under `root`, each draw the Material
/// glyph named beside it from the packaged icon font, not a text character standing in for it.
inline void expectIconButtons(const QWidget &root,
                              const std::vector<std::pair<QString, const char *>> &glyphs) {
  const QString family = materialIconFont(20).family();
  for (const auto &[key, glyph] : glyphs) {
    SCOPED_TRACE(key.toStdString());
    auto *b = root.findChild<QToolButton *>(key);
    ASSERT_TRUE(b);
    EXPECT_EQ(QFontInfo(b->font()).family(), family);
    const QList<uint> cps = b->text().toUcs4();
    ASSERT_EQ(cps.size(), 1);
    EXPECT_EQ(cps[0], materialGlyph(QLatin1String(glyph))->codePoint);
    EXPECT_TRUE(QFontMetrics(b->font()).inFontUcs4(cps[0]));
  }
}

/// Whether a label under `root` shows the Material glyph `glyph` in the packaged icon font.
inline bool hasIconLabel(const QWidget &root, const char *glyph) {
  const char32_t cp = materialGlyph(QLatin1String(glyph))->codePoint;
  const QString family = materialIconFont(20).family();
  const QList<QLabel *> labels = root.findChildren<QLabel *>();
  return std::any_of(labels.begin(), labels.end(), [&](const QLabel *l) {
    return l->text() == QString::fromUcs4(&cp, 1) && QFontInfo(l->font()).family() == family;
  });
}

// Dialog answers queued by a test; every question, notice and failure recorded.
class FakeClubDialogs : public ClubDialogs {
 public:
  std::deque<bool> answers;
  std::deque<std::optional<QString>> inputs;
  std::deque<std::optional<QString>> menus;
  QStringList asked, notices, warnings, failures, toasts;
  std::vector<CuInputOptions> inputOptions;
  int preferencesShown = 0;
  /// Runs while an information dialog is on screen (nothing by default: it closes at once).
  std::function<QCoro::Task<>()> onInformation;
  /// What the settings dialogs do when opened (nothing by default).
  std::function<QCoro::Task<>(ClubPtr)> onClubSetting;
  std::function<QCoro::Task<>(ClubPtr, BoardPtr)> onBoardSetting;

  QCoro::Task<bool> question(QString title, QString text) override {
    asked << title + "|" + text;
    const bool a = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    co_return a;
  }
  QCoro::Task<std::optional<QString>> input(QString title, QString header, CuInputOptions options) override {
    asked << title + "|" + header + "|" + options.firstVal;
    inputOptions.push_back(options);
    std::optional<QString> a;
    if (!inputs.empty()) {
      a = inputs.front();
      inputs.pop_front();
    }
    co_return a;
  }
  QCoro::Task<> information(QString title, QString text) override {
    notices << title + "|" + text;
    if (onInformation) co_await onInformation();
  }
  QCoro::Task<> warning(QString title, QString text) override {
    warnings << title + "|" + text;
    co_return;
  }
  void failure(QString title, const std::exception &error) override {
    failures << title + "|" + error.what();
  }
  void toast(QString text) override { toasts << text; }
  QCoro::Task<std::optional<QString>> menu(QPoint, QList<ClubMenuEntry>) override {
    std::optional<QString> a;
    if (!menus.empty()) {
      a = menus.front();
      menus.pop_front();
    }
    co_return a;
  }
  QCoro::Task<> clubSetting(ClubPtr club) override {
    if (onClubSetting) co_await onClubSetting(club);
  }
  QCoro::Task<> boardSetting(ClubPtr club, BoardPtr board) override {
    if (onBoardSetting) co_await onBoardSetting(club, board);
  }
  QCoro::Task<> preferences() override {
    ++preferencesShown;
    co_return;
  }
};

// The client's connection, which can hold back the reply to the next command of one type until
// the test lets it go: that reply then arrives after whatever the test did meanwhile.
class HoldingNet : public Net {
 public:
  void holdNext(const QString &type) { holdType_ = type; }
  /// A reply is held back now.
  bool holding() const { return holding_; }
  void release() { released_ = true; }

  QCoro::Task<Json> mapPost(QString address, Json map) override {
    const bool hold = !holdType_.isEmpty() && QString::fromStdString(map.value("type", "")) == holdType_;
    if (hold) holdType_.clear();
    Json reply = co_await Net::mapPost(std::move(address), std::move(map));
    if (hold) {
      holding_ = true;
      const std::chrono::milliseconds pause(5);
      while (!released_) co_await QCoro::sleepFor(pause);
      holding_ = released_ = false;
    }
    co_return reply;
  }

 private:
  QString holdType_;
  bool holding_ = false, released_ = false;
};

// Another user (or another device of this one): commands over HTTP on a session of its own.
class Peer {
 public:
  Peer(const QString &base, const QString &email) : base_(base) {
    session_ = QString::fromStdString(post(
        {{"type", "httpInit"}, {"devType", "win"}, {"appType", "P"}, {"ver", 1}, {"muid", "p"}})["session"]);
    const Json reg{{"type", "reg"},
                   {"email", email.toStdString()},
                   {"authen", "password-1"},
                   {"phone", ""},
                   {"name", "peer"}};
    postMap(reg);  // "alreadyUser" for this client's own address
    post({{"type", "login"}, {"email", email.toStdString()}, {"authen", "password-1"}});
  }
  Json postMap(Json map) {
    map["session"] = session_.isEmpty() ? Json(nullptr) : Json(session_.toStdString());
    const QString body = runTask(conn_.httpPost(QUrl(base_ + "/cmd"), QString::fromStdString(map.dump())));
    return Json::parse(body.toStdString());
  }
  Json post(Json map) {
    Json reply = postMap(std::move(map));
    if (reply.contains("err")) throw std::runtime_error("peer: " + reply.dump());
    return reply;
  }
  template <class C>
  typename C::Result send(const C &cmd) {
    return C::genRes(post(cmd.toJson()));
  }

 private:
  QString base_;
  QString session_;
  HttpConn conn_;
};

class ClubTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (HasFatalFailure()) return;
    data = std::make_unique<Data>();
    net = std::make_unique<HoldingNet>();
    runTask(net->init());
    runTask(net->initPost());
    runTask(net->doHttpInit());
    user = std::make_unique<User>();
    myEmail = freshEmail();
    const QString cookie = signUp(myEmail);
    const ResLoginCookie me = runTask(net->sendCmdR(CmdLoginCookie{.email = myEmail, .cookie = cookie}));
    user->me.uid = me.uid;
    user->me.nick = me.nick;
    runTask(net->wsInitMy());
    ASSERT_TRUE(net->connected());
    peer = std::make_unique<Peer>(server().base, freshEmail());
  }
  void TearDown() override {
    peer.reset();
    user.reset();
    NetTest::TearDown();
  }
  template <class C>
  typename C::Result send(C cmd) {
    return runTask(net->sendCmdR(std::move(cmd)));
  }
  HoldingNet &held() { return static_cast<HoldingNet &>(*net); }
  /// A club of mine with one board of the given levels.
  qint64 myClub(const QString &name = QStringLiteral("Mine")) {
    return send(CmdClubPut{.uid = 0, .name = name, .attr = {}}).uid;
  }
  qint64 boardOf(qint64 club, const QString &name, const UserLevel &read = UserLevel::guest,
                 const UserLevel &write = UserLevel::guest) {
    CmdBoardPut b;
    b.clubUid = club;
    b.name = name;
    b.attr.setReadLevel(read);
    b.attr.setWriteLevel(write);
    return send(b).uid;
  }
  static CmdBoardPostPut postCmd(qint64 board, const QString &name, const QString &text, qint64 nid = 0,
                                 qint64 pid = 0) {
    CmdBoardPostPut p;
    p.boardUid = board;
    p.nid = nid;
    p.pid = pid;
    p.name = name;
    p.data = Json{{"root",
                   {{"u", 1},
                    {"a", {{"p", 1}}},
                    {"c", Json::array({""})},
                    {"l", Json::array({Json{
                              {"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({text.toStdString()})}}})}}}};
    return p;
  }
  /// A state over the fake dialogs with the club and the board of `boardUid` selected.
  std::unique_ptr<ClubRoomState> areaOn(qint64 club, qint64 boardUid) {
    auto area = std::make_unique<ClubRoomState>(dialogs);
    runTask(area->clubSelect(club));
    for (const BoardPtr &b : area->selectedClub->boards)
      if (b->uid == boardUid) runTask(area->boardSelect(b));
    return area;
  }

  FakeClubDialogs dialogs;
  std::unique_ptr<User> user;
  std::unique_ptr<Peer> peer;
  QString myEmail;
};
