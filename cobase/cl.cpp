#include "cobase/cl.h"

#include <QDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "cobase/clock.h"
#include "cobase/errormsg.h"

namespace {

Cl *instance = nullptr;

// One drain step writes at most this much before yielding to the event loop, so a long queue
// never freezes the interface.
constexpr qsizetype kChunkBytes = 256 * 1024;

}  // namespace

Cl::Cl() {
  instance = this;
}

Cl::~Cl() {
  if (instance == this) instance = nullptr;
}

Cl &Cl::g() {
  static std::unique_ptr<Cl> fallback;
  if (!instance) fallback = std::make_unique<Cl>();
  return *instance;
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

const QByteArray &Cl::stampNow() {
  const qint64 ms = CoClock::nowMs();
  const qint64 sec = ms / 1000;
  if (sec != stampSec_) {
    stampSec_ = sec;
    stamp_ = dfLog(QDateTime::fromMSecsSinceEpoch(sec * 1000)).toUtf8() + ": ";
  }
  return stamp_;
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

void Cl::save(const QString &line) {
  pending_.push_back(line);
  if (isWriting_) return;
  isWriting_ = true;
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
    isWriting_ = false;  // the lines wait for initLogger and the next save
    return;
  }
  if (!logFile_.isOpen() && !openFile()) return;
  if (!writeChunk()) return;
  if (!pending_.empty()) {
    QMetaObject::invokeMethod(
        &drainContext_, [this] { drainStep(); }, Qt::QueuedConnection);
    return;
  }
  const qint64 size = logFile_.size();
  if (size < 0) return pause(QStringLiteral("cannot measure ") + logPath());
  if (size > sizeLimit && !rotate()) return;
  isWriting_ = false;
  failureReported_ = false;  // the file works again: a later failure is news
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
  for (auto it = pending_.begin(); it != pending_.end() && chunk.size() < kChunkBytes; ++it) {
    chunk += stamp;
    chunk += it->toUtf8();
    chunk += '\n';
    ends.push_back(chunk.size());
  }
  const qint64 written = logFile_.write(chunk);
  size_t done = 0;
  while (done < ends.size() && ends[done] <= written) ++done;
  pending_.erase(pending_.begin(), pending_.begin() + qsizetype(done));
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
  isWriting_ = false;
  if (failureReported_) return;
  failureReported_ = true;
  reportFailure(QStringLiteral("log file paused, ") + why);
}
