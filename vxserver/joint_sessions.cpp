#include "vxserver/joint_sessions.h"

#include <algorithm>
#include <cassert>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"

namespace vxserver {

namespace {

// The first id of the range after every character id and line uid the document holds now: a
// participant hands out both kinds of ids from its range, so that two editors adding a line at
// the same moment never give both lines one uid.
int64_t rangeAfter(const VxeDoc &doc) {
  int64_t highest = doc.charIdCnt;
  for (const VxeSubDoc *sd : doc.allSubDocs()) highest = std::max<int64_t>(highest, sd->uidCnt);
  return (highest / kJointCharIdRange + 1) * kJointCharIdRange;
}

}  // namespace

JointSessions::JointSessions() = default;
JointSessions::~JointSessions() = default;

JointSessions::JoinResult JointSessions::join(const std::string &nid, const Participant &who,
                                              const Home &home, const std::optional<Json> &note) {
  auto it = sessions_.find(nid);
  if (it == sessions_.end()) {
    if (!note) return {};
    Session s;
    s.doc = std::make_unique<VxeDoc>();
    try {
      s.doc->initRoot(*note);
    } catch (const std::exception &) {
      throw ApiError("badCmd", "\"note\" is not a document");
    }
    s.home = home;
    s.nextCharIdStart = rangeAfter(*s.doc);
    s.measuredBytes = int64_t(s.doc->jsonGetRoot(true).dump().size());
    it = sessions_.emplace(nid, std::move(s)).first;
  }
  Session &s = it->second;
  std::erase_if(s.people, [&](const Participant &p) { return p.sessionHash == who.sessionHash; });
  s.people.push_back(who);
  const int64_t start = std::max(s.nextCharIdStart, rangeAfter(*s.doc));
  s.nextCharIdStart = start + kJointCharIdRange;
  return {true, s.doc->jsonGetRoot(true), start, s.opSeq};
}

bool JointSessions::leave(const std::string &nid, const std::string &sessionHash,
                          std::optional<std::pair<Home, Json>> *ended) {
  auto it = sessions_.find(nid);
  if (it == sessions_.end()) return false;
  Session &s = it->second;
  const size_t removed =
      std::erase_if(s.people, [&](const Participant &p) { return p.sessionHash == sessionHash; });
  if (removed == 0) return false;
  if (s.people.empty()) {
    if (ended) *ended = std::pair{s.home, s.doc->jsonGetRoot(true)};
    sessions_.erase(it);
  }
  return true;
}

std::vector<std::string> JointSessions::leaveAll(const std::string &sessionHash,
                                                 std::vector<std::pair<Home, Json>> *ended) {
  std::vector<std::string> nids;
  for (const auto &[nid, s] : sessions_)
    for (const Participant &p : s.people)
      if (p.sessionHash == sessionHash) nids.push_back(nid);
  for (const std::string &nid : nids) {
    std::optional<std::pair<Home, Json>> last;
    leave(nid, sessionHash, &last);
    if (last && ended) ended->push_back(std::move(*last));
  }
  return nids;
}

int64_t JointSessions::apply(const std::string &nid, const std::string &sessionHash, const Json &ops,
                             int64_t maxDocBytes) {
  auto it = sessions_.find(nid);
  Participant *who = nullptr;
  if (it != sessions_.end())
    for (Participant &p : it->second.people)
      if (p.sessionHash == sessionHash) who = &p;
  if (!who) throw ApiError("noRight", "not a participant of this joint edit");
  std::vector<CharOp> read;
  try {
    for (const Json &j : ops) read.push_back(CharOp::fromJson(j));
  } catch (const std::exception &) {
    throw ApiError("badCmd", "\"ops\" holds an operation that cannot be read");
  }
  Session &s = it->second;
  VxeDoc &doc = *s.doc;
  // An operation adds at most its own text to the document. The edit is written back as the
  // note, and held in memory meanwhile: it grows no larger than a note may be stored.
  const int64_t batchBytes = int64_t(ops.dump().size());
  if (s.measuredBytes + s.opBytesSince + batchBytes > maxDocBytes) {
    // Measured again only once enough was applied since to be worth a pass over the document.
    if (s.opBytesSince > maxDocBytes / 8) {
      s.measuredBytes = int64_t(doc.jsonGetRoot(true).dump().size());
      s.opBytesSince = 0;
    }
    if (s.measuredBytes + s.opBytesSince + batchBytes > maxDocBytes)
      throw ApiError("noteTooLarge", "the note would be larger than a note may be");
  }
  s.opBytesSince += batchBytes;
  for (CharOp &op : read) {
    if (op.type == CharOpType::caret) {
      who->lineId = op.lid.value_or(-1);
      who->caretId = op.cid.value_or(-1);
    }
    try {
      doc.charOpDo(OpFrom::peer(who->uid), op, 1, {});
    } catch (const std::exception &) {
      throw ApiError("badCmd", "an operation does not fit the document");
    }
    it->second.changed = true;
  }
  return ++it->second.opSeq;
}

std::vector<std::pair<JointSessions::Home, Json>> JointSessions::takeChanged() {
  std::vector<std::pair<Home, Json>> out;
  for (auto &[nid, s] : sessions_) {
    if (!s.changed) continue;
    s.changed = false;
    out.emplace_back(s.home, s.doc->jsonGetRoot(true));
  }
  return out;
}

int JointSessions::editsOfUser(int64_t uid) const {
  int n = 0;
  for (const auto &[nid, s] : sessions_)
    n += std::any_of(s.people.begin(), s.people.end(), [&](const Participant &p) { return p.uid == uid; });
  return n;
}

std::vector<JointSessions::Participant> JointSessions::participants(const std::string &nid) const {
  auto it = sessions_.find(nid);
  return it == sessions_.end() ? std::vector<Participant>{} : it->second.people;
}

std::vector<Notice> JointSessions::infoNotices(const std::string &nid) const {
  const std::vector<Participant> people = participants(nid);
  std::vector<int64_t> users;
  for (const Participant &p : people)
    if (std::find(users.begin(), users.end(), p.uid) == users.end()) users.push_back(p.uid);
  std::vector<Notice> out;
  for (int64_t uid : users) {
    Json lst = Json::array();
    for (const Participant &p : people)
      if (p.uid != uid)
        lst.push_back({{"email", p.email}, {"uid", p.uid}, {"lineId", p.lineId}, {"caretId", p.caretId}});
    const Json noti{{"nid", nid}, {"lst", lst}, {"type", "jointInfo"}};
    out.push_back({{uid}, std::string(), noti.dump()});
  }
  return out;
}

std::optional<JointSessions::Home> JointSessions::home(const std::string &nid) const {
  auto it = sessions_.find(nid);
  return it == sessions_.end() ? std::nullopt : std::optional<Home>(it->second.home);
}

Json JointSessions::document(const std::string &nid) const {
  auto it = sessions_.find(nid);
  return it == sessions_.end() ? Json(nullptr) : it->second.doc->jsonGetRoot(true);
}

}  // namespace vxserver
