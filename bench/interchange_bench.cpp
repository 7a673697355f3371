// The interchange paths at the sizes users have.
//   NoteMerge3ways/N: the generated note of N lines (10,000 and 100,000); the local and the
//     remote version each change the text of 1% of the lines, at random; the three-way merge
//     against the base, beside a plain line diff of the same texts in the same run (the longest
//     common subsequence of the base's and the local version's lines, by Myers' O(ND) walk).
//     Aim: the merge within 3x of the plain diff.
//   HtmlImport/K: a generated page of K KB (100 and 1,000) of paragraphs, styled runs, links,
//     lists and tables imported by Html2vx::parseStr; time per KB, and the 1 MB page over the
//     100 KB one.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "html2vx/html2vx.h"
#include "vxdoc/core/line.h"
#include "vxdoc/interchange/note_merge.h"

namespace {

// Every line map of a root map with a text run, without recursion.
std::vector<Json *> textLines(Json &root) {
  std::vector<Json *> out, todo{&root};
  while (!todo.empty()) {
    Json *m = todo.back();
    todo.pop_back();
    if (m->contains("c") && !(*m)["c"].empty() && (*m)["c"][0].is_string() && m != &root) out.push_back(m);
    if (m->contains("l"))
      for (Json &c : (*m)["l"]) todo.push_back(&c);
  }
  return out;
}

// A copy of the note with the text of 1% of its lines changed.
Json edited(const Json &root, unsigned seed, const char *mark) {
  Json copy = root;
  std::vector<Json *> lines = textLines(copy);
  std::mt19937 rng(seed);
  for (size_t k = 0; k < lines.size() / 100; ++k) {
    Json &c = (*lines[std::uniform_int_distribution<size_t>(0, lines.size() - 1)(rng)])["c"][0];
    QString t = QString::fromStdString(c.get<std::string>());
    c = t.insert(int(t.size() / 2), QString::fromUtf8(mark)).toStdString();
  }
  return Json{{"root", std::move(copy)}};
}

// The texts of a note's lines in visiting order, each as a number (equal texts, equal numbers).
std::vector<int> lineKeys(const Json &note, std::unordered_map<std::string, int> &ids) {
  std::vector<int> out;
  std::vector<const Json *> todo{&note["root"]};
  while (!todo.empty()) {
    const Json *m = todo.back();
    todo.pop_back();
    auto [it, fresh] = ids.try_emplace((*m)["c"].dump(), int(ids.size()));
    out.push_back(it->second);
    if (m->contains("l"))
      for (auto c = (*m)["l"].rbegin(); c != (*m)["l"].rend(); ++c) todo.push_back(&*c);
  }
  return out;
}

// The length of the longest common subsequence of two lists (Myers' greedy walk).
int lcsLength(const std::vector<int> &a, const std::vector<int> &b) {
  const int n = int(a.size()), m = int(b.size()), max = n + m;
  std::vector<int> v(size_t(2 * max + 2), 0);
  for (int d = 0; d <= max; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x = k == -d || (k != d && v[size_t(max + k - 1)] < v[size_t(max + k + 1)])
                  ? v[size_t(max + k + 1)]
                  : v[size_t(max + k - 1)] + 1;
      int y = x - k;
      while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) ++x, ++y;
      v[size_t(max + k)] = x;
      if (x >= n && y >= m) return (n + m - d) / 2;
    }
  }
  return 0;
}

void NoteMerge3ways(benchmark::State &state) {
  QuietCl cl;
  const int lines = int(state.range(0));
  NoteGen gen{.target = lines};
  gen.rich = true;
  Json root = gen.root();
  Json orig{{"root", root}}, local = edited(root, 1, "L"), remote = edited(root, 2, "R");
  double mergeNs = 0, diffNs = 0;
  for (auto _ : state) {
    auto start = BenchClock::now();
    Json merged = noteMerge3ways(orig, local, remote);
    mergeNs = nsSince(start);
    benchmark::DoNotOptimize(merged);

    start = BenchClock::now();
    std::unordered_map<std::string, int> ids;
    int common = lcsLength(lineKeys(orig, ids), lineKeys(local, ids));
    diffNs = nsSince(start);
    benchmark::DoNotOptimize(common);
  }
  state.counters["lines"] = lines;
  state.counters["merge_ms"] = mergeNs / 1e6;
  state.counters["line_diff_ms"] = diffNs / 1e6;
  state.counters["ratio"] = mergeNs / diffNs;
}
BENCHMARK(NoteMerge3ways)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string page(size_t kb) {
  std::mt19937 rng(5);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  static const char *w[] = {"note", "meeting", "idea", "plan", "review", "draft", "list", "item"};
  auto words = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + w[pick(8)];
    return s;
  };
  std::string out = "<html><head><style>p { margin: 0 }</style></head><body>";
  while (out.size() < kb * 1024) {
    switch (pick(5)) {
      case 0:
        out += "<table><tr><td>" + words(2) + "</td><td>" + words(3) + "</td></tr><tr><td>" + words(1) +
               "</td><td>" + words(2) + "</td></tr></table>";
        break;
      case 1:
        out += "<ul><li>" + words(4) + "</li><li>" + words(3) + "</li></ul>";
        break;
      default:
        out += "<p style=\"color: #333333; font-size: 12px\">" + words(5) + " <b>" + words(2) +
               "</b> <span>" + words(3) + "</span> <a href=\"https://example.org/" +
               std::to_string(pick(1000)) + "\">" + words(1) + "</a> " + words(4) + "</p>";
    }
  }
  return out + "</body></html>";
}

std::map<int, double> importNsPerKb;

void HtmlImport(benchmark::State &state) {
  QuietCl cl;
  const int kb = int(state.range(0));
  const QString html = QString::fromStdString(page(size_t(kb)));
  double ns = 0;
  int lines = 0;
  for (auto _ : state) {
    Html2vx importer;
    auto start = BenchClock::now();
    lines = importer.parseStr(html)->childrenCount();
    ns = nsSince(start);
  }
  importNsPerKb[kb] = ns / kb;
  state.counters["KB"] = kb;
  state.counters["lines"] = lines;
  state.counters["ms"] = ns / 1e6;
  state.counters["us_per_KB"] = ns / kb / 1e3;
  if (importNsPerKb.count(100) && importNsPerKb.count(1'000))
    std::printf("per KB, 1 MB page over 100 KB page: %.2fx\n", importNsPerKb[1'000] / importNsPerKb[100]);
}
BENCHMARK(HtmlImport)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
