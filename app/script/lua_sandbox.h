#pragma once
// The limits every script and inline expression of a note runs under. Notes come from other
// users, published pages and other devices, so their code is untrusted: the interpreter gets
// only the libraries that compute (base, table, string, math and four clock functions of os),
// reads text chunks only, and a run ends with an error once it has used its instruction budget,
// its time budget or its memory.
#include <QString>
#include <chrono>
#include <cstddef>

struct lua_State;
struct lua_Debug;

struct LuaLimits {
  /// Lua instructions one run may execute.
  long long instructions = 20'000'000;
  /// Wall-clock time one run may take, so that the UI thread is never held longer.
  std::chrono::milliseconds time{500};
  /// Bytes the whole interpreter may hold (its globals included).
  std::size_t memoryBytes = 64u << 20;
};

/// One sandboxed interpreter: its allocator, its budget hook and its libraries.
class LuaSandbox {
 public:
  explicit LuaSandbox(LuaLimits limits = {});
  ~LuaSandbox();
  LuaSandbox(const LuaSandbox &) = delete;
  LuaSandbox &operator=(const LuaSandbox &) = delete;

  /// The sandbox that made `ls`; null for an interpreter made elsewhere.
  static LuaSandbox *of(lua_State *ls);

  lua_State *state() const { return ls_; }
  const LuaLimits &limits() const { return limits_; }
  std::size_t memoryUsed() const { return used_; }

  /// Starts a run's budget: counts instructions and time from now.
  void budgetStart();
  /// Charges work that C functions do on the script's behalf (pattern matching) to the run's
  /// budget, as that many instructions. Once the budget is spent, throws std::runtime_error
  /// with the budget error, and the hook stops every further instruction. Before the first
  /// run's budget starts nothing is charged.
  void spend(long long instructions);
  /// Loads `code` as a text chunk (never a binary one) and calls it, keeping `results` values
  /// on the stack (LUA_MULTRET: all). Throws std::runtime_error with the interpreter's message.
  void call(const QString &code, const char *chunkName, int results);

  /// The text of the error that ends a run past its budget.
  static QString budgetErrorText(long long instructions);

 private:
  static void *alloc(void *ud, void *ptr, std::size_t osize, std::size_t nsize);
  static void countHook(lua_State *ls, lua_Debug *ar);
  static int safeLoad(lua_State *ls);
  /// Counts `instructions` and answers whether the budget is spent; the first time it is, the
  /// hook is set to fire on every instruction.
  bool charge(long long instructions);
  void openLibraries();

  LuaLimits limits_;
  lua_State *ls_ = nullptr;
  std::size_t used_ = 0;
  long long executed_ = 0;
  std::chrono::steady_clock::time_point deadline_{};
  bool exhausted_ = false;
  bool budgetStarted_ = false;
};
