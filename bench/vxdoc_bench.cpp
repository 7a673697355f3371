// Document load and save, against the parsers alone, and memory per loaded line, on a generated
// stored note of 11,000 lines (styled runs, inline items, nested groups, character ids).
//   ParseDump: parse and dump the bytes with nlohmann only.
//   LoadSave: through nlohmann's tree: parse, load into a VxeDoc, write the root map, dump it.
//   StoredLoad / StoredSave: the stored text read with simdjson straight into the lines, and
//     written straight into one buffer.
//   SimdjsonParse: simdjson's parse of the bytes alone, with one parser kept as the reader keeps
//     it. PlainCopy: one buffered write of them.
//   LoadSaveAims: all of the above in one run, the writes into mapped pages as when a note is
//     saved again, with the heap per loaded line and the ratios of the aims: StoredLoad +
//     StoredSave at least 5x faster than the tree load and save of before (120 ms load and
//     60 ms save of this note, measured on the tree path before the text reader), and within 3x
//     of SimdjsonParse + PlainCopy.
//   LoadSaveGrowth: load and save of generated notes of 1,000, 10,000 and 100,000 lines side by
//     side, with the growth from each size to the next (aim: 11x or less for 10x the lines) and
//     the page faults of a load per MB.
//   LoadParseFloor/N: the load of the generated note of N lines (10,000 and 100,000) beside
//     simdjson's parse of the same bytes with a parser kept from run to run (the floor of any
//     reader of the text), alternated in one run, each its fastest; aim: the load within 2x.
//   ReaderMemory: the heap the reader keeps once a load is over, against the note's size (aim:
//     about 1x or less), after the 11,000-line note and one of 100,000 lines.
//   OneLineNotePeak: a note of one 50 MB line reopening its own save, as the note layer saves it
//     and with character ids: the peak of resident memory against the note (aim: a small
//     multiple).
//   MemoryPerLine: heap and resident bytes per loaded line, for the generated note and for a
//     note of ordinary text lines (aim: under 300 bytes per ordinary line), and what the text
//     alone takes (an exact-size QString of each line's text).
//   UidLookup: a line found by its uid at random lines of notes of 10,000 and 100,000 lines, as
//     every keystroke and replayed record finds its line, and the uid table's heap per line.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <simdjson.h>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/uid_table.h"

