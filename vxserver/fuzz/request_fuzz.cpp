// Fuzz target of the HTTP request reader and the command router: the input is split into
// chunks as a network would deliver it, every complete request to /cmd runs through the router
// on a scratch database. Two users are signed in from the start: "@S1" and "@S2" in a body
// stand for their sessions, so that inputs reach the commands behind the session check, and
// one user's commands meet the other's data. Built for libFuzzer with clang; with another
// compiler the driver in fuzz_driver.cpp runs it over generated inputs for a fixed time.
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vxserver/file_blob_store.h"
#include "vxserver/http_request.h"
#include "vxserver/router.h"
#include "vxserver/sqlite_store.h"

namespace {

struct FixedClock : vxserver::Clock {
  int64_t nowMs() override { return 1'800'000'000'000; }
};

struct NullBus : vxserver::NoticeBus {
  void publish(const vxserver::Notice &) override {}
  void sessionsChanged(int64_t) override {}
};

// One scratch server core for the whole run: state left by one input is part of the next one's
// world, as on a real server.
struct Core {
  QTemporaryDir dir;
  FixedClock clock;
  NullBus bus;
  std::unique_ptr<vxserver::SqliteStore> store;
  std::unique_ptr<vxserver::FileBlobStore> blobs;
  std::unique_ptr<vxserver::Router> router;
  Core() {
    store = std::make_unique<vxserver::SqliteStore>(dir.filePath("server.db").toStdString());
    blobs = std::make_unique<vxserver::FileBlobStore>(dir.path().toStdString());
    vxserver::Limits limits;
    limits.maxCmdBytes = 1 << 20;
    router = std::make_unique<vxserver::Router>(
        vxserver::Services{*store,
                           bus,
                           *blobs,
                           clock,
                           {"http://127.0.0.1:1", "fuzz-key", vxserver::PwHashCost::minimum(), limits}});
    router->seed();
    for (const char *email : {"one@fuzz.invalid", "two@fuzz.invalid"}) sessions.push_back(signIn(email));
  }

  std::string run(const Json &cmd) { return router->handle(cmd.dump(), "127.0.0.1").body; }
  std::string signIn(const std::string &email) {
    const std::string s =
        Json::parse(run({{"type", "httpInit"}, {"devType", "win"}, {"session", nullptr}}))["session"];
    run({{"type", "reg"},
         {"email", email},
         {"authen", "password1"},
         {"phone", ""},
         {"name", ""},
         {"session", s}});
    run({{"type", "login"}, {"email", email}, {"authen", "password1"}, {"session", s}});
    return s;
  }
  // The body with "@S1" and "@S2" replaced by the sessions of the two users.
  std::string withSessions(std::string body) const {
    for (size_t i = 0; i < sessions.size(); ++i) {
      const std::string mark = "@S" + std::to_string(i + 1);
      for (size_t at = body.find(mark); at != std::string::npos;
           at = body.find(mark, at + sessions[i].size()))
        body.replace(at, mark.size(), sessions[i]);
    }
    return body;
  }

  std::vector<std::string> sessions;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Core core;
  if (size == 0) return 0;
  // The first byte picks the chunk size, so the fuzzer explores how requests are split.
  const size_t chunk = 1 + data[0] % 64;
  std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
  vxserver::HttpRequestReader reader(16 * 1024, [](const vxserver::HttpRequest &r) -> int64_t {
    return r.method == "POST" && r.target == "/cmd" ? 1 << 20 : 0;
  });
  while (!rest.empty()) {
    const std::string_view piece = rest.substr(0, chunk);
    rest.remove_prefix(piece.size());
    reader.feed(piece);
    while (reader.state() == vxserver::HttpRequestReader::State::done) {
      const vxserver::HttpRequest req = reader.take();
      if (req.target == "/cmd" && req.method == "POST")
        core.router->handle(core.withSessions(req.body), "127.0.0.1");
    }
    if (reader.state() == vxserver::HttpRequestReader::State::failed) break;
  }
  return 0;
}
