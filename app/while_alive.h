#pragma once
// The wait of a coroutine that works for an object (a dialog, a panel, a screen): `co_await
// whileAlive(this, task)` hands back the task's result while the object lives. When the object
// went during the wait, the coroutine does not go on: the wait ends it with `DisposedError`,
// which unwinds it without a line after the wait touching the object, and which the guarded
// zone (`appSpawn`) only logs. A coroutine that must act when its owner went (release what it
// made meanwhile) checks for itself.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <type_traits>

#include "cobase/errormsg.h"

template <typename T>
QCoro::Task<T> whileAlive(const QObject *owner, QCoro::Task<T> task) {
  const QPointer<const QObject> alive(owner);
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    if (!alive) throw DisposedError("the owner of the wait went meanwhile");
  } else {
    T result = co_await std::move(task);
    if (!alive) throw DisposedError("the owner of the wait went meanwhile");
    co_return result;
  }
}
