#include "vxedit/code/code_worker.h"

#include <QCoreApplication>
#include <algorithm>

#include "cobase/cl.h"

namespace {

const ClLogger codeWorkerLog(QStringLiteral("codeWorker"));

constexpr int kKeptChars = 4 << 20;  // characters of text whose answers the UI thread keeps

QString resultKey(const QString &text, const QString &language) {
  return language + u'\1' + text;
}

}  // namespace

CodeWorker &CodeWorker::g() {
  // The thread must end before the application object does.
  static CodeWorker *w = nullptr;
  if (!w) {
    w = new CodeWorker;
    qAddPostRoutine([] {
      delete w;
      w = nullptr;
    });
  }
  return *w;
}

CodeWorker::CodeWorker() : inThread_(new QObject), results_(kKeptChars), detected_(kKeptChars) {
  thread_.setObjectName(QStringLiteral("codeWorker"));
  inThread_->moveToThread(&thread_);
  thread_.start(QThread::LowPriority);
}

CodeWorker::~CodeWorker() {
  closing_ = true;  // what is still queued is skipped
  QMetaObject::invokeMethod(
      inThread_, [this] { engine_.reset(); }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
  delete inThread_;
}

const HlResult *CodeWorker::highlighted(const QString &text, const QString &language) const {
  return results_.object(resultKey(text, language));
}

const std::optional<QString> *CodeWorker::detected(const QString &text) const {
  return detected_.object(text);
}

void CodeWorker::post(GenTicket::Stamp stamp, std::function<void(Highlighter &)> job) {
  QMetaObject::invokeMethod(
      inThread_,
      [this, stamp = std::move(stamp), job = std::move(job)] {
        if (closing_ || !stamp.current()) return;
        try {
          if (!engine_) engine_ = std::make_unique<Highlighter>();
          job(*engine_);
        } catch (const std::exception &e) {
          // The text stays plain.
          codeWorkerLog.ex(QStringLiteral("worker"), e);
        }
      },
      Qt::QueuedConnection);
}

void CodeWorker::answer(GenTicket::Stamp stamp, std::function<void()> keep, std::function<void()> done) {
  // Kept even when the stamp no longer counts: another view may show the same text.
  QMetaObject::invokeMethod(
      this,
      [stamp = std::move(stamp), keep = std::move(keep), done = std::move(done)] {
        keep();
        if (stamp.current()) done();
      },
      Qt::QueuedConnection);
}

void CodeWorker::highlight(const QString &text, const QString &language, GenTicket::Stamp stamp,
                           std::function<void()> done) {
  post(stamp, [this, text, language, stamp, done = std::move(done)](Highlighter &h) {
    auto r = std::make_shared<HlResult>(h.highlight(text, language));
    const QString key = resultKey(text, language);
    answer(
        stamp, [this, key, r] { results_.insert(key, new HlResult(*r), std::max<qsizetype>(1, key.size())); },
        done);
  });
}

void CodeWorker::detect(const QString &text, GenTicket::Stamp stamp,
                        std::function<void(std::optional<QString>)> done) {
  post(stamp, [this, text, stamp, done = std::move(done)](Highlighter &h) {
    const std::optional<QString> found = h.detect(text);
    answer(
        stamp,
        [this, text, found] {
          detected_.insert(text, new std::optional<QString>(found), std::max<qsizetype>(1, text.size()));
        },
        [found, done] { done(found); });
  });
}
