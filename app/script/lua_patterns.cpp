#include "app/script/lua_patterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <lua.hpp>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "app/script/lua_sandbox.h"

namespace {

constexpr int kMaxDepth = 200;    // the stock library's limit of nested pattern items
constexpr int kMaxCaptures = 32;  // and of captures
constexpr std::ptrdiff_t kCapUnfinished = -1;
constexpr std::ptrdiff_t kCapPosition = -2;
constexpr char kEsc = '%';
constexpr const char *kSpecials = "^$*+?.([%-";
// Steps between two charges to the budget: each charge reads the clock.
constexpr long long kChargeEvery = 1000;
// Bytes a comparison of text costs as one step.
constexpr long long kBytesPerStep = 16;

unsigned char uc(char c) {
  return static_cast<unsigned char>(c);
}

/// A fault of the pattern or of its use. Raised as the stock library raises it: with the place
/// of the script's call in front.
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void patternFail(const std::string &message) {
  throw PatternError(message);
}

/// `luaGuarded` for the pattern functions: a PatternError carries the caller's place, as the
/// stock library's errors do; any other failure (the budget) is raised as its text alone.
template <lua_CFunction Body>
int patternGuarded(lua_State *ls) {
  try {
    return Body(ls);
  } catch (const PatternError &e) {
    luaL_where(ls, 1);
    lua_pushstring(ls, e.what());
    lua_concat(ls, 2);
  } catch (const std::exception &e) {
    lua_pushstring(ls, e.what());
  }
  return lua_error(ls);
}

// The state of one matching, as the interpreter's matcher keeps it, plus the steps not charged
// yet. It lives across interpreter calls that may long-jump (gsub's replacement function, the
// gmatch iterator's userdata), so it holds nothing with a destructor.
struct Matcher {
  const char *srcInit = nullptr;
  const char *srcEnd = nullptr;
  const char *patEnd = nullptr;
  LuaSandbox *sandbox = nullptr;
  int depth = kMaxDepth;
  int level = 0;
  long long steps = 0;
  struct Capture {
    const char *init;
    std::ptrdiff_t len;
  } capture[kMaxCaptures];

  void prepare(lua_State *ls, const char *s, std::size_t sLen, const char *p, std::size_t pLen) {
    sandbox = LuaSandbox::of(ls);
    depth = kMaxDepth;
    srcInit = s;
    srcEnd = s + sLen;
    patEnd = p + pLen;
  }
  /// Before each attempt. A failed attempt may have thrown out of `match` and left `depth` low.
  void restart() {
    level = 0;
    depth = kMaxDepth;
  }

  void step(long long n = 1) {
    steps += n;
    if (steps >= kChargeEvery) flush();
  }
  /// Charges the steps counted so far; throws the budget error once it is spent.
  void flush() {
    long long n = steps;
    steps = 0;
    if (sandbox && n) sandbox->spend(n);
  }

  int checkCapture(int l) const {
    l -= '1';
    if (l < 0 || l >= level || capture[l].len == kCapUnfinished)
      patternFail("invalid capture index %" + std::to_string(l + 1));
    return l;
  }
  int captureToClose() const {
    for (int l = level - 1; l >= 0; --l)
      if (capture[l].len == kCapUnfinished) return l;
    patternFail("invalid pattern capture");
  }

  const char *classEnd(const char *p) const {
    switch (*p++) {
      case kEsc:
        if (p == patEnd) patternFail("malformed pattern (ends with '%')");
        return p + 1;
      case '[':
        if (*p == '^') p++;
        do {  // up to the closing ']'; an escape may hide one
          if (p == patEnd) patternFail("malformed pattern (missing ']')");
          if (*(p++) == kEsc && p < patEnd) p++;
        } while (*p != ']');
        return p + 1;
      default:
        return p;
    }
  }

