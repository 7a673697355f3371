#pragma once
// A local address that refuses connections, for the cases of a server that is down. A fixed
// port (1, say) refuses only while nothing listens there, and a silent program on it makes
// every such case wait for the client's time-out; a socket bound to a free port and never
// listening refuses for sure, and holds the port so that nothing else takes it meanwhile.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>

class RefusedPort {
 public:
  RefusedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &size) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~RefusedPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusedPort(const RefusedPort &) = delete;
  RefusedPort &operator=(const RefusedPort &) = delete;

  /// The address as a server's base, "http://127.0.0.1:<port>".
  QString httpBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

 private:
  int fd_ = -1;
  quint16 port_ = 0;
};
