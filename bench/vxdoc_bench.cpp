// Document load and save against nlohmann alone, and memory per loaded line.
//   ParseDump: parse and dump the bytes of a generated stored note of 10,000 lines (styled runs,
//     inline items, nested groups, character ids) with nlohmann only.
//   LoadSave: parse, load into a VxeDoc, write the root map with ids and dump it.
//   Aim: LoadSave within 3x ParseDump.
//   MemoryPerLine: heap and resident bytes per loaded line, for the generated note and for a
//     note of ordinary text lines (aim: under 1 KB per ordinary line).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <random>

#include "vxdoc/doc.h"
#include "vxdoc/line.h"

namespace {

constexpr int kLines = 10'000;

struct Gen {
  std::mt19937 rng{7};
  qint64 uid = 1, charId = 1;
  int lines = 0;
  bool rich;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  std::string words(int n) {
    static const char *w[] = {"note", "meeting", "idea", "plan", "review", "draft", "한글", "list", "item"};
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + w[pick(9)];
    return s;
  }

  Json line(int depth) {
    Json c = Json::array();
    int positions = 0;
    auto text = [&](int n) {
      std::string t = words(n);
      c.push_back(t);
      positions += QString::fromStdString(t).size();
    };
    if (rich) {
      text(2 + pick(3));
      c.push_back({{"ty", "fb"}, {"v", "b"}});
      text(2);
      c.push_back({{"ty", "fb"}, {"v", ""}});
      if (pick(3) == 0) {
        c.push_back({{"ty", "im"},
                     {"itype", "attach"},
                     {"id", "g1." + std::to_string(pick(1000))},
                     {"ow", 640},
                     {"oh", 480},
                     {"scale", 0.3}});
        ++positions;
      }
      if (pick(4) == 0) {
        c.push_back({{"ty", "fc"}, {"v", "#ff0000"}});
        text(3);
        c.push_back({{"ty", "fc"}, {"v", ""}});
      }
      text(3 + pick(6));
    } else {
      text(7);
    }
    Json ids = Json::array();
    for (int i = 0; i < positions; ++i) ids.push_back(++charId);
    Json a = {{"p", 1}, {"m", 1'700'000'000 + pick(100000)}};
    if (rich && pick(10) == 0) a["t"] = "num";
    Json j = {{"u", ++uid}, {"a", a}, {"c", c}};
    if (rich) j["ids"] = ids;
    ++lines;
    if (depth < 4 && lines < kLines && pick(3) == 0) {
      Json kids = Json::array();
      for (int n = 1 + pick(4); n > 0 && lines < kLines; --n) kids.push_back(line(depth + 1));
      j["l"] = kids;
    }
    return j;
  }

  Json root() {
    Json kids = Json::array();
    while (lines < kLines) kids.push_back(line(0));
    return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", kids}};
  }
};

const std::string &noteBytes(bool rich) {
  static std::string bytes[2];
  std::string &b = bytes[rich];
  if (b.empty()) b = Gen{.rich = rich}.root().dump();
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

size_t heapInUse() {
  return mallinfo2().uordblks;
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

void MemoryPerLine(benchmark::State &state) {
  bool rich = state.range(0) == 1;
  const std::string &bytes = noteBytes(rich);
  double heap = 0, rss = 0;
  for (auto _ : state) {
    Json map = Json::parse(bytes);
    malloc_trim(0);
    size_t heap0 = heapInUse(), rss0 = residentBytes();
    auto doc = std::make_unique<VxeDoc>();
    doc->initRoot(map);
    heap = double(heapInUse() - heap0) / kLines;
    rss = double(residentBytes() - rss0) / kLines;
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["heap_B_per_line"] = heap;
  state.counters["rss_B_per_line"] = rss;
  state.SetLabel(rich ? "generated note" : "ordinary text");
}

BENCHMARK(ParseDump)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryPerLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
