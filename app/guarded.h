#pragma once
// The guarded zone of the application core: every task started without an awaiting caller goes
// through `appSpawn`, so no error escapes it unseen. An error reaches the zone's handler, which
// by default is the error hook `cuDevE` with the title "Error".
#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <functional>

using GuardedHandler = std::function<void(const std::exception &)>;

/// Runs `task` to its end without a caller waiting for it; an error it ends with goes to the
/// zone's handler. Returns at once when the task suspends.
void appSpawn(QCoro::Task<> task);

/// Replaces the zone's handler (an empty one restores `cuDevE`); returns the one it replaced.
GuardedHandler appSetGuardedHandler(GuardedHandler handler);

/// Hands `error` to the zone's handler; an error the handler itself raises is dropped.
void appGuardedError(const std::exception &error);
