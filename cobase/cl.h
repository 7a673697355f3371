#pragma once
// The process-wide logger. Every line goes to the console at once; warning, error and exception
// lines are also queued and appended to app.log in the log folder by a drain that runs later on
// the Qt event loop, so a caller never waits for the disk. app.log rotates into app.1.log ..
// app.5.log once it grows past sizeLimit.
//
// A failing disk must not make logging fail: when the file cannot be opened, written, measured
// or rotated, the failure is reported once on standard error (never through the logger or the
// error hook, which log themselves) and file logging pauses with the lines kept; each later drain
// tries to open the file again.
//
// Any thread may log. The drain runs on the application's main thread (the logger's own thread
// when no application exists yet). The queue is bounded: while the file cannot take lines or the
// event loop is too busy to drain, it keeps at most pendingLimit() characters and counts the
// lines it turns away; once there is room again the file gets the line "N log lines dropped"
// where they would have been.
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>
#include <concepts>
#include <deque>
#include <exception>

class Cl {
 public:
  static constexpr qint64 sizeLimit = 20'971'520;                    // app.log rotates when larger than this
  static constexpr int rotateCount = 5;                              // app.1.log .. app.5.log are kept
  static constexpr qsizetype defaultPendingLimit = 4 * 1024 * 1024;  // characters kept waiting

  /// The new logger becomes the process-wide instance returned by g().
  Cl();
  virtual ~Cl();
  Cl(const Cl &) = delete;
  Cl &operator=(const Cl &) = delete;

  /// The process-wide instance: the last one constructed, or a plain Cl made on first use.
  static Cl &g();

  /// Names the log folder (creating it with its parents) and the base name "app". Writes
  /// nothing: lines queued so far reach the file with the next saved line. Call it from the
  /// thread the drain runs on.
  void initLogger(const QString &folder);
  /// The folder, "/", "app" and ".log" for n = 0; "app.<n>.log" for n > 0.
  QString logPath(int n = 0) const;

  /// Prints the current time in dfLog form, ": " and the line on the console.
  void printLog(const QString &line);
  /// Queues the line for the file and starts a drain unless one is running. A line that does
  /// not fit into the queue is dropped and counted.
  void save(const QString &line);

  /// Console only.
  void d(const QString &tag, const QString &text);
  /// Console only, the text made by `text()` only when developer lines are shown: for lines
  /// that cost more to build than the work they describe.
  template <class TextFn>
  requires std::invocable<TextFn &>
  void d(const QString &tag, TextFn &&text) {
    if (debugShown()) d(tag, QString(text()));
  }
  /// Whether developer (`d`) lines reach anyone; a logger that throws its console away says no.
  virtual bool debugShown() const { return true; }
  /// Console and file; `e` is the same line (lines carry no level marker).
  void w(const QString &tag, const QString &text);
  void e(const QString &tag, const QString &text) { w(tag, text); }
  /// Console and file: tag, ": ", text, " - ", error, then "\n" and the stack when given.
  void ex(const QString &tag, const QString &text, const QString &error, const QString &stack = {});
  void ex(const QString &tag, const QString &text, const std::exception &error, const QString &stack = {});

  /// True from the moment a drain is started until it has written the queue (or stopped).
  bool isWriting() const;
  /// Lines waiting for the file.
  qsizetype pendingCount() const;
  /// Lines turned away since the last "log lines dropped" line was queued.
  qint64 droppedCount() const;
  /// How many characters of lines the queue keeps at most.
  qsizetype pendingLimit() const;
  void setPendingLimit(qsizetype characters);

  /// Local time as "MMdd-HHmm.ss", e.g. 13 December 20:14:08 gives "1213-2014.08".
  static QString dfLog(const QDateTime &time);

 protected:
  /// Where console lines go: standard output.
  virtual void writeConsole(const QByteArray &bytes);
  /// Where a failure of the file is reported, once until the file works again: standard error.
  virtual void reportFailure(const QString &message);

 private:
  void queueDrain();
  void drainStep();
  bool openFile();
  bool writeChunk();
  bool rotate();
  void pause(const QString &why);
  // With mutex_ held: queues the count of dropped lines when there is room for it.
  void queueDroppedNotice();

  QObject drainContext_;  // drains queued on the event loop die with the logger
  // The drain's own state, touched only on drainContext_'s thread.
  QFile logFile_;
  bool failureReported_ = false;
  QString logDir_;
  QString baseName_ = QStringLiteral("app");

  // Shared with the logging threads.
  mutable QMutex mutex_;
  std::deque<QString> pending_;
  qsizetype pendingChars_ = 0;
  qsizetype pendingLimit_ = defaultPendingLimit;
  qint64 dropped_ = 0;
  bool isWriting_ = false;
};

/// A component's handle on the logger: the same operations with the component's tag.
class ClLogger {
 public:
  explicit ClLogger(QString tag) : tag(std::move(tag)) {}

  void d(const QString &text) const { Cl::g().d(tag, text); }
  template <class TextFn>
  requires std::invocable<TextFn &>
  void d(TextFn &&text) const { Cl::g().d(tag, std::forward<TextFn>(text)); }
  void w(const QString &text) const { Cl::g().w(tag, text); }
  void e(const QString &text) const { Cl::g().e(tag, text); }
  void ex(const QString &text, const std::exception &error, const QString &stack = {}) const {
    Cl::g().ex(tag, text, error, stack);
  }
  void ex(const QString &text, const QString &error, const QString &stack = {}) const {
    Cl::g().ex(tag, text, error, stack);
  }

  const QString tag;
};
