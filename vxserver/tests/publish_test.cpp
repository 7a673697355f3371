// Publishing notes through the wire: the owner's status and settings, the published note for
// other users with and without a password, visitors' edits, and the names and files a published
// note links to. Replies are read with the application's own message classes.
#include <QFile>

#include "vxproto/msg_chat.h"
#include "vxproto/msg_club.h"
#include "vxproto/msg_data.h"
#include "vxserver/router.h"
#include "vxserver/sqlite_store.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

using Publish = ServerFixture;

Json rootOf(const std::string &title, const Json &extra = Json::array()) {
  Json lines = Json::array();
  for (const Json &item : extra)
    lines.push_back(Json{{"u", int(lines.size()) + 2}, {"c", Json::array({item})}});
  return Json{{"root", {{"u", 1}, {"c", Json::array({title})}, {"l", lines}}}};
}

// Adds a note to group `gid` (0: the caller's own); its item id.
qint64 addNote(ProtoClient &c, const std::string &name, const Json &data = Json(), qint64 gid = 0,
               Json attr = Json::object()) {
  CmdAdd add;
  add.d_groupUid = gid;
  add.d_uid = QString::fromStdString("n" + std::to_string(std::rand()));
  add.d_type = DataType::ki;
  add.d_cts = add.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  attr["type"] = "kn";
  attr["name"] = name;
  add.d_attr = attr;
  add.d_data = data.is_null() ? rootOf(name) : data;
  return c.send(add).dataId;
}

QString ref(qint64 id, qint64 gid = 0) {
  return QStringLiteral("%1.%2").arg(gid).arg(id);
}

CmdPubSet setOf(const QString &strId, bool enable, const QString &pw = {}) {
  CmdPubSet set;
  set.strId = strId;
  set.enable = enable;
  set.pw = pw;
  return set;
}

CmdPubReq reqOf(const QString &key, const QString &pw = {}) {
  CmdPubReq req;
  req.key = key;
  req.pw = pw;
  return req;
}

ResPubStatus statusOf(ProtoClient &c, const QString &strId) {
  CmdPubStatus status;
  status.strId = strId;
  return c.send(status);
}

struct Two {
  explicit Two(const QString &base) : a(base), b(base) {
    a.signIn("a@example.org");
    b.signIn("b@example.org");
  }
  ProtoClient a, b;
};

TEST_F(Publish, PublishingGivesAKeyThatOthersOpenAndWithdrawingEmptiesIt) {
  Two t(base);
  const qint64 id = addNote(t.a, "Plan");
  const ResPubStatus before = statusOf(t.a, ref(id));
  EXPECT_EQ(before.pubKey, "");
  EXPECT_FALSE(before.serAttr.isWebPage);

  CmdPubSet on = setOf(ref(id), true);
  on.isWebPage = true;
  const QString key = t.a.send(on).pubKey;
  ASSERT_GE(key.size(), 16);
  const ResPubStatus published = statusOf(t.a, ref(id));
  EXPECT_EQ(published.pubKey, key);
  EXPECT_TRUE(published.serAttr.isWebPage);
  EXPECT_EQ(published.serAttr.pw, "");

  // Another user reads the note as it is now, in the form the client stores it.
  const ResPubReq seen = t.b.send(reqOf(key));
  EXPECT_EQ(seen.attr["name"], "Plan");
  EXPECT_EQ(seen.content, rootOf("Plan"));
  EXPECT_TRUE(PubAttr::fromJson(seen.serAttr).isWebPage);
  EXPECT_EQ(seen.toJsonLocal()["type"], "kn");

  // Withdrawn: no key for the owner, nothing for the others; published again, the same address.
  on.enable = false;
  EXPECT_EQ(t.a.send(on).pubKey, "");
  EXPECT_EQ(statusOf(t.a, ref(id)).pubKey, "");
  EXPECT_EQ(t.b.errorOf(reqOf(key)), "noPublication");
  on.enable = true;
  EXPECT_EQ(t.a.send(on).pubKey, key);
  EXPECT_EQ(t.b.send(reqOf(key)).attr["name"], "Plan");

  // The seeded publications are still there.
  EXPECT_EQ(t.b.send(reqOf("app.welcome.en")).attr["type"], "kn");
  EXPECT_EQ(t.b.errorOf(reqOf("nothing-here")), "noPublication");
}

