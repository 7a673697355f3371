#pragma once
// The wait of a coroutine that works for an object (a dialog, a panel, a screen): `co_await
// whileAlive(this, task)` hands back the task's result while the object lives. When the object
// went during the wait, the coroutine does not go on: the wait ends it with `DisposedError`,
// which unwinds it without a line after the wait touching the object, and which the guarded
// zone (`appSpawn`) only logs. A wait that failed after the object went ends the same way, so
// no handler of the failure touches the object either. The task runs up to its first wait
// before the helper takes the object: what the task does before it first waits is the caller's
// to keep safe. A coroutine that must act when its owner went (release what it made meanwhile)
// checks for itself.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <type_traits>

#include "cobase/errormsg.h"

template <typename T>
QCoro::Task<T> whileAlive(const QObject *owner, QCoro::Task<T> task) {
  const QPointer<const QObject> alive(owner);
  const char *gone = "the owner of the wait went meanwhile";
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      if (!alive) throw DisposedError(gone);
    } else {
      T result = co_await std::move(task);
      if (!alive) throw DisposedError(gone);
      co_return result;
    }
  } catch (...) {
    if (!alive) throw DisposedError(gone);
    throw;
  }
}
