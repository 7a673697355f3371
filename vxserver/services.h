#pragma once
// The interfaces the command handlers work over besides the Store, and the configuration and
// context they share. Nothing here holds a Qt type, so handlers run (and are tested) without
// sockets or an event loop.
#include "cobase/json.h"
#include "vxserver/secrets.h"
#include "vxserver/store.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vxserver {

/// One WebSocket notice: the JSON text goes to every signed-in socket of `uids` except the
/// session that caused it.
struct Notice {
  std::vector<int64_t> uids;
  std::string exceptSessionHash;
  std::string text;
};

/// Delivers notices. Handlers never publish: the router hands a command's notices over only
/// after its transaction committed.
class NoticeBus {
 public:
  virtual ~NoticeBus() = default;
  virtual void publish(const Notice &n) = 0;
  /// The sessions of `uid` changed (signed out elsewhere): sockets whose session no longer
  /// belongs to the user are told "noSession" and closed.
  virtual void sessionsChanged(int64_t uid) = 0;
};

/// The bytes of uploaded files and problem reports. Paths are made from integer ids only.
class BlobStore {
 public:
  virtual ~BlobStore() = default;
  virtual void putFile(int64_t fid, std::string_view bytes) = 0;
  virtual std::optional<std::string> getFile(int64_t fid) = 0;
  virtual void putReport(int64_t rid, const std::string &text) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t nowMs() = 0;
  int64_t nowSec() { return nowMs() / 1000; }
};

/// The size, rate and time limits. Tests shorten the time-outs.
struct Limits {
  int64_t maxHeaderBytes = 16 * 1024;
  int64_t maxCmdBytes = 32 * 1024 * 1024;
  int maxJsonDepth = 64;
  int64_t maxAttrBytes = 1024 * 1024;
  int64_t maxDataBytes = 16 * 1024 * 1024;
  int64_t minPasswordBytes = 8;
  int64_t maxPasswordBytes = 1024;
  int64_t maxNickBytes = 200;
  int64_t maxNameBytes = 1024;          // of a room, a club, a board or a post
  int64_t maxCommentBytes = 64 * 1024;  // a comment's attributes and its data, each
  int64_t maxCommentsPerPost = 500;
  int64_t maxRoomsPerUser = 500;  // rooms a user is a member of
  int64_t maxClubsPerUser = 500;  // clubs a user is a member of
  int64_t maxBoardsPerClub = 100;
  int64_t maxSharesPerNote = 100;  // users a note is shared with
  int64_t maxFriendsPerUser = 1000;
  int64_t maxUploadBytes = 10'485'760;
  int64_t maxBodyBytesInFlight = 256 * 1024 * 1024;  // request bodies and downloads held at once
  int64_t quotaBytes = int64_t(1) << 30;
  int64_t pullRows = 200;
  int64_t pullBytes = 4 * 1024 * 1024;
  int64_t gapRows = 1000;
  int64_t gapBytes = 8 * 1024 * 1024;
  int64_t historyRows = 200;  // the newest versions an item's history answers with
  int64_t historyBytes = 8 * 1024 * 1024;
  int httpInitPerMinute = 30;
  int signUpsPerMinute = 30;     // per address
  int failedLoginsPerEmail = 5;  // per 15 minutes
  int failedLoginsPerIp = 20;    // per 15 minutes
  int reportsPerHour = 3;
  int maxHashJobs = 16;  // password hashes queued or running, everyone's
  int maxHashJobsPerUser = 2;
  int maxHashJobsPerAddress = 8;  // before a sign-in; every local client shares the loopback's
  int64_t transferTokenSec = 600;
  int64_t sessionIdleSec = 7 * 86'400;  // a session unused this long is gone
  int64_t cookieIdleSec = 90 * 86'400;  // a cookie unused this long signs in no more
  int headerTimeoutMs = 10'000;
  int keepAliveIdleMs = 120'000;
  int bodyIdleMs = 30'000;
  int bodyDeadlineMs = 120'000;  // for the whole body, however it trickles in
  int maxConnections = 512;      // open at once, notice sockets among them
  int maxConnectionsPerAddress = 128;
  int wsPingMs = 30'000;
  int wsPongTimeoutMs = 90'000;
  int64_t wsMaxFrameBytes = 1024;
  int wsMaxSocketsPerUser = 10;
  int64_t wsMaxQueueBytes = 8 * 1024 * 1024;
};

struct ServerConfig {
  std::string baseUrl;  // "http://127.0.0.1:29018": file addresses are built from it, never from Host
  std::string hmacKey;  // signs file keys
  PwHashCost pwCost = PwHashCost::interactive();
  Limits limits;
};

/// An error reply {"err": what(), "key": key}.
struct ApiError : std::runtime_error {
  ApiError(const std::string &key, const std::string &text) : std::runtime_error(text), key(key) {}
  std::string key;
};

struct Services {
  Store &store;
  NoticeBus &bus;
  BlobStore &blobs;
  Clock &clock;
  ServerConfig config;
};

/// What one command sees and leaves behind.
struct Ctx {
  std::string ip;
  std::string sessionHash;  // SHA-256 of the envelope's "session", empty without one
  std::optional<SessionRow> session;
  std::vector<Notice> notices;          // published by the router after the handler returned
  std::optional<int64_t> revokedUid;    // sessions of this user were signed out
  std::optional<std::string> rawReply;  // a reply the handler wrote as text itself (pull pages)
  std::string logCode;                  // the code of that reply for the log line
  int64_t gid = 0;                      // for the log line
  int64_t uid() const { return session ? session->uid : 0; }
};

}  // namespace vxserver
