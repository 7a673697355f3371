#pragma once
// The start a note page makes for itself when it opens before the application core has finished
// its own: the login page's "Editor Demo Page" on a first run, shown while the start waits for
// the sign-in. Without it the page could not reach the server that holds the publication.
#include <qcoro/qcorotask.h>

/// When the core's start has not finished: the settings and the shortcut map where the start has
/// not made them yet, the scroll bar's marks of modified lines off for this run (not stored),
/// the server list where it is empty, a session (retried until one exists) and the notice
/// socket where it is not connected and a sign-in is stored. Nothing once the start is done.
QCoro::Task<> noteDlgReducedStart();
