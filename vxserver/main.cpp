// vxserverd: the local server in the foreground.
//   vxserverd --listen 127.0.0.1:29018 --data DIR [--print-port] [--listen-public]
//             [--max-connections N] [--max-connections-per-address N] [--body-deadline SECONDS]
//             [--body-memory MIB]
// Port 0 picks a free port; --print-port prints the chosen one on standard output.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "vxserver/server.h"

namespace {

int signalPipe[2] = {-1, -1};

// Only a write is safe inside a signal handler; the event loop reads the pipe and quits.
void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

void quitOnSignals() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vxserverd"));
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("The Vellumix local server."));
  p.addHelpOption();
  p.addOption({QStringLiteral("listen"), QStringLiteral("Address and port (default 127.0.0.1:29018)."),
               QStringLiteral("host:port"), QStringLiteral("127.0.0.1:29018")});
  p.addOption({QStringLiteral("data"), QStringLiteral("The data folder."), QStringLiteral("dir")});
  p.addOption({QStringLiteral("print-port"), QStringLiteral("Print the port listened on.")});
  p.addOption({QStringLiteral("listen-public"), QStringLiteral("Allow an address other than the loopback.")});
  const vxserver::Limits defaults;
  p.addOption({QStringLiteral("max-connections"),
               QStringLiteral("Connections open at once (default %1).").arg(defaults.maxConnections),
               QStringLiteral("n")});
  p.addOption({QStringLiteral("max-connections-per-address"),
               QStringLiteral("Connections open at once from one address (default %1).")
                   .arg(defaults.maxConnectionsPerAddress),
               QStringLiteral("n")});
  p.addOption({QStringLiteral("body-deadline"),
               QStringLiteral("Seconds a request's body may take to arrive (default %1).")
                   .arg(defaults.bodyDeadlineMs / 1000),
               QStringLiteral("seconds")});
  p.addOption({QStringLiteral("body-memory"),
               QStringLiteral("Mebibytes of request and download bodies held at once (default %1).")
                   .arg(defaults.maxBodyBytesInFlight >> 20),
               QStringLiteral("MiB")});
  p.process(app);

  vxserver::Limits limits;
  // A count option: a whole number from 1 to `max`, or the default when not given.
  auto count = [&](const char *name, int max, int &into) {
    if (!p.isSet(QLatin1String(name))) return true;
    bool ok = false;
    const int v = p.value(QLatin1String(name)).toInt(&ok);
    if (!ok || v < 1 || v > max) {
      std::fprintf(stderr, "vxserverd: --%s wants a whole number from 1 to %d\n", name, max);
      return false;
    }
    into = v;
    return true;
  };
  int deadlineSec = limits.bodyDeadlineMs / 1000;
  int bodyMiB = int(limits.maxBodyBytesInFlight >> 20);
  if (!count("max-connections", 1'000'000, limits.maxConnections) ||
      !count("max-connections-per-address", 1'000'000, limits.maxConnectionsPerAddress) ||
      !count("body-deadline", 24 * 3600, deadlineSec) || !count("body-memory", 1'000'000, bodyMiB))
    return 2;
  limits.bodyDeadlineMs = deadlineSec * 1000;
  limits.maxBodyBytesInFlight = int64_t(bodyMiB) << 20;

  const QString listen = p.value(QStringLiteral("listen"));
  const int colon = listen.lastIndexOf(':');
  bool portOk = false;
  const uint port = colon > 0 ? listen.mid(colon + 1).toUInt(&portOk) : 0;
  QString host = colon > 0 ? listen.left(colon) : QString();
  if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
  const QHostAddress address(host);
  if (!portOk || port > 65535 || address.isNull()) {
    std::fprintf(stderr, "vxserverd: --listen wants host:port, such as 127.0.0.1:29018\n");
    return 2;
  }
  if (!p.isSet(QStringLiteral("data"))) {
    std::fprintf(stderr, "vxserverd: --data DIR is required\n");
    return 2;
  }
  if (!address.isLoopback()) {
    if (!p.isSet(QStringLiteral("listen-public"))) {
      std::fprintf(stderr, "vxserverd: %s is not a loopback address; add --listen-public to listen there\n",
                   qPrintable(host));
      return 2;
    }
    std::fprintf(stderr,
                 "vxserverd: warning: listening on %s over plain HTTP; put a TLS proxy in front of it\n",
                 qPrintable(host));
  }

  try {
    vxserver::ServerOptions options;
    options.dataDir = p.value(QStringLiteral("data")).toStdString();
    options.address = address;
    options.port = quint16(port);
    options.limits = limits;
    vxserver::VxServer server(options);
    QString error;
    if (!server.start(&error)) {
      std::fprintf(stderr, "vxserverd: cannot listen on %s: %s\n", qPrintable(listen), qPrintable(error));
      return 1;
    }
    if (p.isSet(QStringLiteral("print-port"))) {
      std::printf("%u\n", unsigned(server.port()));
      std::fflush(stdout);
    }
    std::fprintf(stderr, "vxserverd: listening on %s\n", server.baseUrl().c_str());
    quitOnSignals();
    return app.exec();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "vxserverd: %s\n", e.what());
    return 1;
  }
}
