#include "vxserver/files.h"

#include "vxserver/hidden_controls.h"
#include "vxserver/share_store.h"

namespace vxserver {

namespace {

// A name goes only into the database and a Content-Disposition, never into a path; names that
// look like paths or carry control characters are refused all the same, and so are names that
// direction controls make show another extension than they have.
void checkFileName(const std::string &name) {
  bool bad = name.empty() || name.size() > 255 || name == "." || name == ".." || hasHiddenControls(name);
  for (unsigned char c : name) bad = bad || c == '/' || c == '\\' || c == '"';
  if (bad) throw ApiError("badCmd", "\"name\" is not a file name");
}

std::string newTransfer(Env &env, int64_t fid, const char *kind) {
  const std::string token = newToken();
  const int64_t now = env.s.clock.nowSec();
  // A token that was never used would stay for ever: every address handed out would grow the
  // database.
  env.s.store.dropExpiredTransferTokens(now);
  env.s.store.insertTransferToken(sha256Hex(token), {fid, kind, now + env.limits().transferTokenSec});
  return token;
}

// The file of a transfer token of `kind` that has not expired; the token is used up either way.
std::optional<FileRow> takeTransfer(Env &env, const std::string &token, const char *kind) {
  std::optional<TransferToken> t;
  env.s.store.transaction([&] { t = env.s.store.takeTransferToken(sha256Hex(token)); });
  if (!t || t->kind != kind || t->expires < env.s.clock.nowSec()) return std::nullopt;
  return env.s.store.file(t->fid);
}

std::string headerParam(const std::string &header, const std::string &param) {
  const std::string needle = param + "=";
  size_t at = header.find(needle);
  if (at == std::string::npos) return "";
  at += needle.size();
  if (at < header.size() && header[at] == '"') {
    const size_t end = header.find('"', at + 1);
    return end == std::string::npos ? "" : header.substr(at + 1, end - at - 1);
  }
  const size_t end = header.find_first_of("; \r\n", at);
  return header.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

std::string fileSig(const std::string &hmacKey, int64_t fid) {
  return hmacHex(hmacKey, "file:" + std::to_string(fid));
}

Json cmdFileUpload(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t groupUid = a.integer("groupUid");
  a.integer("referId");
  const std::string name = a.text("name");
  const int64_t size = a.integer("size");
  a.text("attr");
  const std::string grpT = a.text("grpT");
  const int64_t w = a.integer("w"), h = a.integer("h");
  checkFileName(name);
  if (size < 0 || size > env.limits().maxUploadBytes) throw ApiError("fileTooLarge", "the file is too large");
  int64_t scope = 0;
  if (grpT == "g" || grpT == "c") {
    scope = resolveGroup(env, ctx, groupUid).gid;
  } else if (grpT == "b") {
    // A board's files go into its posts: only those who may write there upload them.
    needBoardWriter(env, ctx, groupUid);
    scope = groupUid;
  } else if (grpT != "u") {
    throw ApiError("noRight", "files of this kind cannot be uploaded here");
  }
  int64_t fid = 0;
  std::string token;
  const int64_t now = env.s.clock.nowSec();
  env.s.store.transaction([&] {
    // A file whose upload never came held its declared size of the quota for ever; once its
    // address expired it can never come.
    env.s.store.abandonPendingFiles(now - env.limits().transferTokenSec);
    if (env.s.store.usedBytes(ctx.uid()) + size > env.limits().quotaBytes)
      throw ApiError("quotaExceeded", "the storage quota is used up");
    fid = env.s.store.insertFile({0, ctx.uid(), grpT, scope, name, size, w, h, "", false, now});
    token = newTransfer(env, fid, "up");
  });
  const Json key{{"method", "https"},
                 {"groupUid", groupUid},
                 {"dataId", fid},
                 {"name", name},
                 {"size", size},
                 {"preview", ""},
                 {"grpT", grpT},
                 {"w", w},
                 {"h", h},
                 {"serUid", 1},
                 {"sig", fileSig(env.s.config.hmacKey, fid)}};
  return Json{{"method", "https"},
              {"url", env.s.config.baseUrl + "/file/up/" + token},
              {"key", key.dump()},
              {"ts", now}};
}

namespace {

// Whether the caller may read `f` now: its owner; a member of the room or chat it was uploaded
// to, while a member; a reader of its board; for a file of the owner's own notes, a user whom
// the owner shares notes with, while a share lasts. The signed key only names the file: it
// was handed to whoever could read it once, and outlives that right.
bool mayRead(Env &env, Ctx &ctx, const FileRow &f) {
  if (f.owner == ctx.uid()) return true;
  if (f.grpT == "g" || f.grpT == "c") {
    const std::optional<GroupRow> g = env.s.store.group(f.scope);
    return g && (g->kind == GroupKind::global || env.s.store.isMember(g->gid, ctx.uid()));
  }
  if (f.grpT == "b") return mayReadBoard(env, ctx, f.scope);
  const std::optional<int64_t> from = env.s.store.personalGroup(f.owner),
                               to = env.s.store.personalGroup(ctx.uid());
  return from && to && env.s.store.shares().sharesInto(*from, *to);
}

}  // namespace

Json cmdFileDownload(Env &env, const CmdArgs &a, Ctx &ctx) {
  a.integer("groupUid");
  a.text("fType");
  // The key names the file by the signature the server gave it (the client sends groupUid 0);
  // the right to read it is the caller's own.
  const Json key = readJson(a.jsonObjectText("key", 64 * 1024, env.limits().maxJsonDepth));
  const std::optional<FileRow> f = fileOfKey(env, key);
  // A missing file is an error, never an address: the client takes any body whatever the status.
  if (!f) throw ApiError("fileNotFound", "no such file");
  if (!mayRead(env, ctx, *f)) throw ApiError("noRight", "the file is not one you may read");
  return Json{{"method", "https"}, {"url", fileDownloadUrl(env, f->fid)}};
}

std::optional<FileRow> fileOfKey(Env &env, const Json &key) {
  if (!key.is_object()) return std::nullopt;
  const auto fidIt = key.find("dataId");
  const auto sigIt = key.find("sig");
  if (fidIt == key.end() || !fidIt->is_number_integer() || sigIt == key.end() || !sigIt->is_string())
    return std::nullopt;
  const int64_t fid = fidIt->get<int64_t>();
  if (!equalConstTime(sigIt->get<std::string>(), fileSig(env.s.config.hmacKey, fid))) return std::nullopt;
  std::optional<FileRow> f = env.s.store.file(fid);
  if (!f || !f->complete) return std::nullopt;
  return f;
}

std::string fileDownloadUrl(Env &env, int64_t fid) {
  std::string token;
  env.s.store.transaction([&] { token = newTransfer(env, fid, "dl"); });
  return env.s.config.baseUrl + "/file/dl/" + token;
}

std::optional<std::string_view> multipartPart(const std::string &contentType, const std::string &body,
                                              const std::string &name) {
  const std::string boundary = headerParam(contentType, "boundary");
  if (boundary.empty() || contentType.find("multipart/form-data") == std::string::npos) return std::nullopt;
  const std::string delim = "--" + boundary;
  size_t at = body.find(delim);
  while (at != std::string::npos) {
    const size_t headStart = at + delim.size() + 2;  // past CR LF
    if (headStart > body.size() || body.compare(at + delim.size(), 2, "--") == 0) return std::nullopt;
    const size_t headEnd = body.find("\r\n\r\n", headStart);
    if (headEnd == std::string::npos) return std::nullopt;
    const std::string head = body.substr(headStart, headEnd - headStart);
    const size_t next = body.find("\r\n" + delim, headEnd + 4);
    if (next == std::string::npos) return std::nullopt;
    if (headerParam(head, "name") == name)
      return std::string_view(body).substr(headEnd + 4, next - headEnd - 4);
    at = next + 2;
  }
  return std::nullopt;
}

namespace {
// What the owner's other files take of the quota: stored ones by their bytes, pending ones by
// the size they were declared with.
int64_t usedBesides(Env &env, const FileRow &f) {
  return env.s.store.usedBytes(f.owner) - f.size;
}
}  // namespace

int64_t uploadRoom(Env &env, const std::string &token) {
  const std::optional<TransferToken> t = env.s.store.transferToken(sha256Hex(token));
  const std::optional<FileRow> f = t && t->kind == "up" ? env.s.store.file(t->fid) : std::nullopt;
  if (!f) return env.limits().maxUploadBytes;
  return std::max<int64_t>(
      0, std::min(env.limits().maxUploadBytes, env.limits().quotaBytes - usedBesides(env, *f)));
}

int uploadEndpoint(Env &env, const std::string &token, const std::string &contentType,
                   const std::string &body) {
  const std::optional<FileRow> f = takeTransfer(env, token, "up");
  if (!f || f->complete) return 404;
  // A view: the file's bytes are not copied out of the body.
  const std::optional<std::string_view> bytes = multipartPart(contentType, body, "binaryFile");
  if (!bytes) return 400;
  const int64_t size = int64_t(bytes->size());
  if (size > env.limits().maxUploadBytes) return 413;
  // The quota holds for the bytes stored, whatever size was declared; counted in the
  // transaction that completes the file.
  bool fits = false;
  env.s.store.transaction([&] {
    fits = usedBesides(env, *f) + size <= env.limits().quotaBytes;
    if (!fits) return;
    env.s.blobs.putFile(f->fid, *bytes);
    env.s.store.completeFile(f->fid, size, sha256Hex(*bytes));
  });
  if (!fits) return 413;
  return 200;
}

int64_t downloadSize(Env &env, const std::string &token) {
  const std::optional<TransferToken> t = env.s.store.transferToken(sha256Hex(token));
  const std::optional<FileRow> f = t && t->kind == "dl" ? env.s.store.file(t->fid) : std::nullopt;
  return f && f->complete ? f->size : 0;
}

std::optional<Download> downloadEndpoint(Env &env, const std::string &token) {
  const std::optional<FileRow> f = takeTransfer(env, token, "dl");
  if (!f || !f->complete) return std::nullopt;
  std::optional<std::string> bytes = env.s.blobs.getFile(f->fid);
  if (!bytes) return std::nullopt;
  return Download{f->name, std::move(*bytes)};
}

}  // namespace vxserver