TEST_F(Publish, OptionsOfAnUnpublishedNoteAreKeptWithoutAKey) {
  Two t(base);
  const qint64 id = addNote(t.a, "Draft");
  CmdPubSet set = setOf(ref(id), false);
  set.isDemo = true;
  EXPECT_EQ(t.a.send(set).pubKey, "");
  const ResPubStatus s = statusOf(t.a, ref(id));
  EXPECT_EQ(s.pubKey, "");
  EXPECT_TRUE(s.serAttr.isDemo);
  EXPECT_FALSE(s.serAttr.isEdit);
}

// Only the note's owner reads or changes its publication.
TEST_F(Publish, OnlyTheOwnerReadsAndSetsThePublication) {
  Two t(base);
  const qint64 mine = addNote(t.a, "Mine");
  CmdChatMake make;
  make.name = "room";
  const qint64 room = t.a.send(make).groupUid;
  CmdChatInvite invite;
  invite.groupUid = room;
  invite.userEmail = "b@example.org";
  t.a.send(invite);
  const qint64 inRoom = addNote(t.a, "Room note", Json(), room);
  const int64_t uidA = server->store().userByEmail("a@example.org")->uid;
  const int64_t personalA = *server->store().personalGroup(uidA);
  // A copy in B's own group of a note that A shared with B.
  const qint64 copy =
      addNote(t.b, "Shared", Json(), 0, Json{{"shareGsId", "u." + std::to_string(uidA) + ".10000"}});
  const qint64 global = *server->store().globalGroup();

  struct Case {
    QString strId;
    const char *key;
  } cases[] = {
      {ref(inRoom, room), "noRight"},     // a room note that A wrote
      {ref(mine, personalA), "noRight"},  // A's personal group by its number
      {ref(copy), "noRight"},             // shared by someone else
      {ref(10000, global), "noRight"},    // the global group's items
      {ref(99999), "noItem"},
      {"10000", "badCmd"},
      {"0.1x", "badCmd"},
  };
  for (const Case &c : cases) {
    CmdPubStatus status;
    status.strId = c.strId;
    EXPECT_EQ(t.b.errorOf(status), c.key) << c.strId.toStdString();
    EXPECT_EQ(t.b.errorOf(setOf(c.strId, true)), c.key) << c.strId.toStdString();
  }
  // The room's owner publishes its note; the other member still cannot change it.
  const QString key = t.a.send(setOf(ref(inRoom, room), true)).pubKey;
  EXPECT_FALSE(key.isEmpty());
  EXPECT_EQ(t.b.errorOf(setOf(ref(inRoom, room), false)), "noRight");
  EXPECT_EQ(t.b.send(reqOf(key)).attr["name"], "Room note");
}

TEST_F(Publish, APasswordIsAskedForAndComesBackOnlyAsThePlaceholder) {
  Two t(base);
  const qint64 id = addNote(t.a, "Locked");
  const QString key = t.a.send(setOf(ref(id), true, "open-sesame")).pubKey;

  EXPECT_EQ(t.b.errorOf(reqOf(key)), "inputPw");
  EXPECT_EQ(t.b.errorOf(reqOf(key, "wrong")), "invalidPw");
  EXPECT_EQ(t.b.send(reqOf(key, "open-sesame")).attr["name"], "Locked");
  EXPECT_EQ(t.b.send(reqOf(key, "open-sesame")).serAttr.value("pw", ""), "");

  // The owner sees a placeholder; sending it back with another option keeps the password.
  const ResPubStatus s = statusOf(t.a, ref(id));
  const QString placeholder = s.serAttr.pw;
  EXPECT_FALSE(placeholder.isEmpty());
  EXPECT_NE(placeholder, "open-sesame");
  EXPECT_FALSE(placeholder.contains("argon"));
  CmdPubSet again = setOf(ref(id), true, placeholder);
  again.isEdit = true;
  EXPECT_EQ(t.a.send(again).pubKey, key);
  EXPECT_EQ(t.b.errorOf(reqOf(key, "")), "inputPw");
  EXPECT_TRUE(PubAttr::fromJson(t.b.send(reqOf(key, "open-sesame")).serAttr).isEdit);

  // Neither the database nor the log holds the password itself.
  for (const char *file : {"server.db", "server.db-wal"}) {
    QFile f(tmp.filePath(file));
    if (f.open(QIODevice::ReadOnly)) {
      EXPECT_FALSE(f.readAll().contains("open-sesame")) << file;
    }
  }
  EXPECT_EQ(allLog().find("open-sesame"), std::string::npos);

  // An empty password removes it.
  EXPECT_EQ(t.a.send(setOf(ref(id), true, "")).pubKey, key);
  EXPECT_EQ(t.b.send(reqOf(key)).attr["name"], "Locked");
  EXPECT_EQ(statusOf(t.a, ref(id)).serAttr.pw, "");
}