namespace {

constexpr int kLines = 11'000;

const std::string &noteBytes(bool rich) {
  static std::string bytes[2];
  std::string &b = bytes[rich];
  if (b.empty()) b = NoteGen{.rich = rich, .target = kLines}.root().dump();
  return b;
}

void ParseDump(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  for (auto _ : state) {
    Json j = Json::parse(bytes);
    std::string out = j.dump();
    benchmark::DoNotOptimize(out);
  }
  state.counters["MB"] = bytes.size() / 1e6;
}

void LoadSave(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  for (auto _ : state) {
    VxeDoc doc;
    doc.initRoot(Json::parse(bytes));
    std::string out = doc.jsonGetRoot(true).dump();
    benchmark::DoNotOptimize(out);
  }
}

void StoredLoad(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  for (auto _ : state) {
    VxeDoc doc;
    doc.loadStored(bytes);
    benchmark::DoNotOptimize(doc.root());
  }
}

void StoredSave(benchmark::State &state) {
  VxeDoc doc;
  doc.loadStored(noteBytes(true));
  for (auto _ : state) {
    std::string out = doc.storedText(true);
    benchmark::DoNotOptimize(out);
  }
}

// As the reader parses: one parser kept from note to note, the bytes copied into its padded
// buffer. A parser made anew for each parse pays the page faults of its fresh buffers (about
// twice the parse itself), which the reader does not.
bool simdjsonParse(simdjson::dom::parser &parser, const std::string &bytes) {
  simdjson::dom::element root;
  bool ok = !parser.parse(bytes.data(), bytes.size()).get(root);
  benchmark::DoNotOptimize(root);
  return ok;
}

void SimdjsonParse(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  simdjson::dom::parser parser;
  for (auto _ : state)
    if (!simdjsonParse(parser, bytes)) state.SkipWithError("not parsed");
  state.counters["MB_per_s"] = benchmark::Counter(double(bytes.size()) * 1e-6 * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.SetLabel(simdjson::get_active_implementation()->name());
}

void PlainCopy(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  for (auto _ : state) {
    std::string out;
    out.reserve(bytes.size());
    out.append(bytes);
    benchmark::DoNotOptimize(out);
  }
}

size_t heapInUse() {
  return mallinfo2().uordblks;
}

// With the blocks malloc maps on their own (the large ones).
size_t heapAndMappedInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Minor page faults of this process so far: a write into pages not yet mapped pays one per page.
long pageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

size_t residentBytes() {
  long pages = 0, resident = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// The highest resident size of this process so far.
size_t peakResidentBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return size_t(u.ru_maxrss) * 1024;
}

// The same steps in one run, so the ratios compare figures measured side by side, with the
// heap the loaded note holds per line. Each step's figure is its fastest of the runs: on a
// machine busy with other work that is the steadiest one, and it is taken alike for all steps.
//
// Both writes (the save and the plain copy) are timed in the state a user meets when the app
// saves a note again and again: the output goes into a block the previous write of the same
// size freed, whose pages are mapped already. So each write is done once untimed and freed,
// then timed. Into fresh pages each side would pay a fault per 4 KB page, the same for both
// (about 4 ms for this note's 6.6 MB), which flatters the ratio; the faults of the timed writes
// of the runs kept are printed to show which state was measured (0 or nearly: mapped pages).
void LoadSaveAims(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  simdjson::dom::parser parser;
  constexpr double kNone = 1e300;
  double tree = kNone, load = kNone, save = kNone, parse = kNone, copy = kNone, heap = 0;
  long saveFaults = 0, copyFaults = 0;
  auto fastest = [](double &best, BenchClock::time_point t) { best = std::min(best, nsSince(t)); };
  // `write` once untimed, then timed into the block it freed; `faults` are the timed one's
  // when it is the fastest so far.
  auto again = [&](double &best, long &faults, auto &&write) {
    benchmark::DoNotOptimize(write());
    long faults0 = pageFaults();
    auto t = BenchClock::now();
    std::string out = write();
    double ns = nsSince(t);
    long n = pageFaults() - faults0;
    if (ns < best) best = ns, faults = n;
    benchmark::DoNotOptimize(out);
  };
  auto copyOf = [&] {
    std::string copied;
    copied.reserve(bytes.size());
    copied.append(bytes);
    return copied;
  };
  for (auto _ : state) {
    {
      VxeDoc doc;
      auto t = BenchClock::now();
      doc.initRoot(Json::parse(bytes));
      std::string out = doc.jsonGetRoot(true).dump();
      fastest(tree, t);
      benchmark::DoNotOptimize(out);
    }
    VxeDoc doc;
    size_t heap0 = heapInUse();
    auto t = BenchClock::now();
    doc.loadStored(bytes);
    fastest(load, t);
    heap = double(heapInUse() - heap0) / kLines;
    again(save, saveFaults, [&] { return doc.storedText(true); });
    t = BenchClock::now();
    if (!simdjsonParse(parser, bytes)) state.SkipWithError("not parsed");
    fastest(parse, t);
    again(copy, copyFaults, copyOf);
  }
  auto ms = [](double ns) { return ns * 1e-6; };
  state.counters["tree_ms"] = ms(tree);
  state.counters["load_ms"] = ms(load);
  state.counters["save_ms"] = ms(save);
  state.counters["simdjson_ms"] = ms(parse);
  state.counters["copy_ms"] = ms(copy);
  state.counters["save_faults"] = double(saveFaults);
  state.counters["copy_faults"] = double(copyFaults);
  state.counters["heap_B_per_line"] = heap;
  state.counters["x_faster_than_before"] = 180.0 / ms(load + save);        // aim: 5 or more
  state.counters["x_faster_than_tree"] = tree / (load + save);             // aim: 5 or more
  state.counters["x_of_parse_and_copy"] = (load + save) / (parse + copy);  // aim: 3 or less
}

// Load and save of generated notes of 1,000, 10,000 and 100,000 lines, measured side by side
// (the fastest of the runs at each size), with the growth from one size to the next ten times
// larger (aim: 11x or less) and the minor page faults of a load per MB of the note.
void LoadSaveGrowth(benchmark::State &state) {
  constexpr int kSizes[] = {1'000, 10'000, 100'000};
  std::vector<std::string> notes;
  for (int lines : kSizes) notes.push_back(NoteGen{.rich = true, .target = lines}.root().dump());
  constexpr double kNone = 1e300;
  double load[3] = {kNone, kNone, kNone}, save[3] = {kNone, kNone, kNone}, faults[3] = {};
  for (auto _ : state) {
    for (size_t i = 0; i < notes.size(); ++i) {
      VxeDoc doc;
      long faults0 = pageFaults();
      auto t = BenchClock::now();
      doc.loadStored(notes[i]);
      double ns = nsSince(t);
      if (ns < load[i]) load[i] = ns, faults[i] = double(pageFaults() - faults0);
      t = BenchClock::now();
      std::string out = doc.storedText(true);
      save[i] = std::min(save[i], nsSince(t));
      benchmark::DoNotOptimize(out);
    }
  }
  for (size_t i = 0; i < notes.size(); ++i) {
    std::string at = "_" + std::to_string(kSizes[i] / 1000) + "k";
    state.counters["load_ms" + at] = load[i] * 1e-6;
    state.counters["save_ms" + at] = save[i] * 1e-6;
    state.counters["load_faults_per_MB" + at] = faults[i] / (double(notes[i].size()) * 1e-6);
  }
  state.counters["load_x_1k_to_10k"] = load[1] / load[0];
  state.counters["load_x_10k_to_100k"] = load[2] / load[1];  // aim: 11 or less
  state.counters["save_x_1k_to_10k"] = save[1] / save[0];
  state.counters["save_x_10k_to_100k"] = save[2] / save[1];  // aim: 11 or less
  state.counters["MB_100k"] = double(notes[2].size()) * 1e-6;
}

// The document of each run is dropped untimed, as a note closes long after it opened; the
// parser's buffers stay mapped between its runs, so its figure is the parse alone.
void LoadParseFloor(benchmark::State &state) {
  const int lines = int(state.range(0));
  const std::string bytes = NoteGen{.rich = true, .target = lines}.root().dump();
  simdjson::dom::parser parser;
  constexpr double kNone = 1e300;
  double load = kNone, parse = kNone;
  for (auto _ : state) {
    {
      VxeDoc doc;
      auto t = BenchClock::now();
      doc.loadStored(bytes);
      load = std::min(load, nsSince(t));
      benchmark::DoNotOptimize(doc.root());
    }
    auto t = BenchClock::now();
    if (!simdjsonParse(parser, bytes)) state.SkipWithError("not parsed");
    parse = std::min(parse, nsSince(t));
  }
  state.counters["load_ms"] = load * 1e-6;
  state.counters["simdjson_ms"] = parse * 1e-6;
  state.counters["load_x_of_parse"] = load / parse;  // aim: 2 or less
  state.counters["MB"] = double(bytes.size()) * 1e-6;
}

// What the reader keeps once a load is over: the heap a thread holds after loading a note and
// dropping the document, against the note's size (aim: about 1x or less). Each note is loaded in
// a thread of its own, which starts without a parser, after a smaller note, as a session opens
// one note after another.
void ReaderMemory(benchmark::State &state) {
  const std::string small = NoteGen{.rich = true, .target = 1'000}.root().dump();
  std::string generated;
  const int lines = int(state.range(0));
  const std::string &note =
      lines == kLines ? noteBytes(true) : (generated = NoteGen{.target = lines}.root().dump());
  double kept = 0;
  for (auto _ : state) {
    std::thread reader([&] {
      {
        VxeDoc warm;
        warm.loadStored(small);
      }
      malloc_trim(0);
      size_t heap0 = heapAndMappedInUse();
      {
        VxeDoc doc;
        doc.loadStored(note);
      }
      kept = double(heapAndMappedInUse()) - double(heap0);
    });
    reader.join();
  }
  state.counters["kept_MB"] = kept * 1e-6;
  state.counters["note_MB"] = double(note.size()) * 1e-6;
  state.counters["kept_x_of_note"] = kept / double(note.size());  // aim: about 1 or less
}

// A note of one line of 50 MB reopening its own save: the peak of resident memory during the
// load beyond what the process held before, against the note's size (aim: a small multiple).
// Measured in a child process, whose peak starts at the parent's size.
void OneLineNotePeak(benchmark::State &state) {
  constexpr size_t kBytes = size_t(50) << 20;
  std::string saved;
  {
    std::string text(kBytes, 'x');
    for (size_t i = 0; i < kBytes; i += 61) text[i] = ' ';
    VxeDoc doc;
    doc.loadStored(
        Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", {text}}}}}}
            .dump());
    saved = doc.storedText(state.range(0) == 1);
  }
  malloc_trim(0);
  double peak = 0, ms = 0;
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) return state.SkipWithError("no pipe");
    pid_t child = fork();
    if (child == 0) {
      size_t rss0 = residentBytes();
      auto t = BenchClock::now();
      {
        VxeDoc doc;
        doc.loadStored(saved);
      }
      double got[2] = {double(peakResidentBytes()) - double(rss0), nsSince(t) * 1e-6};
      ssize_t n = write(out[1], got, sizeof got);
      _exit(n == sizeof got ? 0 : 1);
    }
    double got[2] = {};
    ssize_t n = read(out[0], got, sizeof got);
    close(out[0]);
    close(out[1]);
    waitpid(child, nullptr, 0);
    if (n != sizeof got) return state.SkipWithError("the child did not answer");
    peak = got[0], ms = got[1];
  }
  state.counters["peak_MB"] = peak * 1e-6;
  state.counters["saved_MB"] = double(saved.size()) * 1e-6;
  state.counters["peak_x_of_note"] = peak / double(kBytes);  // aim: a small multiple
  state.counters["load_ms"] = ms;
  state.SetLabel(state.range(0) == 1 ? "saved with character ids" : "saved as the note layer saves");
}

void MemoryPerLine(benchmark::State &state) {
  bool rich = state.range(0) == 1;
  const std::string &bytes = noteBytes(rich);
  double heap = 0, rss = 0, text = 0;
  for (auto _ : state) {
    malloc_trim(0);
    size_t heap0 = heapInUse(), rss0 = residentBytes();
    auto doc = std::make_unique<VxeDoc>();
    doc->loadStored(bytes);
    heap = double(heapInUse() - heap0) / kLines;
    rss = double(residentBytes() - rss0) / kLines;
    state.PauseTiming();
    // The floor the text itself sets: an exact-size copy of each line's text.
    std::vector<QString> texts;
    texts.reserve(kLines + 2);
    size_t heap1 = heapInUse();
    doc->root()->lineVisit([&](VxeLine *l) {
      QString t = l->text();
      texts.emplace_back(t.constData(), t.size());
      return true;
    });
    text = double(heapInUse() - heap1) / kLines;
    texts.clear();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["heap_B_per_line"] = heap;
  state.counters["rss_B_per_line"] = rss;
  state.counters["text_B_per_line"] = text;
  state.SetLabel(rich ? "generated note" : "ordinary text");
}

void UidLookup(benchmark::State &state) {
  const int lines = int(state.range(0));
  VxeDoc doc;
  doc.loadStored(NoteGen{.rich = false, .target = lines}.root().dump());
  std::vector<VxeLine *> all;
  doc.root()->lineVisit([&](VxeLine *l) {
    all.push_back(l);
    return true;
  });
  // The table's own heap, filled as a load fills it.
  malloc_trim(0);
  size_t heap0 = heapInUse();
  auto table = std::make_unique<UidTable>();
  for (VxeLine *l : all) table->emplace(l->uid, l);
  double tableBytes = double(heapInUse() - heap0);
  table.reset();
  std::mt19937 rng(11);
  std::vector<qint64> at(1 << 16);
  for (qint64 &u : at) u = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)]->uid;
  qint64 sum = 0;
  for (auto _ : state)
    for (qint64 u : at) sum += doc.lineByUid(u)->uid;  // the caller reads the line next
  benchmark::DoNotOptimize(sum);
  state.counters["ns_per_lookup"] =
      benchmark::Counter(double(state.iterations()) * double(at.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["table_B_per_line"] = tableBytes / double(all.size());
  state.counters["lines"] = double(all.size());
}

BENCHMARK(ParseDump)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(StoredLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(StoredSave)->Unit(benchmark::kMillisecond);
BENCHMARK(SimdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSaveAims)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(LoadSaveGrowth)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(LoadParseFloor)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ReaderMemory)->Arg(kLines)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OneLineNotePeak)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MemoryPerLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(UidLookup)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
