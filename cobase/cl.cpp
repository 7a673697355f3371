#include "cobase/cl.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "cobase/clock.h"
#include "cobase/errormsg.h"

namespace {

std::atomic<Cl *> instance = nullptr;

// One drain step writes at most this much before yielding to the event loop, so a long queue
// never freezes the interface.
constexpr qsizetype kChunkBytes = 256 * 1024;

// "MMdd-HHmm.ss: " of now, formatted once per second and thread.
const QByteArray &stampNow() {
  thread_local qint64 stampSec = -1;
  thread_local QByteArray stamp;
  const qint64 sec = CoClock::nowMs() / 1000;
  if (sec != stampSec) {
    stampSec = sec;
    stamp = Cl::dfLog(QDateTime::fromMSecsSinceEpoch(sec * 1000)).toUtf8() + ": ";
  }
  return stamp;
}

}  // namespace

Cl::Cl() {
  // Drains run where the file work of the application runs, whichever thread logs first.
  if (QCoreApplication *app = QCoreApplication::instance()) drainContext_.moveToThread(app->thread());
  instance = this;
}

Cl::~Cl() {
  Cl *self = this;
  instance.compare_exchange_strong(self, nullptr);
}

Cl &Cl::g() {
  if (Cl *cl = instance.load()) return *cl;
  static QBasicMutex fallbackMutex;
  QMutexLocker lock(&fallbackMutex);
  static std::unique_ptr<Cl> fallback;
  if (!instance.load()) fallback = std::make_unique<Cl>();
  return *instance.load();
}

void Cl::initLogger(const QString &folder) {
  logDir_ = folder;
  baseName_ = QStringLiteral("app");
  logFile_.close();  // a restart may name another folder: the next drain opens the new file
  // A folder that cannot be made shows up as a failing drain, reported there.
  QDir().mkpath(folder);
}

QString Cl::logPath(int n) const {
  if (n == 0) return logDir_ + '/' + baseName_ + QStringLiteral(".log");
  return logDir_ + '/' + baseName_ + '.' + QString::number(n) + QStringLiteral(".log");
}

QString Cl::dfLog(const QDateTime &time) {
  return time.toString(QStringLiteral("MMdd-HHmm.ss"));
}

void Cl::printLog(const QString &line) {
  writeConsole(stampNow() + line.toUtf8() + '\n');
}

void Cl::writeConsole(const QByteArray &bytes) {
  std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
}