// A visitor's request whose password check waits for its turn while the owner changes the
// password is judged by the password as it is when the request ends.
TEST_F(Publish, ARequestEndsUnderThePasswordSetWhileItsCheckWaited) {
  Two t(base);
  const qint64 id = addNote(t.a, "Plan");
  CmdPubSet set = setOf(ref(id), true);
  set.isEdit = true;
  const QString key = t.a.send(set).pubKey;
  CmdPubPut put;
  put.key = key;
  put.cts = put.mts = QDateTime::fromSecsSinceEpoch(1'700'000'100);
  put.attr = Json{{"type", "kn"}, {"name", "Vandal"}};
  put.content = rootOf("Vandal");
  struct Case {
    Json cmd;
    const char *before, *after, *key;
  };
  const Case cases[] = {
      {reqOf(key).toJson(), "", "open-sesame", "inputPw"},
      {reqOf(key, "old-secret").toJson(), "old-secret", "new-secret", "invalidPw"},
      {put.toJson(), "", "open-sesame", "inputPw"},
  };
  for (const Case &c : cases) {
    set.pw = c.before;
    t.a.send(set);
    Json cmd = c.cmd;
    cmd["session"] = t.b.session->toStdString();
    auto begun = server->router().begin(cmd.dump(), "127.0.0.1");
    auto *pending = std::get_if<std::shared_ptr<Router::Pending>>(&begun);
    ASSERT_TRUE(pending) << cmd.dump();
    set.pw = c.after;
    t.a.send(set);
    (*pending)->runWork();
    const Json reply = Json::parse(server->router().complete(**pending).body);
    EXPECT_EQ(reply.value("key", ""), c.key) << cmd.dump();
  }
  set.pw = "";
  t.a.send(set);
  EXPECT_EQ(t.b.send(reqOf(key)).attr["name"], "Plan");
}

TEST_F(Publish, WrongPasswordsAreLimitedPerKey) {
  Two t(base);
  const qint64 id = addNote(t.a, "Locked");
  const QString key = t.a.send(setOf(ref(id), true, "open-sesame")).pubKey;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.b.errorOf(reqOf(key, "guess")), "invalidPw");
  EXPECT_EQ(t.b.errorOf(reqOf(key, "open-sesame")), "tooManyAttempts");
}

// A visitor may queue a dozen password checks here (two by default), so that all of them meet
// the limit of guesses.
class PublishGuesses : public ServerFixture {
 protected:
  PublishGuesses() : ServerFixture(Limits{.maxHashJobsPerUser = 16}) {}
};

// Guesses sent at once are checked side by side on the workers: each counts from its start, and
// only the ones that pass are taken back.
TEST_F(PublishGuesses, GuessesStartedAtOnceCountAgainstTheLimitTogether) {
  Two t(base);
  const qint64 id = addNote(t.a, "Locked");
  const QString key = t.a.send(setOf(ref(id), true, "open-sesame")).pubKey;
  for (int i = 0; i < 12; ++i) ASSERT_EQ(t.b.send(reqOf(key, "open-sesame")).attr["name"], "Locked") << i;
  Json cmd = reqOf(key, "guess").toJson();
  cmd["session"] = t.b.session->toStdString();
  std::vector<std::shared_ptr<Router::Pending>> running;
  int refused = 0;
  for (int i = 0; i < 12; ++i) {
    auto begun = server->router().begin(cmd.dump(), "127.0.0.1");
    if (auto *p = std::get_if<std::shared_ptr<Router::Pending>>(&begun))
      running.push_back(*p);
    else
      refused += Json::parse(std::get<Router::Outcome>(begun).body).value("key", "") == "tooManyAttempts";
  }
  EXPECT_EQ(running.size(), 10u);
  EXPECT_EQ(refused, 2);
  for (const auto &p : running) {
    p->runWork();
    EXPECT_EQ(Json::parse(server->router().complete(*p).body).value("key", ""), "invalidPw");
  }
  EXPECT_EQ(t.b.errorOf(reqOf(key, "open-sesame")), "tooManyAttempts");
}

