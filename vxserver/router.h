#pragma once
// The command router: one request body in, one reply body out. It resolves the envelope's
// session, checks that the command may run with it, runs the handler, turns every failure into
// an {"err", "key"} reply and publishes the handler's notices once it returned (after commit).
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "vxserver/handlers.h"

namespace vxserver {

class Router {
 public:
  explicit Router(Services services);

  struct Outcome {
    std::string body;  // the reply's JSON text
    std::string type;  // the command's type when it is a known one, else "unknown"
    std::string code;  // "ok", the error key, or a push's reply code
    int64_t uid = 0;
    int64_t gid = 0;
  };
  /// Runs one command to its end on the calling thread (deferred work included).
  Outcome handle(std::string_view body, const std::string &ip);

  /// A command whose deferred work is still to run: `runWork` on any thread, then `complete`
  /// on the router's thread.
  struct Pending {
    Ctx ctx;
    Deferred deferred;
    Outcome out;
    std::exception_ptr error;
    void runWork();
  };
  /// Starts a command: its outcome, or the work still to run.
  std::variant<Outcome, std::shared_ptr<Pending>> begin(std::string_view body, const std::string &ip);
  /// `begin` in two steps, for a caller that reads a large body's text on another thread:
  /// `admit` routes the command by its head (`readHead` returns it or throws what reading it
  /// threw) and resolves its session, giving the refusal or the admitted command; `run` runs
  /// that with the parsed body (`parse` returns it or throws), as `begin` goes on.
  std::variant<Outcome, std::shared_ptr<Pending>> admit(const std::function<CommandHead()> &readHead,
                                                        const std::string &ip);
  std::variant<Outcome, std::shared_ptr<Pending>> run(std::shared_ptr<Pending> admitted,
                                                      const std::function<Json()> &parse);
  Outcome complete(Pending &p);

  /// The system user, the global group with its tag group, and the seeded publications; once.
  void seed();

  /// A notice socket of the session closed: it leaves its joint edits.
  void socketClosed(const std::string &sessionHash);
  /// Writes back the joint edits changed since the last call: editors in a joint edit never
  /// save, so a server that stops mid-edit loses at most one interval of their work.
  void jointStore();
  static constexpr int kJointStoreMs = 30'000;

  Env &env() { return env_; }
  Services &services() { return services_; }

 private:
  // The reply of a handler, its notices published; errors become error replies.
  void finish(Outcome &out, Ctx &ctx, const std::function<Json()> &run);
  Services services_;
  RateLimiter rates_;
  JointSessions joint_;
  HashQueue hashes_;
  Env env_;
};

}  // namespace vxserver
