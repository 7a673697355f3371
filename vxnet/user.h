#pragma once
// `User`: who is signed in ("me"), the other users this account knows (friends and contacts,
// table `friend`) and the signed-in user's rights.
#include "cobase/cl.h"
#include "cobase/json.h"
#include "cobase/update_notifier.h"
#include "codb/co_sqlite.h"

#include <QList>

#include <optional>

struct RecordUser {
  qint64 uid = 0;
  QString userT;  // "m" me, "f" friend, "c" contact
  QString memo;
  qint64 mts = 0;  // epoch seconds
  QString email;
  QString nick;          // key "name"
  bool isCheck = false;  // not stored: marks users seen by a friend synchronisation

  QString strUid() const { return QStringLiteral("u.%1").arg(uid); }
  /// {"uid", "userT", "memo", "mts", "email", "name"}.
  Json toJson() const;
  /// The same six keys, each required with its type.
  static RecordUser fromJson(const Json &map);
};

class User {
 public:
  /// Makes the user data and installs it in the slot.
  User();
  ~User();
  static User *g();

  /// Loads "me" and the rights from the local settings (a rights text that is not a map
  /// fails), then the known users.
  void initUser(Txn txn);
  void reloadFromDb(Txn txn);
  /// Each stores a changed value under "userUid", "userName" or "userEmail"; an equal value
  /// changes nothing.
  void meUpdateUid(Txn txn, qint64 uid);
  void meUpdateNick(Txn txn, const QString &nick);
  void meUpdateEmail(Txn txn, const QString &email);

  /// The number of "u.<number>"; -1 for any other kind of id.
  static qint64 parseUid(const QString &id);
  /// Me, or the first known user of that uid.
  std::optional<RecordUser> userGetSafe(qint64 uid) const;
  /// Fails with "Invalid user[<id>]" (for the user) when the id is not a user's.
  std::optional<RecordUser> userGet(const QString &id) const;
  /// The user's nick: known users without a command, others asked of the server (and kept as
  /// contacts); an id that is not a user's gives "Invalid user[<id>]" as the name.
  QCoro::Task<QString> userGetRemote(QString id, qint64 roomUid);
  /// Asks the server for a user of a shared room and keeps it as a contact.
  QCoro::Task<RecordUser> userQuery(qint64 roomUid, qint64 uid);
  /// Brings the friends in step with the server's list: new friends added and announced, gone
  /// friends removed and announced; contacts stay.
  QCoro::Task<> friendSyncTxn();

  RecordUser me;
  QString right = QStringLiteral("{}");
  QList<RecordUser> users;
  UpdateNotifier<RecordUser> notifier;
  const ClLogger logger{QStringLiteral("user")};
};

// The rows of table `friend`.
void userAdd(Txn txn, const RecordUser &user);
QList<RecordUser> userLoadAll(Txn txn);
int friendDelete(Txn txn, const RecordUser &user);
