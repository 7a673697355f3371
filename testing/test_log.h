#pragma once
// The loggers of the tests. The test mains make a quiet logger the process-wide one, so a
// test run prints no log lines; a test that needs a line it logged captures it with a
// `CaptureCl`, which is the process-wide logger while it lives and leaves a quiet one behind.
#include <QString>
#include <QStringList>
#include <memory>

#include "cobase/cl.h"

/// Throws its console away and builds no developer line; file failures go unreported (the
/// tests give no log folder).
class QuietTestCl : public Cl {
 public:
  bool debugShown() const override { return false; }

  /// Makes a fresh quiet logger the process-wide one; it lives until the next or the end of the
  /// run.
  static void install() {
    static std::unique_ptr<QuietTestCl> current;
    current = std::make_unique<QuietTestCl>();  // the new one is the instance before the old goes
  }

 protected:
  void writeConsole(const QByteArray &) override {}
  void reportFailure(const QString &) override {}
};

/// Keeps every console line (developer lines too) and every file failure while it lives.
class CaptureCl : public Cl {
 public:
  ~CaptureCl() override {
    if (&Cl::g() == this) QuietTestCl::install();
  }

  QString console;       // the lines as printed: stamp, tag, text, line break
  QStringList lines;     // the same, one entry a line, without the line break
  QStringList failures;  // what the file reported

 protected:
  void writeConsole(const QByteArray &bytes) override {
    const QString text = QString::fromUtf8(bytes);
    console += text;
    lines << text.trimmed();
  }
  void reportFailure(const QString &message) override { failures << message; }
};
