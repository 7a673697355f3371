#pragma once
// Whole-file reads and writes for the configuration files of the data folder. A write goes to a
// temporary file beside the target and is renamed over it only when complete, so a crash or a
// full disk mid-write leaves the old file whole. Errors name the file and the reason.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

/// Replaces the file at `path` with `bytes`. `permissions` (when not zero) are set on the new
/// file before it takes the target's name. Throws std::runtime_error naming the file.
void safeFileWrite(const QString &path, const QByteArray &bytes,
                   QFileDevice::Permissions permissions = {});
/// The whole content of `path`. Throws std::runtime_error naming the file.
QByteArray safeFileRead(const QString &path);
/// Removes `path` when it exists. Throws std::runtime_error naming the file when it stays.
void safeFileRemove(const QString &path);
