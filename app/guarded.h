#pragma once
// The guarded zone of the application core: every task started without an awaiting caller goes
// through `appSpawn`, so no error escapes it unseen. An error reaches the zone's handler, which
// by default is the error hook `cuDevE` with the title "Error".
#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

using GuardedHandler = std::function<void(const std::exception &)>;

/// Runs `task` to its end without a caller waiting for it; an error it ends with goes to the
/// zone's handler. Returns at once when the task suspends.
void appSpawn(QCoro::Task<> task);

/// Replaces the zone's handler (an empty one restores `cuDevE`); returns the one it replaced.
GuardedHandler appSetGuardedHandler(GuardedHandler handler);

/// Hands `error` to the zone's handler; an error the handler itself raises is dropped. A
/// `DisposedError` (a task whose owner a restart dropped) is only logged.
void appGuardedError(const std::exception &error);

/// A failed assertion of the screens: reported to the error hook, it is only logged.
class AssertionFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// The error hook of event handlers: an `AssertionFailure` is logged under "onError" with the
/// text "assertion"; any other error goes to `cuDevE` with the title "Error" and the message
/// "An error has occurred". An error raised while handling is dropped.
void appOnError(const std::exception &error);

/// Runs the event handler `handler` now; an error it throws goes to `appOnError` instead of
/// crossing the event loop.
void appGuard(const std::function<void()> &handler);
