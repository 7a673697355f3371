#pragma once
// How the user drives the application: mouse and keyboard, or touch. The settings hold the
// current one and every editor controller takes it, so it lives where both can reach it.
#include <QString>

/// Mouse: desktop input (keyboard events may come through the native channel); touch: the soft
/// keyboard and its slower settling.
enum class InterfaceMode { mouse, touch };

/// "InterfaceMode.mouse" or "InterfaceMode.touch".
inline QString toString(InterfaceMode v) {
  return v == InterfaceMode::mouse ? QStringLiteral("InterfaceMode.mouse")
                                   : QStringLiteral("InterfaceMode.touch");
}