void Cl::reportFailure(const QString &message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool Cl::isWriting() const {
  QMutexLocker lock(&mutex_);
  return isWriting_;
}

qsizetype Cl::pendingCount() const {
  QMutexLocker lock(&mutex_);
  return qsizetype(pending_.size());
}

qint64 Cl::droppedCount() const {
  QMutexLocker lock(&mutex_);
  return dropped_;
}

qsizetype Cl::pendingLimit() const {
  QMutexLocker lock(&mutex_);
  return pendingLimit_;
}

void Cl::setPendingLimit(qsizetype characters) {
  QMutexLocker lock(&mutex_);
  pendingLimit_ = characters;
}

void Cl::save(const QString &line) {
  {
    QMutexLocker lock(&mutex_);
    queueDroppedNotice();
    if (dropped_ == 0 && pendingChars_ + line.size() <= pendingLimit_) {
      pending_.push_back(line);
      pendingChars_ += line.size();
    } else {
      ++dropped_;  // the earlier lines tell how it began; the count says how much followed
    }
    if (isWriting_) return;
    isWriting_ = true;
  }
  queueDrain();
}

void Cl::queueDroppedNotice() {
  if (dropped_ == 0) return;
  const QString notice = QStringLiteral("%1 log lines dropped").arg(dropped_);
  if (pendingChars_ + notice.size() > pendingLimit_ && !pending_.empty()) return;
  pending_.push_back(notice);
  pendingChars_ += notice.size();
  dropped_ = 0;
}

void Cl::queueDrain() {
  QMetaObject::invokeMethod(
      &drainContext_, [this] { drainStep(); }, Qt::QueuedConnection);
}

void Cl::d(const QString &tag, const QString &text) {
  if (debugShown()) printLog(tag + QStringLiteral(": ") + text);
}

void Cl::w(const QString &tag, const QString &text) {
  const QString line = tag + QStringLiteral(": ") + text;
  printLog(line);
  save(line);
}

void Cl::ex(const QString &tag, const QString &text, const QString &error, const QString &stack) {
  QString line = tag + QStringLiteral(": ") + text + QStringLiteral(" - ") + error;
  if (!stack.isEmpty()) line += '\n' + stack;
  printLog(line);
  save(line);
}

void Cl::ex(const QString &tag, const QString &text, const std::exception &error, const QString &stack) {
  ex(tag, text, errorText(error), stack);
}

void Cl::drainStep() {
  if (logDir_.isEmpty()) {
    QMutexLocker lock(&mutex_);
    isWriting_ = false;  // the lines wait for initLogger and the next save
    return;
  }
  if (!logFile_.isOpen() && !openFile()) return;
  if (!writeChunk()) return;
  {
    QMutexLocker lock(&mutex_);
    queueDroppedNotice();
    if (!pending_.empty()) return queueDrain();
  }
  const qint64 size = logFile_.size();
  if (size < 0) return pause(QStringLiteral("cannot measure ") + logPath());
  if (size > sizeLimit && !rotate()) return;
  failureReported_ = false;  // the file works again: a later failure is news
  QMutexLocker lock(&mutex_);
  if (!pending_.empty()) return queueDrain();  // logged while the file was measured or rotated
  isWriting_ = false;
}

bool Cl::openFile() {
  logFile_.setFileName(logPath());
  // Unbuffered: each chunk is one write, so a failed write tells exactly which lines it lost.
  if (logFile_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return true;
  pause(QStringLiteral("cannot open ") + logPath() + QStringLiteral(": ") + logFile_.errorString());
  return false;
}

bool Cl::writeChunk() {
  const QByteArray &stamp = stampNow();
  QByteArray chunk;
  chunk.reserve(kChunkBytes + 1024);
  std::vector<qsizetype> ends;  // end offset of each line in chunk
  {
    // Only this drain takes lines off the front, so they stay put while the lock is let go.
    QMutexLocker lock(&mutex_);
    for (auto it = pending_.begin(); it != pending_.end() && chunk.size() < kChunkBytes; ++it) {
      chunk += stamp;
      chunk += it->toUtf8();
      chunk += '\n';
      ends.push_back(chunk.size());
    }
  }
  const qint64 written = logFile_.write(chunk);
  size_t done = 0;
  while (done < ends.size() && ends[done] <= written) ++done;
  {
    QMutexLocker lock(&mutex_);
    for (size_t i = 0; i < done; ++i) {
      pendingChars_ -= pending_.front().size();
      pending_.pop_front();
    }
  }
  if (written == chunk.size()) return true;
  pause(QStringLiteral("cannot write ") + logPath() + QStringLiteral(": ") + logFile_.errorString());
  return false;
}

bool Cl::rotate() {
  logFile_.close();
  for (int n = rotateCount; n >= 0; --n) {
    const QString path = logPath(n);
    if (!QFile::exists(path)) continue;
    const bool ok = n == rotateCount ? QFile::remove(path) : QFile::rename(path, logPath(n + 1));
    if (!ok) {
      pause(QStringLiteral("cannot rotate ") + path);
      return false;
    }
  }
  return true;
}

void Cl::pause(const QString &why) {
  logFile_.close();
  {
    QMutexLocker lock(&mutex_);
    isWriting_ = false;
  }
  if (failureReported_) return;
  failureReported_ = true;
  reportFailure(QStringLiteral("log file paused, ") + why);
}