CmdPubPut putOf(const QString &key, const std::string &name, const Json &content) {
  CmdPubPut put;
  put.key = key;
  put.pw = "";
  put.cts = put.mts = QDateTime::fromSecsSinceEpoch(1'700'000'100);
  put.attr = Json{{"type", "kn"}, {"name", name}, {"enc", true}, {"pub", "elsewhere"}};
  put.content = content;
  return put;
}

TEST_F(Publish, VisitorsSaveOnlyWhereEditingIsAllowedAndDemoChangesAreDropped) {
  Two t(base);
  const qint64 id = addNote(t.a, "Board", Json(), 0, Json{{"pub", "the owner's"}});
  CmdPubSet set = setOf(ref(id), true);
  const QString key = t.a.send(set).pubKey;

  EXPECT_EQ(t.b.errorOf(putOf(key, "Vandal", rootOf("Vandal"))), "noRight");
  set.isDemo = true;
  set.isEdit = true;
  t.a.send(set);
  t.b.send(putOf(key, "Demo", rootOf("Demo")));
  EXPECT_EQ(t.b.send(reqOf(key)).attr["name"], "Board");

  set.isDemo = false;
  t.a.send(set);
  t.b.send(putOf(key, "Edited", rootOf("Edited")));
  const ResPubReq seen = t.b.send(reqOf(key));
  EXPECT_EQ(seen.content, rootOf("Edited"));
  EXPECT_EQ(seen.attr["name"], "Edited");
  EXPECT_FALSE(seen.attr.contains("enc"));

  // The owner pulls the visitor's change; the visitor's other attributes did not reach the note.
  CmdDataSync sync;
  sync.groupUid = 0;
  const Json pulled = t.a.postMap(sync.toJson());
  ASSERT_TRUE(pulled.contains("lstData")) << pulled.dump();
  const Json &change = pulled["lstData"][pulled["lstData"].size() - 2];
  EXPECT_EQ(change["h_act"], "md");
  const Json stored = Json::parse(change["d_attr"].get<std::string>());
  EXPECT_EQ(stored["pub"], "the owner's");
  EXPECT_FALSE(stored.contains("enc"));

  // Locked with a password, which the saving client does not send: refused, not stored.
  t.a.send(setOf(ref(id), true, "open-sesame"));
  EXPECT_EQ(t.b.errorOf(putOf(key, "Again", rootOf("Again"))), "inputPw");
  EXPECT_EQ(t.b.errorOf(putOf(QStringLiteral("nothing-here"), "x", rootOf("x"))), "noPublication");
  // The seeded editor demo drops visitors' saves; the welcome note takes none.
  t.b.send(putOf(QStringLiteral("app.demo.editor"), "Demo", rootOf("Demo")));
  EXPECT_EQ(t.b.send(reqOf("app.demo.editor")).attr["name"], "Editor demo");
  EXPECT_EQ(t.b.errorOf(putOf(QStringLiteral("app.welcome.en"), "x", rootOf("x"))), "noRight");
  // A visitor who never signed in (the sign-in page's demo): the save is dropped as well, and
  // every other publication still wants an account.
  ProtoClient visitor(base);
  visitor.session = visitor.send(CmdHttpInit{}).session;
  visitor.send(putOf(QStringLiteral("app.demo.editor"), "Visitor", rootOf("Visitor")));
  EXPECT_EQ(visitor.send(reqOf("app.demo.editor")).attr["name"], "Editor demo");
  EXPECT_EQ(visitor.errorOf(putOf(key, "Anonymous", rootOf("Anonymous"))), "invalidSession");
}

TEST_F(Publish, NamesAndFilesAnswerOnlyForWhatThePublishedNoteLinks) {
  Two t(base);
  const qint64 linked = addNote(t.a, "Linked note");
  const qint64 secret = addNote(t.a, "Secret plans");

  const QByteArray bytes("\x89PNG-not-really", 15);
  CmdFileUpload up;
  up.name = "photo.png";
  up.size = bytes.size();
  up.attr = "{}";
  const ResFileUpload u = t.a.send(up);
  ASSERT_EQ(t.a.upload(u.url, up.name, bytes).status, 200);
  const qint64 fileItem = addNote(t.a, "photo.png", Json::object(), 0, Json{{"fkey", u.key.toStdString()}});
  const qint64 otherFile = addNote(t.a, "other.png", Json::object(), 0, Json{{"fkey", u.key.toStdString()}});

  const std::string linkText = "u." + ref(linked).toStdString();
  const Json doc = rootOf("Links", Json::array({Json{{"t", "doc"}, {"gsId", linkText}},
                                                Json{{"t", "attach"}, {"id", ref(fileItem).toStdString()}}}));
  const qint64 id = addNote(t.a, "Links", doc);
  const QString key = t.a.send(setOf(ref(id), true)).pubKey;

  CmdPubDocName name;
  name.pubKey = key;
  name.gsId = QString::fromStdString(linkText);
  EXPECT_EQ(t.b.send(name).name, "Linked note");
  for (const QString &gsId : {"u." + ref(secret), QStringLiteral("u.x"), "u." + ref(linked, 4242)}) {
    name.gsId = gsId;
    EXPECT_NE(t.b.errorOf(name), "") << gsId.toStdString();
  }
  name.gsId = "u." + ref(secret);
  EXPECT_EQ(t.b.errorOf(name), "noRight");

  CmdPubImg img;
  img.pubKey = key;
  img.strId = ref(fileItem);
  const ResPubImg file = t.b.send(img);
  EXPECT_EQ(file.name, "photo.png");
  EXPECT_EQ(t.b.get(file.url).body, bytes);
  img.strId = ref(otherFile);
  EXPECT_EQ(t.b.errorOf(img), "noRight");

  CmdPubRegNoti reg;
  reg.pubKey = key;
  EXPECT_FALSE(t.b.postMap(reg.toJson()).contains("err"));
  reg.pubKey = "nothing-here";
  EXPECT_EQ(t.b.errorOf(reg), "noPublication");

  // Withdrawn, the publication answers nothing more.
  t.a.send(setOf(ref(id), false));
  img.strId = ref(fileItem);
  EXPECT_EQ(t.b.errorOf(img), "noPublication");
  name.gsId = QString::fromStdString(linkText);
  EXPECT_EQ(t.b.errorOf(name), "noPublication");
}

// An editable page's visitors may write any id into the note; the page still answers only for
// what the note named when its owner last saved it, or the names of all the owner's notes and
// the addresses of all their files would be one pubPut away.
TEST_F(Publish, IdsAVisitorWritesIntoAnEditablePageAnswerNothing) {
  Two t(base);
  const qint64 linked = addNote(t.a, "Linked note");
  const qint64 secret = addNote(t.a, "Secret plans");
  const QByteArray bytes("secret bytes");
  CmdFileUpload up;
  up.name = "secret.pdf";
  up.size = bytes.size();
  up.attr = "{}";
  const ResFileUpload u = t.a.send(up);
  ASSERT_EQ(t.a.upload(u.url, up.name, bytes).status, 200);
  const qint64 secretFile =
      addNote(t.a, "secret.pdf", Json::object(), 0, Json{{"fkey", u.key.toStdString()}});

  const std::string linkText = "u." + ref(linked).toStdString();
  const qint64 id = addNote(t.a, "Links", rootOf("Links", Json::array({Json{{"gsId", linkText}}})));
  CmdPubSet set = setOf(ref(id), true);
  set.isEdit = true;
  const QString key = t.a.send(set).pubKey;

  // The visitor names the secret note and file in the page.
  const std::string secretText = "u." + ref(secret).toStdString();
  t.b.send(putOf(key, "Links",
                 rootOf("Links", Json::array({Json{{"gsId", linkText}}, Json{{"gsId", secretText}},
                                              Json{{"id", ref(secretFile).toStdString()}}}))));
  ASSERT_NE(t.b.send(reqOf(key)).content.dump().find(secretText), std::string::npos);
  CmdPubDocName name;
  name.pubKey = key;
  name.gsId = QString::fromStdString(secretText);
  EXPECT_EQ(t.b.errorOf(name), "noRight");
  CmdPubImg img;
  img.pubKey = key;
  img.strId = ref(secretFile);
  EXPECT_EQ(t.b.errorOf(img), "noRight");
  name.gsId = QString::fromStdString(linkText);
  EXPECT_EQ(t.b.send(name).name, "Linked note");

  // The owner saves the note with the secret note named: now it is the note's own link.
  CmdModify md;
  md.d_type = DataType::ki;
  md.d_dataId = id;
  md.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'300);
  md.d_attr = Json{{"type", "kn"}, {"name", "Links"}};
  md.d_data = rootOf("Links", Json::array({Json{{"gsId", secretText}}}));
  CmdDataSync sync;
  const std::vector<ResDataSyncItem> pulled = t.a.send(sync).lstData;
  ASSERT_GE(pulled.size(), 2u);
  md.lastSyncId = pulled[pulled.size() - 2].h_syncId;
  EXPECT_GT(t.a.send(md).syncId, 0);
  name.gsId = QString::fromStdString(secretText);
  EXPECT_EQ(t.b.send(name).name, "Secret plans");
  name.gsId = QString::fromStdString(linkText);
  EXPECT_EQ(t.b.errorOf(name), "noRight");
}

// A visitor sees what the page shows, not who wrote the note or whom it is shared with.
TEST_F(Publish, ThePageHandsVisitorsOnlyTheAttributesItShows) {
  Two t(base);
  const Json attr{{"ownerEmail", "a@example.org"},
                  {"updateEmail", "a@example.org"},
                  {"updateUid", 1000},
                  {"shareGsId", "u.1000.10000"},
                  {"fkey", "{}"},
                  {"ver", 3},
                  {"editMode", "read"}};
  const qint64 id = addNote(t.a, "Shown", Json(), 0, attr);
  const QString key = t.a.send(setOf(ref(id), true)).pubKey;
  const ResPubReq seen = t.b.send(reqOf(key));
  EXPECT_EQ(seen.attr["name"], "Shown");
  EXPECT_EQ(seen.attr["type"], "kn");
  EXPECT_EQ(seen.attr["ver"], 3);
  EXPECT_EQ(seen.attr["editMode"], "read");
  for (const char *hidden : {"ownerEmail", "updateEmail", "updateUid", "shareGsId", "fkey"})
    EXPECT_FALSE(seen.attr.contains(hidden)) << hidden;
  EXPECT_EQ(seen.toJsonLocal()["type"], "kn");
}

// In a room the note's creator owns its publication: a co-member who wrote it last neither
// publishes it nor keeps the author from withdrawing it.
TEST_F(Publish, InARoomTheNotesCreatorOwnsItsPublication) {
  Two t(base);
  CmdChatMake make;
  make.name = "room";
  const qint64 room = t.a.send(make).groupUid;
  CmdChatInvite invite;
  invite.groupUid = room;
  invite.userEmail = "b@example.org";
  t.a.send(invite);
  const qint64 byB = addNote(t.b, "B's note", Json(), room);
  // A writes B's note last.
  CmdDataSync sync;
  sync.groupUid = room;
  const std::vector<ResDataSyncItem> pulled = t.a.send(sync).lstData;
  ASSERT_GE(pulled.size(), 2u);
  CmdModify md;
  md.d_groupUid = room;
  md.d_type = DataType::ki;
  md.d_dataId = byB;
  md.lastSyncId = pulled[pulled.size() - 2].h_syncId;
  md.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'300);
  md.d_attr = Json{{"type", "kn"}, {"name", "B's note"}};
  md.d_data = rootOf("Edited by A");
  EXPECT_GT(t.a.send(md).syncId, 0);

  EXPECT_EQ(t.a.errorOf(setOf(ref(byB, room), true)), "noRight");
  CmdPubStatus status;
  status.strId = ref(byB, room);
  EXPECT_EQ(t.a.errorOf(status), "noRight");
  const QString key = t.b.send(setOf(ref(byB, room), true)).pubKey;
  EXPECT_FALSE(key.isEmpty());
  EXPECT_EQ(t.a.send(reqOf(key)).content, rootOf("Edited by A"));
  EXPECT_EQ(t.b.send(setOf(ref(byB, room), false)).pubKey, "");
  EXPECT_EQ(t.a.errorOf(reqOf(key)), "noPublication");
}

}  // namespace
}  // namespace vxserver
