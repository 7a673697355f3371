#pragma once
// A request that failed below HTTP: the host could not be looked up, the connection was refused,
// reset or timed out. The connection code tells these apart by the operating system's error
// number, the way the platform's own socket errors carry it.
#include <QAbstractSocket>
#include <QNetworkReply>
#include <stdexcept>

/// The resolver's "no address associated with the host name": the host lookup failed (the
/// network went away or the name has no address). The server connection closes and reopens its
/// notice socket on it.
inline constexpr int kOsErrorHostLookup = 7;

/// A transport failure of a request. `osError` is the operating system's error number of the
/// failure (kOsErrorHostLookup for a failed host lookup, ECONNREFUSED, ECONNRESET, ETIMEDOUT,
/// ENETUNREACH, ...), 0 when the socket gave no kind that maps to one (a TLS failure, a proxy's).
class TransportError : public std::runtime_error {
 public:
  TransportError(int osError, const QString &text);
  const int osError;
};

/// The error number of a socket failure of Qt's kind `e`; 0 for kinds without one.
int osErrorOf(QAbstractSocket::SocketError e);
/// The same for a failure Qt's HTTP client reports.
int osErrorOf(QNetworkReply::NetworkError e);
