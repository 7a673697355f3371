#pragma once
// Whole-file reads and writes for the configuration files of the data folder. A write goes to a
// temporary file beside the target and is renamed over it only when complete, so a crash or a
// full disk mid-write leaves the old file whole. Errors name the file and the reason.
//
// Everything written here holds the user's notes, settings or login, so files and folders are
// made readable by their owner only, whatever the process's umask.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

/// Owner read and write: the mode of every file the store writes.
inline constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
/// Owner read, write and enter: the mode of the data folder and the work folders.
inline constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

/// Replaces the file at `path` with `bytes`, the new file private to the user. Throws
/// std::runtime_error naming the file ("the disk is full" when that is why).
void safeFileWrite(const QString &path, const QByteArray &bytes);
/// The whole content of `path`. Throws std::runtime_error naming the file.
QByteArray safeFileRead(const QString &path);
/// Removes `path` when it exists. Throws std::runtime_error naming the file when it stays.
void safeFileRemove(const QString &path);
/// Makes the folder `path` (its missing parents as the umask gives) and makes it, new or
/// already there, private to the user. Throws std::runtime_error naming the folder.
void privateFolderMake(const QString &path);
