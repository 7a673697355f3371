#pragma once
// Downloaded files: comparing them and showing a copy in the desktop's file manager. Apart from
// the text utilities because showing a file needs D-Bus and a process launcher.
#include <QString>
#include <functional>

/// True when both files exist and hold the same bytes.
bool compareFilesFull(const QString &pathA, const QString &pathB);

/// Puts a copy of `source` into `folder` and shows it in the file manager; answers its path.
/// `name` (which may come from a server) must be a plain file name. The copy keeps `name` only
/// when an identical file already has it; else it goes to the first "stem (n).ext" that is free
/// or already identical. Throws ErrorMsg for an unusable name or when no "(n)" up to 99998 is
/// usable, std::runtime_error when the copy fails; nothing is shown then.
QString copyImageAndView(const QString &source, const QString &folder, const QString &name);

/// What shows a file in the desktop's file manager. The default asks the freedesktop file
/// manager over D-Bus to select it and falls back to opening its folder. Tests install their
/// own; an empty function restores the default.
using FileShower = std::function<void(const QString &path)>;
void setFileShower(FileShower shower);
