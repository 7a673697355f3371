#pragma once
// How a benchmark's figures grow with its size: each figure is remembered per size under its
// name, and its growth is its value over the one at the smallest size measured in this run.
#include <map>
#include <string>

#include <benchmark/benchmark.h>

/// `value` at `size` over `name`'s value at the smallest size seen so far (1 at that size).
inline double growthOf(const std::string &name, long size, double value) {
  static std::map<std::string, std::map<long, double>> seen;
  auto &bySize = seen[name];
  bySize[size] = value;
  return value / bySize.begin()->second;
}

/// The counters "growth" of ours and "bare_growth", and "size_growth", the size over the smallest.
inline void growthCounters(benchmark::State &state, const std::string &name, double ours, double bare) {
  state.counters["growth"] = growthOf(name + "/ours", state.range(0), ours);
  state.counters["bare_growth"] = growthOf(name + "/bare", state.range(0), bare);
  state.counters["size_growth"] = growthOf(name + "/size", state.range(0), double(state.range(0)));
}
