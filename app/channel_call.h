#pragma once
// One awaited call on a method channel, shared by the application's channel clients.
#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariant>

#include "engine/method_channel.h"

/// Calls `method` on `channel` and gives its success value. An error reply or not-implemented
/// throws std::runtime_error whose text begins with `what` (how the caller's log names the call).
/// `channel` must outlive the call.
QCoro::Task<QVariant> channelCall(const MethodChannel &channel, QString method, QVariant arguments,
                                  QString what);