  static bool matchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
      case 'a':
        res = std::isalpha(c);
        break;
      case 'c':
        res = std::iscntrl(c);
        break;
      case 'd':
        res = std::isdigit(c);
        break;
      case 'g':
        res = std::isgraph(c);
        break;
      case 'l':
        res = std::islower(c);
        break;
      case 'p':
        res = std::ispunct(c);
        break;
      case 's':
        res = std::isspace(c);
        break;
      case 'u':
        res = std::isupper(c);
        break;
      case 'w':
        res = std::isalnum(c);
        break;
      case 'x':
        res = std::isxdigit(c);
        break;
      case 'z':
        res = (c == 0);
        break;
      default:
        return cl == c;
    }
    return std::isupper(cl) ? !res : res;
  }

  // `p` at the '[', `ec` at the closing ']'.
  static bool matchBracketClass(int c, const char *p, const char *ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
      sig = false;
      p++;
    }
    while (++p < ec) {
      if (*p == kEsc) {
        p++;
        if (matchClass(c, uc(*p))) return sig;
      } else if (*(p + 1) == '-' && p + 2 < ec) {
        p += 2;
        if (uc(*(p - 2)) <= c && c <= uc(*p)) return sig;
      } else if (uc(*p) == c) {
        return sig;
      }
    }
    return !sig;
  }

  bool singleMatch(const char *s, const char *p, const char *ep) const {
    if (s >= srcEnd) return false;
    int c = uc(*s);
    switch (*p) {
      case '.':
        return true;
      case kEsc:
        return matchClass(c, uc(*(p + 1)));
      case '[':
        return matchBracketClass(c, p, ep - 1);
      default:
        return uc(*p) == c;
    }
  }

  const char *matchBalance(const char *s, const char *p) {
    if (p >= patEnd - 1) patternFail("malformed pattern (missing arguments to '%b')");
    if (*s != *p) return nullptr;
    char b = *p, e = *(p + 1);
    int open = 1;
    while (++s < srcEnd) {
      step();
      if (*s == e) {
        if (--open == 0) return s + 1;
      } else if (*s == b) {
        open++;
      }
    }
    return nullptr;
  }

  const char *maxExpand(const char *s, const char *p, const char *ep) {
    std::ptrdiff_t i = 0;
    while (singleMatch(s + i, p, ep)) {
      step();
      i++;
    }
    for (; i >= 0; --i) {  // the longest run first, then one repetition less each time
      const char *res = match(s + i, ep + 1);
      if (res) return res;
    }
    return nullptr;
  }

  const char *minExpand(const char *s, const char *p, const char *ep) {
    for (;;) {
      const char *res = match(s, ep + 1);
      if (res) return res;
      if (!singleMatch(s, p, ep)) return nullptr;
      s++;
    }
  }

  const char *startCapture(const char *s, const char *p, std::ptrdiff_t what) {
    if (level >= kMaxCaptures) patternFail("too many captures");
    capture[level].init = s;
    capture[level].len = what;
    level++;
    const char *res = match(s, p);
    if (!res) level--;
    return res;
  }

  const char *endCapture(const char *s, const char *p) {
    int l = captureToClose();
    capture[l].len = s - capture[l].init;
    const char *res = match(s, p);
    if (!res) capture[l].len = kCapUnfinished;
    return res;
  }

  const char *matchCapture(const char *s, int l) {
    l = checkCapture(l);
    auto len = std::size_t(capture[l].len);
    step(1 + (long long)(len) / kBytesPerStep);
    if (std::size_t(srcEnd - s) >= len && std::memcmp(capture[l].init, s, len) == 0) return s + len;
    return nullptr;
  }

  /// The end of the match of the pattern from `p` at `s`, or null. Throws on a malformed
  /// pattern, past the nesting limit and once the budget is spent.
  const char *match(const char *s, const char *p) {
    if (depth-- == 0) patternFail("pattern too complex");
    for (;;) {  // tail calls of the pattern's next item go round this loop
      step();
      if (p == patEnd) break;
      if (*p == '(') {
        s = *(p + 1) == ')' ? startCapture(s, p + 2, kCapPosition) : startCapture(s, p + 1, kCapUnfinished);
        break;
      }
      if (*p == ')') {
        s = endCapture(s, p + 1);
        break;
      }
      if (*p == '$' && p + 1 == patEnd) {
        s = s == srcEnd ? s : nullptr;
        break;
      }
      if (*p == kEsc && *(p + 1) == 'b') {
        s = matchBalance(s, p + 2);
        if (!s) break;
        p += 4;
        continue;
      }
      if (*p == kEsc && *(p + 1) == 'f') {
        p += 2;
        if (*p != '[') patternFail("missing '[' after '%f' in pattern");
        const char *ep = classEnd(p);
        char previous = s == srcInit ? '\0' : *(s - 1);
        if (!matchBracketClass(uc(previous), p, ep - 1) && matchBracketClass(uc(*s), p, ep - 1)) {
          p = ep;
          continue;
        }
        s = nullptr;
        break;
      }
      if (*p == kEsc && std::isdigit(uc(*(p + 1)))) {
        s = matchCapture(s, uc(*(p + 1)));
        if (!s) break;
        p += 2;
        continue;
      }
      // A single-character class with an optional repetition suffix.
      const char *ep = classEnd(p);
      if (!singleMatch(s, p, ep)) {
        if (*ep == '*' || *ep == '?' || *ep == '-') {  // may match empty
          p = ep + 1;
          continue;
        }
        s = nullptr;
        break;
      }
      if (*ep == '?') {
        const char *res = match(s + 1, ep + 1);
        if (res) {
          s = res;
          break;
        }
        p = ep + 1;
        continue;
      }
      if (*ep == '+' || *ep == '*') {
        s = maxExpand(*ep == '+' ? s + 1 : s, p, ep);
        break;
      }
      if (*ep == '-') {
        s = minExpand(s, p, ep);
        break;
      }
      s++;
      p = ep;
    }
    depth++;
    return s;
  }

  void pushOneCapture(lua_State *ls, int i, const char *s, const char *e) const {
    if (i >= level) {
      if (i != 0) patternFail("invalid capture index %" + std::to_string(i + 1));
      lua_pushlstring(ls, s, std::size_t(e - s));  // no captures: the whole match
      return;
    }
    std::ptrdiff_t l = capture[i].len;
    if (l == kCapUnfinished) patternFail("unfinished capture");
    if (l == kCapPosition)
      lua_pushinteger(ls, (capture[i].init - srcInit) + 1);
    else
      lua_pushlstring(ls, capture[i].init, std::size_t(l));
  }

  /// Pushes the captures (the whole match when there are none and `s` is set); answers how many.
  int pushCaptures(lua_State *ls, const char *s, const char *e) const {
    int n = (level == 0 && s) ? 1 : level;
    luaL_checkstack(ls, n, "too many captures");
    for (int i = 0; i < n; ++i) pushOneCapture(ls, i, s, e);
    return n;
  }
};
static_assert(std::is_trivially_destructible_v<Matcher>);

