#include "cobase/transport_error.h"

#include <cerrno>

TransportError::TransportError(int osError, const QString &text)
    : std::runtime_error(text.toStdString()), osError(osError) {}

int osErrorOf(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::HostNotFoundError:
      return kOsErrorHostLookup;
    case QAbstractSocket::ConnectionRefusedError:
      return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError:
      return ECONNRESET;
    case QAbstractSocket::SocketTimeoutError:
      return ETIMEDOUT;
    case QAbstractSocket::NetworkError:
      return ENETUNREACH;
    case QAbstractSocket::SocketAccessError:
      return EACCES;
    case QAbstractSocket::SocketResourceError:
      return ENOBUFS;
    case QAbstractSocket::AddressInUseError:
      return EADDRINUSE;
    default:
      return 0;
  }
}

int osErrorOf(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::HostNotFoundError:
      return kOsErrorHostLookup;
    case QNetworkReply::ConnectionRefusedError:
      return ECONNREFUSED;
    case QNetworkReply::RemoteHostClosedError:
      return ECONNRESET;
    case QNetworkReply::TimeoutError:
      return ETIMEDOUT;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return ENETUNREACH;
    default:
      return 0;
  }
}
