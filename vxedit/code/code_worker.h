#pragma once
// Highlighting and language detection off the UI thread. A thread of its own runs a highlighter
// of its own (a script engine serves one thread only), one request after the other; answers come
// back to the UI thread as queued calls and are kept there by text, so a view built again finds
// them at once. A request whose stamp no longer counts is skipped, or its answer dropped.
#include <QCache>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "cobase/gen_ticket.h"
#include "vxedit/code/highlighter.h"

class CodeWorker : public QObject {
 public:
  /// The one worker of the process, made on first use on the UI thread; its thread and engine
  /// end with the application object.
  static CodeWorker &g();
  ~CodeWorker() override;

  /// The answer for `text` in `language` when it has come (UI thread only), else null.
  const HlResult *highlighted(const QString &text, const QString &language) const;
  /// The detected language of `text` when the answer has come (UI thread only), else null.
  const std::optional<QString> *detected(const QString &text) const;

  /// Highlights `text` in the registered `language`; `done` runs on the UI thread once the
  /// answer is kept, while `stamp` still counts.
  void highlight(const QString &text, const QString &language, GenTicket::Stamp stamp,
                 std::function<void()> done);
  /// Detects the language of `text` (as it is given: the caller caps it); `done` runs on the UI
  /// thread with the answer, while `stamp` still counts.
  void detect(const QString &text, GenTicket::Stamp stamp, std::function<void(std::optional<QString>)> done);

 private:
  CodeWorker();
  /// Runs `job` on the worker thread with its highlighter unless `stamp` no longer counts.
  void post(GenTicket::Stamp stamp, std::function<void(Highlighter &)> job);
  /// Runs `keep` on the UI thread, then `done` while `stamp` still counts.
  void answer(GenTicket::Stamp stamp, std::function<void()> keep, std::function<void()> done);

  QThread thread_;
  QObject *inThread_;                    // the worker thread's receiver of requests
  std::unique_ptr<Highlighter> engine_;  // made and deleted on the worker thread
  std::atomic<bool> closing_ = false;
  QCache<QString, HlResult> results_;  // UI thread: key language + '\1' + text
  QCache<QString, std::optional<QString>> detected_;
};