lua_Integer relativePosition(lua_Integer pos, std::size_t len) {
  if (pos >= 0) return pos;
  if (0u - std::size_t(pos) > len) return 0;
  return lua_Integer(len) + pos + 1;
}

// Whether the pattern has no special character (it may hold zero bytes).
bool noSpecials(const char *p, std::size_t len) {
  std::size_t upto = 0;
  do {
    if (std::strpbrk(p + upto, kSpecials)) return false;
    upto += std::strlen(p + upto) + 1;
  } while (upto <= len);
  return true;
}

const char *plainFind(Matcher &m, const char *s1, std::size_t l1, const char *s2, std::size_t l2) {
  if (l2 == 0) return s1;
  if (l2 > l1) return nullptr;
  l2--;  // the first byte is found by memchr
  l1 -= l2;
  const char *init;
  while (l1 > 0 && (init = static_cast<const char *>(std::memchr(s1, *s2, l1))) != nullptr) {
    m.step(1 + (long long)(l2) / kBytesPerStep);
    init++;
    if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
    l1 -= std::size_t(init - s1);
    s1 = init;
  }
  return nullptr;
}

int findAux(lua_State *ls, bool find) {
  std::size_t sLen, pLen;
  const char *s = luaL_checklstring(ls, 1, &sLen);
  const char *p = luaL_checklstring(ls, 2, &pLen);
  lua_Integer init = relativePosition(luaL_optinteger(ls, 3, 1), sLen);
  if (init < 1) init = 1;
  if (init > lua_Integer(sLen) + 1) {  // starts after the end: nothing to find
    lua_pushnil(ls);
    return 1;
  }
  Matcher m;
  if (find && (lua_toboolean(ls, 4) || noSpecials(p, pLen))) {
    m.prepare(ls, s, sLen, p, pLen);
    const char *s2 = plainFind(m, s + init - 1, sLen - std::size_t(init) + 1, p, pLen);
    m.flush();
    if (s2) {
      lua_pushinteger(ls, (s2 - s) + 1);
      lua_pushinteger(ls, lua_Integer(s2 - s) + lua_Integer(pLen));
      return 2;
    }
    lua_pushnil(ls);
    return 1;
  }
  const char *s1 = s + init - 1;
  bool anchor = *p == '^';
  if (anchor) {
    p++;
    pLen--;
  }
  m.prepare(ls, s, sLen, p, pLen);
  do {
    m.restart();
    const char *res = m.match(s1, p);
    if (res) {
      m.flush();
      if (find) {
        lua_pushinteger(ls, (s1 - s) + 1);
        lua_pushinteger(ls, res - s);
        return m.pushCaptures(ls, nullptr, nullptr) + 2;
      }
      return m.pushCaptures(ls, s1, res);
    }
  } while (s1++ < m.srcEnd && !anchor);
  m.flush();
  lua_pushnil(ls);
  return 1;
}

int strFind(lua_State *ls) {
  return findAux(ls, true);
}
int strMatch(lua_State *ls) {
  return findAux(ls, false);
}

// The iterator of gmatch, in a userdata that its closure keeps beside the subject and pattern.
struct GmatchState {
  const char *src;
  const char *pattern;
  const char *lastMatch;
  Matcher m;
};
static_assert(std::is_trivially_destructible_v<GmatchState>);

