// The typing primitive's cost over the records it applies.
//   DocReplaceTyping/N: in the generated note of N lines (1,000 and 100,000), 10,000 characters
//     typed one by one at random document positions through VxeDoc::doReplace, each its own
//     undo step (the path the editor takes); then the same edits on a second copy of the note
//     as bare records: the line found with lineByPos and one add record applied with its undo
//     entry. Per character for both, and their ratio. Aim: doReplace within 2x of the bare
//     records, and the 100,000-line note within 1.5x of the 1,000-line one per character.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"

namespace {

constexpr int kChars = 10'000;

// Random positions inside lines that take text, so that both paths make the same edits.
std::vector<int> positions(VxeDoc &doc) {
  std::mt19937 rng(23);
  std::vector<int> out;
  out.reserve(kChars);
  while (int(out.size()) < kChars) {
    int pos = std::uniform_int_distribution<int>(0, doc.totalLength() - 1)(rng);
    std::optional<LinePos> at = doc.lineByPos(pos);
    if (!at || at->line->attrGetBlock() || at->line->isEndLine()) continue;
    out.push_back(pos);
  }
  return out;
}

std::map<int, double> perChar, barePerChar;  // lines -> ns per character

void DocReplaceTyping(benchmark::State &state) {
  QuietCl cl;
  int lines = int(state.range(0));
  Json note = NoteGen{.target = lines}.root();
  double replaceNs = 0, bareNs = 0;
  for (auto _ : state) {
    VxeDoc doc, bare;
    doc.initRoot(note);
    bare.initRoot(note);
    // Both copies keep the end line from the start, so that typing never has to add one.
    doc.rootSubDoc()->endLineCorrect();
    bare.rootSubDoc()->endLineCorrect();
    // Positions drawn on the note as it grows are the same for both copies: each edit adds one
    // position before every later one in the same way.
    std::vector<int> at = positions(doc);
    const QString a = QStringLiteral("a");

    auto start = BenchClock::now();
    for (int pos : at) doc.doReplace(pos, 0, a, pos, doc.genUndoUid());
    replaceNs = nsSince(start);

    start = BenchClock::now();
    for (int pos : at) {
      std::optional<LinePos> p = bare.lineByPos(pos);
      VxeLine *line = p->line;
      CharOp op =
          CharOp::add(0, line->uid, line->charIdAt(int(p->offset)), Content{CNode(a)}, std::nullopt, true);
      bare.charOpDo(OpFrom::local(), op, pos, bare.genUndoUid());
    }
    bareNs = nsSince(start);
    if (doc.totalLength() != bare.totalLength() || doc.undoList.size() != bare.undoList.size())
      state.SkipWithError("the two paths made different edits");
  }
  perChar[lines] = replaceNs / kChars;
  barePerChar[lines] = bareNs / kChars;
  state.counters["lines"] = lines;
  state.counters["doReplace_ns_per_char"] = replaceNs / kChars;
  state.counters["bare_record_ns_per_char"] = bareNs / kChars;
  state.counters["ratio"] = replaceNs / bareNs;
  if (perChar.count(1'000) && perChar.count(100'000))
    std::printf("per character, 100,000 lines over 1,000 lines: doReplace %.2fx, bare records %.2fx\n",
                perChar[100'000] / perChar[1'000], barePerChar[100'000] / barePerChar[1'000]);
}
BENCHMARK(DocReplaceTyping)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
