#pragma once
// Small helpers the benchmarks share.
#include <chrono>
#include <cstdio>

#include "cobase/cl.h"

using BenchClock = std::chrono::steady_clock;

/// Nanoseconds since `start`.
inline double nsSince(BenchClock::time_point start) {
  return std::chrono::duration<double, std::nano>(BenchClock::now() - start).count();
}

/// A logger whose console goes to /dev/null: warning lines are still printed (the terminal is
/// not paid), and developer lines are not built, as in a session whose console nobody reads.
class QuietCl : public Cl {
 public:
  QuietCl() : null_(std::fopen("/dev/null", "w")) {}
  ~QuietCl() override { std::fclose(null_); }
  bool debugShown() const override { return false; }

 protected:
  void writeConsole(const QByteArray &bytes) override {
    std::fwrite(bytes.constData(), 1, bytes.size(), null_);
  }

 private:
  FILE *null_;
};