int gmatchNext(lua_State *ls) {
  auto *gm = static_cast<GmatchState *>(lua_touserdata(ls, lua_upvalueindex(3)));
  for (const char *src = gm->src; src <= gm->m.srcEnd; src++) {
    gm->m.restart();
    const char *e = gm->m.match(src, gm->pattern);
    if (e && e != gm->lastMatch) {
      gm->src = gm->lastMatch = e;
      gm->m.flush();
      return gm->m.pushCaptures(ls, src, e);
    }
  }
  gm->m.flush();
  return 0;
}

int strGmatch(lua_State *ls) {
  std::size_t sLen, pLen;
  const char *s = luaL_checklstring(ls, 1, &sLen);
  const char *p = luaL_checklstring(ls, 2, &pLen);
  lua_settop(ls, 2);  // the closure keeps subject and pattern alive
  auto *gm = static_cast<GmatchState *>(lua_newuserdata(ls, sizeof(GmatchState)));
  new (gm) GmatchState{s, p, nullptr, Matcher{}};
  gm->m.prepare(ls, s, sLen, p, pLen);
  lua_pushcclosure(ls, &patternGuarded<&gmatchNext>, 3);
  return 1;
}

// Appends the replacement text (argument 3) with its %0..%9 and %% filled in.
void addReplacementText(lua_State *ls, Matcher &m, luaL_Buffer *b, const char *s, const char *e) {
  std::size_t len;
  const char *text = lua_tolstring(ls, 3, &len);
  for (std::size_t i = 0; i < len; i++) {
    m.step();
    if (text[i] != kEsc) {
      luaL_addchar(b, text[i]);
      continue;
    }
    i++;
    if (!std::isdigit(uc(text[i]))) {
      if (text[i] != kEsc) patternFail("invalid use of '%' in replacement string");
      luaL_addchar(b, text[i]);
    } else if (text[i] == '0') {
      luaL_addlstring(b, s, std::size_t(e - s));
    } else {
      m.pushOneCapture(ls, text[i] - '1', s, e);
      luaL_tolstring(ls, -1, nullptr);  // a position capture is a number
      lua_remove(ls, -2);
      luaL_addvalue(b);
    }
  }
}

void addReplacement(lua_State *ls, Matcher &m, luaL_Buffer *b, const char *s, const char *e, int kind) {
  if (kind == LUA_TFUNCTION) {
    lua_pushvalue(ls, 3);
    int n = m.pushCaptures(ls, s, e);
    m.flush();  // the function's own instructions are counted by the hook
    lua_call(ls, n, 1);
  } else if (kind == LUA_TTABLE) {
    m.pushOneCapture(ls, 0, s, e);
    lua_gettable(ls, 3);
  } else {
    addReplacementText(ls, m, b, s, e);
    return;
  }
  if (!lua_toboolean(ls, -1)) {  // nil or false keep the matched text
    lua_pop(ls, 1);
    lua_pushlstring(ls, s, std::size_t(e - s));
  } else if (!lua_isstring(ls, -1)) {
    patternFail(std::string("invalid replacement value (a ") + luaL_typename(ls, -1) + ")");
  }
  luaL_addvalue(b);
}

int strGsub(lua_State *ls) {
  std::size_t srcLen, pLen;
  const char *src = luaL_checklstring(ls, 1, &srcLen);
  const char *p = luaL_checklstring(ls, 2, &pLen);
  const char *lastMatch = nullptr;
  int kind = lua_type(ls, 3);
  lua_Integer maxRepl = luaL_optinteger(ls, 4, lua_Integer(srcLen) + 1);
  luaL_argcheck(ls, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
                3, "string/function/table expected");
  bool anchor = *p == '^';
  if (anchor) {
    p++;
    pLen--;
  }
  Matcher m;
  m.prepare(ls, src, srcLen, p, pLen);
  luaL_Buffer b;
  luaL_buffinit(ls, &b);
  lua_Integer n = 0;
  while (n < maxRepl) {
    m.restart();
    const char *e = m.match(src, p);
    if (e && e != lastMatch) {
      n++;
      addReplacement(ls, m, &b, src, e, kind);
      src = lastMatch = e;
    } else if (src < m.srcEnd) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  m.flush();
  luaL_addlstring(&b, src, std::size_t(m.srcEnd - src));
  luaL_pushresult(&b);
  lua_pushinteger(ls, n);
  return 2;
}

}  // namespace

void luaPatternsInstall(lua_State *ls) {
  lua_getglobal(ls, LUA_STRLIBNAME);
  if (!lua_istable(ls, -1)) {
    lua_pop(ls, 1);
    throw std::logic_error("the string library must be open before its patterns are replaced");
  }
  const luaL_Reg functions[] = {{"find", &patternGuarded<&strFind>},
                                {"match", &patternGuarded<&strMatch>},
                                {"gmatch", &patternGuarded<&strGmatch>},
                                {"gsub", &patternGuarded<&strGsub>},
                                {nullptr, nullptr}};
  luaL_setfuncs(ls, functions, 0);
  lua_pop(ls, 1);
}
