// A joint edit's records as one line grows: what another participant's keystroke costs the
// server's copy of the edit and the open note of everyone else in it.
//   JointOp/L: a note of one paragraph of L characters (100, 10,000 and 1,000,000) in a joint
//     edit of two participants. One of them types 200 keystrokes at a spread of places (a
//     character and a Backspace in turn), each applied to its own note as typing is ("own"),
//     sent as its record's JSON, applied by the server's edit ("server":
//     `JointSessions::apply`, reading the record included) and by the other participant's
//     note as a peer record ("peer": read from its JSON, no undo entry). Per record, the median
//     of five rounds, and each one's growth from 100.
//     Aim: from 100 to 1,000,000 characters the server's and the peer's record grow at most
//     2x, and no more than one's own keystroke does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/records/char_op.h"
#include "vxserver/joint_sessions.h"
#include "vxserver/services.h"

namespace {

constexpr int kKeys = 200;
constexpr int kRounds = 5;

Json paragraph(int length) {
  return {{"u", 1},
          {"a", {{"p", 1}}},
          {"c", {""}},
          {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", {std::string(size_t(length), 'p')}}}}}};
}

std::vector<int> places(int length) {
  std::mt19937 rng(5);
  std::vector<int> out;
  for (int i = 0; i < kKeys; ++i) out.push_back(std::uniform_int_distribution<int>(0, length + i)(rng));
  return out;
}

// One keystroke at `pos`, addressed as its sender addresses it: by the id of the character
// after it (-1 at the end). A Backspace takes the character before `pos`.
CharOp keystroke(VxeLine *line, int pos, bool backspace) {
  const CharIds &ids = line->ids();
  pos = std::clamp(pos, backspace ? 1 : 0, int(ids.size()));
  const qint64 cid = pos < int(ids.size()) ? ids[pos] : -1;
  if (backspace) return CharOp::del(0, line->uid, cid, 1);
  return CharOp::add(0, line->uid, cid, Content{CNode(QStringLiteral("a"))}, std::nullopt, true);
}

struct Figures {
  double own = 0, server = 0, peer = 0;
};

// Nanoseconds per record of one round.
Figures round(const Json &note, const std::vector<int> &at, bool &ok) {
  vxserver::JointSessions server;
  const vxserver::JointSessions::Participant typist{"typist", 7, "t@x", -1, -1};
  const vxserver::JointSessions::Participant reader{"reader", 8, "r@x", -1, -1};
  const auto joined = server.join("nid", typist, {0, 10'000}, note);
  VxeDoc own, peer;
  own.initRoot(joined.note);
  own.charIdCnt = joined.charIdStart - 1;  // the ids it hands out come from its own range
  peer.initRoot(server.join("nid", reader, {0, 10'000}, std::nullopt).note);
  VxeLine *line = own.root()->first();
  const int length = line->length();
  Figures f;
  for (size_t i = 0; i < at.size(); ++i) {
    const int pos = at[i];
    CharOp op = keystroke(line, pos, i % 2 == 1);
    auto start = BenchClock::now();
    own.charOpDo(OpFrom::local(), op, pos, own.genUndoUid());
    f.own += nsSince(start);
    const Json sent = Json::array({op.toJson()});
    start = BenchClock::now();
    server.apply("nid", "typist", sent, vxserver::Limits{}.maxDataBytes);
    f.server += nsSince(start);
    start = BenchClock::now();
    CharOp arrived = CharOp::fromJson(sent[0]);
    peer.charOpDo(OpFrom::peer(typist.uid), arrived, 1, {});
    f.peer += nsSince(start);
  }
  ok = ok && line->length() == length && peer.root()->first()->text() == line->text() &&
       server.document("nid") == own.jsonGetRoot(true);
  return {f.own / kKeys, f.server / kKeys, f.peer / kKeys};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::map<int, Figures> results;

void JointOp(benchmark::State &state) {
  QuietCl cl;
  const int length = int(state.range(0));
  const Json note = paragraph(length);
  const std::vector<int> at = places(length);
  std::vector<double> own, server, peer;
  bool ok = true;
  for (auto _ : state)
    for (int r = 0; r < kRounds; ++r) {
      const Figures f = round(note, at, ok);
      own.push_back(f.own), server.push_back(f.server), peer.push_back(f.peer);
    }
  if (!ok) state.SkipWithError("the three copies of the note differ");
  const Figures m{median(own), median(server), median(peer)};
  results[length] = m;
  state.counters["chars"] = length;
  state.counters["own_ns"] = m.own;
  state.counters["server_ns"] = m.server;
  state.counters["peer_ns"] = m.peer;
  std::printf("%9d chars median of %d: own keystroke %.0f ns, server %.0f ns, peer %.0f ns\n", length,
              kRounds, m.own, m.server, m.peer);
  if (auto first = results.find(100); length > 100 && first != results.end()) {
    const Figures &s = first->second;
    state.counters["own_growth"] = m.own / s.own;
    state.counters["server_growth"] = m.server / s.server;
    state.counters["peer_growth"] = m.peer / s.peer;
    std::printf("%9d chars against 100: own keystroke %.2fx, server %.2fx, peer %.2fx\n", length,
                m.own / s.own, m.server / s.server, m.peer / s.peer);
  }
}
BENCHMARK(JointOp)->Arg(100)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
