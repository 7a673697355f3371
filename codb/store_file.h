#pragma once
// Writing the files the store keeps: the reason a write fails said plainly, and the copies kept
// beside a database (before a resync clears it, when it is found damaged), which take a name no
// other file has and are readable by their owner only, since they hold the user's notes.
#include <QFileDevice>
#include <QString>
#include <optional>

/// Writes all of `bytes` to the open `file`; the reason when it cannot ("the disk is full" when
/// that is why; a full disk first shows as a short write that sets no error).
std::optional<QString> fileWriteAll(QFileDevice &file, const QByteArray &bytes);

/// Why the last system call failed ("the disk is full" said plainly); `fallback` when it set no
/// error number. Callers clear errno before the call they ask about.
QString fileFailReason(const QString &fallback);

/// Creates an empty file in `folder` named `stem` + `ext`, or, when that name is taken,
/// `stem` + "-2" + `ext`, "-3"..., and returns its path. Each name is taken by an exclusive
/// create, so two callers never get the same file. The file is readable by its owner only.
/// Throws std::runtime_error naming the folder when no file can be made.
QString freshFileCreate(const QString &folder, const QString &stem, const QString &ext);

/// Copies the bytes of `from` into the existing file `to` (made by freshFileCreate). Throws
/// std::runtime_error naming the file that failed and why.
void fileCopyInto(const QString &from, const QString &to);
