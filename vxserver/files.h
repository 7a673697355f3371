#pragma once
// The upload and download endpoints behind the addresses that "fileUpload2" and "fileDownload"
// hand out. A transfer token works once and expires; file paths come from integer ids only.
#include "vxserver/handlers.h"

namespace vxserver {

/// Stores the upload of `token`: the multipart part "binaryFile" of `body`. Returns the status
/// to answer: 200 when stored, 404 for an unknown or used token, 400 for a bad body, 413 over
/// the size limit.
int uploadEndpoint(Env &env, const std::string &token, const std::string &contentType,
                   const std::string &body);

/// The largest file the upload of `token` may still store: the size cap, or less where the
/// owner's quota leaves less room (the declared size of this file aside). Asked when the
/// request's head arrives, so that a body the quota cannot take is refused before it is read;
/// the cap for an unknown token (its upload answers 404 all the same).
int64_t uploadRoom(Env &env, const std::string &token);

struct Download {
  std::string name;
  std::string bytes;
};
/// The bytes the download of `token` will answer with, 0 for a token that will answer 404;
/// the token stays.
int64_t downloadSize(Env &env, const std::string &token);
/// The file of a download token, or none for an unknown, used or expired token.
std::optional<Download> downloadEndpoint(Env &env, const std::string &token);

/// The content of the part named `name` of a multipart/form-data body (a view into `body`), or
/// none.
std::optional<std::string_view> multipartPart(const std::string &contentType, const std::string &body,
                                              const std::string &name);

/// The signature of a file key: HMAC of its file id under the server's key.
std::string fileSig(const std::string &hmacKey, int64_t fid);

/// The file that a key made by "fileUpload2" names, when its signature holds and the upload is
/// complete; none otherwise.
std::optional<FileRow> fileOfKey(Env &env, const Json &key);
/// A one-time download address of file `fid` (its token stored in a transaction of its own).
std::string fileDownloadUrl(Env &env, int64_t fid);

}  // namespace vxserver
