#pragma once
// Where the host's local servers put their sockets. Qt puts a bare name in the temporary
// folder, and a socket's path must fit the system's socket address (about a hundred bytes): a
// long TMPDIR would leave the host unable to listen, and then every start of an installation
// would think itself the first.
#include <QString>

/// The full path for the local socket `name`: in the temporary folder, as Qt would put it, or,
/// when that path is too long for a socket address, in the user's runtime folder or else /tmp.
/// The same environment always gives the same path, so a second start finds the first. Where
/// sockets have no path (Windows' named pipes), `name` itself.
QString localSocketPath(const QString &name);
