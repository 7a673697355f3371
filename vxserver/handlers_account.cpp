// Accounts and sessions: anonymous sessions, sign-up, sign-in by password and by cookie,
// password and nickname changes, user look-up, problem reports.
#include <algorithm>
#include <cctype>
#include <memory>

#include "vxserver/handlers.h"
#include "vxserver/hidden_controls.h"

namespace vxserver {

namespace {

constexpr int64_t kMinuteMs = 60'000;
constexpr int64_t kLoginWindowMs = 15 * kMinuteMs;
constexpr int64_t kHourMs = 60 * kMinuteMs;
// A session's use is written down at most this often: every command would otherwise write.
constexpr int64_t kSessionTouchSec = 300;

void checkPassword(Env &env, const std::string &pw) {
  if (int64_t(pw.size()) < env.limits().minPasswordBytes)
    throw ApiError("weakPassword", "the password is too short");
  if (int64_t(pw.size()) > env.limits().maxPasswordBytes)
    throw ApiError("badCmd", "the password is too long");
}

// A sign-in attempt counts as failed from its start until its password or cookie is proven
// right: attempts sent at once, whose checks run side by side on the workers, all count
// against the limits, as they would one after the other.
struct LoginAttempt {
  std::string emailKey, ipKey;
  int64_t atMs = 0;
};

// Refuses a sign-in while the address or the caller's address has failed too often, and
// otherwise counts it.
LoginAttempt startLogin(Env &env, Ctx &ctx, const std::string &email) {
  const int64_t now = env.s.clock.nowMs();
  LoginAttempt a{"loginFail:" + email, "loginFailIp:" + ctx.ip, now};
  if (env.rates.count(a.emailKey, kLoginWindowMs, now) >= env.limits().failedLoginsPerEmail ||
      env.rates.count(a.ipKey, kLoginWindowMs, now) >= env.limits().failedLoginsPerIp)
    throw ApiError("tooManyAttempts", "too many failed sign-ins; try again later");
  env.rates.add(a.emailKey, now);
  env.rates.add(a.ipKey, now);
  return a;
}

void loginPassed(Env &env, const LoginAttempt &a) {
  env.rates.drop(a.emailKey, a.atMs);
  env.rates.drop(a.ipKey, a.atMs);
}

// The session now belongs to `uid`. When it belonged to another user, that user's notice
// sockets of it close, and it leaves that user's joint edits: both would go on carrying the
// other account's notes and messages.
void signedInAs(Env &env, Ctx &ctx, int64_t uid) {
  if (ctx.session->uid != 0 && ctx.session->uid != uid) {
    ctx.revokedUid = ctx.session->uid;
    jointSocketClosed(env, ctx);
  }
  ctx.session->uid = uid;
}

Json userJson(const UserRow &u) {
  return Json{{"uid", u.uid}, {"memo", u.memo}, {"email", u.email}, {"name", u.nick}, {"mts", u.mts}};
}

}  // namespace

std::string userRef(int64_t uid) {
  return "u." + std::to_string(uid);
}

std::string normalEmail(const std::string &email) {
  auto b = std::find_if_not(email.begin(), email.end(), [](unsigned char c) { return std::isspace(c); });
  auto e =
      std::find_if_not(email.rbegin(), email.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  std::string out = b < e ? std::string(b, e) : std::string();
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const size_t at = out.find('@');
  if (at == std::string::npos || at == 0 || at + 1 == out.size() || out.size() > 320)
    throw ApiError("badCmd", "not an e-mail address");
  return out;
}

std::optional<SessionRow> liveSession(Env &env, const std::string &hash) {
  std::optional<SessionRow> s = env.s.store.session(hash);
  const int64_t now = env.s.clock.nowSec();
  if (!s || s->used < now - env.limits().sessionIdleSec) return std::nullopt;
  if (s->used <= now - kSessionTouchSec) {
    env.s.store.transaction([&] { env.s.store.touchSession(hash, now); });
    s->used = now;
  }
  return s;
}

HashQueue::Place hashPlace(Env &env, const Ctx &ctx) {
  if (ctx.uid()) return env.hashes.admit(userRef(ctx.uid()), env.limits().maxHashJobsPerUser);
  return env.hashes.admit("ip:" + ctx.ip, env.limits().maxHashJobsPerAddress);
}

std::string nameArg(Env &env, const CmdArgs &a, const char *key) {
  std::string name = a.text(key);
  if (int64_t(name.size()) > env.limits().maxNameBytes)
    throw ApiError("badCmd", std::string("\"") + key + "\" is too long");
  return name;
}

Json cmdHttpInit(Env &env, const CmdArgs &a, Ctx &ctx) {
  if (!env.rates.take("httpInit:" + ctx.ip, env.limits().httpInitPerMinute, kMinuteMs, env.s.clock.nowMs()))
    throw ApiError("tooManyRequests", "too many sessions; try again later");
  std::string device = a.optText("devType").value_or("");
  if (device.size() > 32) device.resize(32);
  const std::string token = newToken();
  const int64_t now = env.s.clock.nowSec();
  env.s.store.transaction([&] {
    // Every start of the client opens a session and leaves the one before: unused ones go here.
    env.s.store.dropIdleSessions(now - env.limits().sessionIdleSec);
    env.s.store.insertSession({sha256Hex(token), 0, "", device}, now);
  });
  return Json{{"session", token}};
}

Deferred cmdReg(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string email = normalEmail(a.text("email"));
  // Checked at sign-up only: an address is shown to friends, room members and share
  // recipients, and one registered before this check still signs in.
  if (hasHiddenControls(email) || email.find(' ') != std::string::npos)
    throw ApiError("badCmd", "not an e-mail address");
  const std::string password = a.text("authen");
  a.optText("phone");
  std::string nick = a.optText("name").value_or("");
  checkPassword(env, password);
  if (int64_t(nick.size()) > env.limits().maxNickBytes) throw ApiError("badCmd", "the name is too long");
  if (nick.empty()) nick = email.substr(0, email.find('@'));
  if (env.s.store.userByEmail(email)) throw ApiError("alreadyUser", "the address is already registered");
  // Admitted before the sign-up is counted: one refused as busy does not use up the address's.
  HashQueue::Place place = hashPlace(env, ctx);
  // Each sign-up is a password hash on one of two workers, which every sign-in waits for too;
  // and accounts are what the other limits are counted by.
  if (!env.rates.take("reg:" + ctx.ip, env.limits().signUpsPerMinute, kMinuteMs, env.s.clock.nowMs()))
    throw ApiError("tooManyRequests", "too many sign-ups; try again later");
  auto hash = std::make_shared<std::string>();
  return {
      [hash, password, place, cost = env.s.config.pwCost] { *hash = pwHash(password, cost); },
      [&env, hash, email, nick](Ctx &) {
        const int64_t now = env.s.clock.nowSec();
        env.s.store.transaction([&] {
          if (env.s.store.userByEmail(email))
            throw ApiError("alreadyUser", "the address is already registered");
          UserRow u{0, email, *hash, nick, "", std::to_string(now) + "." + randomAlnum(8), false, now};
          u.uid = env.s.store.insertUser(u);
          const int64_t gid = env.s.store.insertGroup({0, GroupKind::personal, u.uid, "personal", now, now});
          env.s.store.addMember(gid, u.uid, "owner");
        });
        return Json::object();
      }};
}

Deferred cmdLogin(Env &env, const CmdArgs &a, Ctx &ctx) {
  if (ctx.sessionHash.empty() || !ctx.session) throw ApiError("invalidSession", "no session");
  const std::string email = normalEmail(a.text("email"));
  const std::string password = a.text("authen");
  // Before the attempt is counted: a sign-in refused as busy is no failed one.
  HashQueue::Place place = hashPlace(env, ctx);
  const LoginAttempt attempt = startLogin(env, ctx, email);
  const std::optional<UserRow> found = env.s.store.userByEmail(email);
  if (!found) throw ApiError("noUser", "no such user");
  struct Check {
    bool ok = false;
    std::string rehash;  // a new hash when the limits changed
  };
  auto check = std::make_shared<Check>();
  const UserRow u = *found;
  const bool tooLong = int64_t(password.size()) > env.limits().maxPasswordBytes;
  return {[check, password, tooLong, place, stored = u.pwHash, cost = env.s.config.pwCost] {
            check->ok = !tooLong && pwVerify(stored, password);
            if (check->ok && pwNeedsRehash(stored, cost)) check->rehash = pwHash(password, cost);
          },
          [&env, check, u, attempt](Ctx &ctx) {
            if (!check->ok) throw ApiError("noPassword", "the password does not match");
            const std::string cookie = newToken();
            env.s.store.transaction([&] {
              if (!check->rehash.empty()) env.s.store.setPwHash(u.uid, check->rehash);
              const int64_t now = env.s.clock.nowSec();
              env.s.store.dropIdleCookies(now - env.limits().cookieIdleSec);
              env.s.store.insertCookie(sha256Hex(cookie), u.uid, now);
              env.s.store.bindSession(ctx.sessionHash, u.uid, sha256Hex(cookie));
            });
            loginPassed(env, attempt);
            signedInAs(env, ctx, u.uid);
            return Json{{"cookie", cookie}};
          }};
}

Json cmdLoginCookie(Env &env, const CmdArgs &a, Ctx &ctx) {
  if (ctx.sessionHash.empty() || !ctx.session) throw ApiError("invalidSession", "no session");
  const std::string email = normalEmail(a.text("email"));
  const std::string cookieHash = sha256Hex(a.text("cookie"));
  const LoginAttempt attempt = startLogin(env, ctx, email);
  const int64_t now = env.s.clock.nowSec();
  const std::optional<int64_t> uid = env.s.store.cookieUser(cookieHash, now - env.limits().cookieIdleSec);
  const std::optional<UserRow> u = uid ? env.s.store.user(*uid) : std::nullopt;
  if (!u || u->email != email) throw ApiError("invalidCookie", "the cookie is not valid");
  env.s.store.transaction([&] {
    env.s.store.bindSession(ctx.sessionHash, u->uid, cookieHash);
    env.s.store.touchSession(ctx.sessionHash, now);
  });
  loginPassed(env, attempt);
  signedInAs(env, ctx, u->uid);
  return Json{
      {"uid", u->uid}, {"nick", u->nick}, {"right", "{}"}, {"h_dbTs", u->dbTs}, {"testDev", u->testDev}};
}

Deferred cmdChangePw(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string email = normalEmail(a.text("email"));
  const std::string oldPw = a.text("oldPw");
  const std::string newPw = a.text("newPw");
  const std::optional<UserRow> u = env.s.store.user(ctx.uid());
  if (!u || u->email != email) throw ApiError("noRight", "the address is not the signed-in user's");
  checkPassword(env, newPw);
  HashQueue::Place place = hashPlace(env, ctx);
  const LoginAttempt attempt = startLogin(env, ctx, email);
  struct Change {
    bool ok = false;
    std::string hash;
  };
  auto change = std::make_shared<Change>();
  const bool tooLong = int64_t(oldPw.size()) > env.limits().maxPasswordBytes;
  return {[change, oldPw, newPw, tooLong, place, stored = u->pwHash, cost = env.s.config.pwCost] {
            change->ok = !tooLong && pwVerify(stored, oldPw);
            if (change->ok) change->hash = pwHash(newPw, cost);
          },
          [&env, change, uid = u->uid, attempt](Ctx &ctx) {
            if (!change->ok) throw ApiError("changePwNotMatchPw", "the password does not match");
            env.s.store.transaction([&] {
              env.s.store.setPwHash(uid, change->hash);
              // Every other device signs in again with the new password.
              env.s.store.revokeCookies(uid, ctx.session->cookieHash);
              env.s.store.unbindSessions(uid, ctx.session->cookieHash);
            });
            loginPassed(env, attempt);
            ctx.revokedUid = uid;
            return Json::object();
          }};
}

Json cmdUserModify(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string nick = a.text("nick");
  if (nick.empty() || int64_t(nick.size()) > env.limits().maxNickBytes)
    throw ApiError("badCmd", "\"nick\" is not a name");
  env.s.store.transaction([&] { env.s.store.setNick(ctx.uid(), nick, env.s.clock.nowSec()); });
  return Json::object();
}

Json cmdOauth(Env &, const CmdArgs &, Ctx &) {
  throw ApiError("oauthUnsupported", "Google sign-in is not available on this server");
}

Json cmdFriendQuery(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t uid = a.integer("uid");
  const int64_t roomUid = a.integer("roomUid");
  const bool allowed = uid == ctx.uid() || env.s.store.areFriends(ctx.uid(), uid) ||
                       (roomUid != 0 && env.s.store.shareRoom(roomUid, ctx.uid(), uid));
  const std::optional<UserRow> u = allowed ? env.s.store.user(uid) : std::nullopt;
  if (!u) throw ApiError("noRight", "the user is not known to you");
  return userJson(*u);
}

Json cmdReport(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string who = ctx.uid() ? userRef(ctx.uid()) : "ip:" + ctx.ip;
  if (!env.rates.take("report:" + who, env.limits().reportsPerHour, kHourMs, env.s.clock.nowMs()))
    throw ApiError("tooManyRequests", "too many reports; try again later");
  Json report = Json::object();
  for (const char *key : {"email", "ver", "platform", "buildAt", "env", "msg", "log"})
    report[key] = a.optText(key).value_or("");
  report["uid"] = ctx.uid();
  report["cts"] = env.s.clock.nowSec();
  int64_t rid = 0;
  env.s.store.transaction([&] { rid = env.s.store.insertReport(ctx.uid(), env.s.clock.nowSec()); });
  env.s.blobs.putReport(rid, report.dump());
  return Json::object();
}

Json cmdFriendReq(Env &env, const CmdArgs &, Ctx &ctx) {
  Json lst = Json::array();
  for (const UserRow &u : env.s.store.friends(ctx.uid())) lst.push_back(userJson(u));
  return Json{{"d_lst", lst}};
}

}  // namespace vxserver
