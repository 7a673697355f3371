#pragma once
// The joint edits in progress, in memory: one per note uid ("nid"), with its document kept
// current by applying every operation the participants send, so that a late or returning
// participant gets the document as it stands. Each participant is one session of a user and
// gets a range of character ids of its own, so two editors typing at once never hand out the
// same id.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cobase/json.h"
#include "vxserver/services.h"

class VxeDoc;

namespace vxserver {

/// Character ids each participant may hand out, from its "charIdStart" on.
inline constexpr int64_t kJointCharIdRange = int64_t(1) << 24;

class JointSessions {
 public:
  JointSessions();
  ~JointSessions();

  struct Participant {
    std::string sessionHash;
    int64_t uid = 0;
    std::string email;
    int64_t lineId = -1;
    int64_t caretId = -1;
  };
  /// Where the note of a joint edit is stored, for writing the document back.
  struct Home {
    int64_t gid = 0;
    int64_t itemId = 0;
  };
  struct JoinResult {
    bool ok = false;
    Json note;  // the document root with character ids, when ok
    int64_t charIdStart = 0;
    int64_t opSeq = 0;  // the batches of operations `note` holds
  };

  /// Joins `who` to the edit of `nid`. Without `note` the edit must exist (ok false otherwise);
  /// with one it starts the edit from it unless one exists. Joining again replaces the earlier
  /// entry of the same session. A note that is not a document root answers "badCmd".
  JoinResult join(const std::string &nid, const Participant &who, const Home &home,
                  const std::optional<Json> &note);
  /// Removes the session from the edit of `nid`; true when it took part. The last one out
  /// ends the edit, and `ended` receives its home and final document root.
  bool leave(const std::string &nid, const std::string &sessionHash,
             std::optional<std::pair<Home, Json>> *ended);
  /// Removes the session from every edit (its socket closed): the notes it left, with the
  /// edits that ended so.
  std::vector<std::string> leaveAll(const std::string &sessionHash,
                                    std::vector<std::pair<Home, Json>> *ended);
  /// Applies the operations of `sessionHash` to the document of `nid` (a caret operation moves
  /// the participant's caret). Throws ApiError "noRight" when the session does not take part
  /// in it, "badCmd" when an operation cannot be read or applied, and "noteTooLarge" when the
  /// document could grow past `maxDocBytes` (its JSON text). Returns the batch's number in the
  /// edit (1 for the first batch applied): a copy of the document taken later holds it.
  int64_t apply(const std::string &nid, const std::string &sessionHash, const Json &ops, int64_t maxDocBytes);
  /// The home and document root of every edit that applied operations since the last call,
  /// for writing back while it goes on.
  std::vector<std::pair<Home, Json>> takeChanged();

  /// The edits the user takes part in, with any of its sessions.
  int editsOfUser(int64_t uid) const;
  /// The participants of `nid`, in joining order.
  std::vector<Participant> participants(const std::string &nid) const;
  /// "jointInfo" notices: one for each participant's user, listing the others.
  std::vector<Notice> infoNotices(const std::string &nid) const;
  /// Where the note of the edit of `nid` is stored; none without an edit.
  std::optional<Home> home(const std::string &nid) const;
  /// The document root of `nid` with character ids; null without an edit.
  Json document(const std::string &nid) const;

 private:
  struct Session {
    std::unique_ptr<VxeDoc> doc;
    std::vector<Participant> people;
    Home home;
    int64_t nextCharIdStart = 0;
    bool changed = false;  // operations applied since the last takeChanged
    int64_t opSeq = 0;     // batches applied so far
    // The document's size as last measured, and the operations' bytes applied since: what it
    // can have grown to at most. Measuring is a pass over the whole document, done again only
    // when the operations since would take it past the cap.
    int64_t measuredBytes = 0;
    int64_t opBytesSince = 0;
  };
  std::map<std::string, Session> sessions_;
};

}  // namespace vxserver
