// Reading and writing a "dataSync" reply against nlohmann alone, in one run.
//   A reply of N pulled items, each a note whose content ("d_data") is a JSON text of about
//   2 KB. Read: parse the bytes and read ResDataSync; write: ResDataSync to JSON and dump.
//   Base: nlohmann parse, and dump of the parsed value, of the same bytes.
//   Counters: read_ratio, write_ratio, ratio (both together). Aim: ratio within 2x at 1,000.
// Reading a JSON text inside a message: a chat message whose "attr" text holds N keys (10,000
//   and 100,000, about 1.3 MB); us_per_key stays flat when the reading is linear in the keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>

#include "vxproto/msg_chat.h"
#include "vxproto/msg_data.h"

namespace {

// A note document of about 2 KB: a root line with lines of random words under it.
std::string noteText(std::mt19937 &rng) {
  static const char *words[] = {"plan",   "meeting", "note", "idea", "draft",
                                "review", "list",    "todo", "진행", "회의"};
  std::uniform_int_distribution<int> pick(0, 9);
  Json root = {{"u", 1}, {"a", {{"p", 1}}}, {"c", Json::array({"Title"})}, {"l", Json::array()}};
  std::string text;
  for (int uid = 2; root.dump().size() < 2000; ++uid) {
    text.clear();
    for (int w = 0; w < 8; ++w) text += std::string(words[pick(rng)]) + ' ';
    root["l"].push_back({{"u", uid}, {"a", Json::object()}, {"c", Json::array({text})}});
  }
  return Json{{"root", root}}.dump();
}

const std::string &replyBytes(int items) {
  static std::map<int, std::string> cache;
  std::string &bytes = cache[items];
  if (!bytes.empty()) return bytes;
  std::mt19937 rng(7);
  Json lst = Json::array();
  for (int i = 0; i < items; ++i)
    lst.push_back({{"h_syncId", 100 + i},
                   {"h_dataId", 10000 + i},
                   {"h_uid", "uid" + std::to_string(i)},
                   {"h_act", "md"},
                   {"d_type", "ki"},
                   {"d_conId", 0},
                   {"d_binId", 0},
                   {"d_name", "n"},
                   {"d_pid", 10000},
                   {"d_puid", "p"},
                   {"d_rev", 3},
                   {"d_attr", R"({"name":"note","type":"kn","ver":3})"},
                   {"d_data", noteText(rng)},
                   {"d_cts", 1700000000},
                   {"d_mts", 1700000100},
                   {"d_sender", "u.4"}});
  bytes = Json{{"lstData", lst}}.dump();
  return bytes;
}

using Clock = std::chrono::steady_clock;

void DataSyncReadWrite(benchmark::State &state) {
  const std::string &bytes = replyBytes(int(state.range(0)));
  double baseRead = 0, baseWrite = 0, read = 0, write = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Json parsed = Json::parse(bytes);
    auto t1 = Clock::now();
    std::string dumped = parsed.dump();
    auto t2 = Clock::now();
    ResDataSync reply = ResDataSync::fromJson(Json::parse(bytes));
    auto t3 = Clock::now();
    std::string written = reply.toJson().dump();
    auto t4 = Clock::now();
    benchmark::DoNotOptimize(dumped);
    benchmark::DoNotOptimize(written);
    baseRead += std::chrono::duration<double>(t1 - t0).count();
    baseWrite += std::chrono::duration<double>(t2 - t1).count();
    read += std::chrono::duration<double>(t3 - t2).count();
    write += std::chrono::duration<double>(t4 - t3).count();
  }
  state.counters["MB"] = bytes.size() / 1e6;
  state.counters["read_ratio"] = read / baseRead;
  state.counters["write_ratio"] = write / baseWrite;
  state.counters["ratio"] = (read + write) / (baseRead + baseWrite);
  state.counters["us_per_item"] = (read + write) / state.iterations() / state.range(0) * 1e6;
}

void JsonTextKeys(benchmark::State &state) {
  const int keys = int(state.range(0));
  Json attr = Json::object();
  auto &entries = attr.get_ref<Json::object_t &>();
  for (int i = 0; i < keys; ++i) entries.emplace_back("key" + std::to_string(i * 7919 % keys), i);
  const Json message = {{"roomUid", 1}, {"pid", 0}, {"attr", attr.dump()}, {"data", "{}"}};
  for (auto _ : state) benchmark::DoNotOptimize(CmdChatAdd::fromJson(message));
  state.counters["us_per_key"] = benchmark::Counter(
      double(keys) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(JsonTextKeys)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSyncReadWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
