#pragma once
// The BlobStore on the data folder: files/<hh>/<id>.bin and reports/<id>.json, each written
// beside its place and renamed into it, readable by the owner only.
#include <filesystem>

#include "vxserver/services.h"

namespace vxserver {

class FileBlobStore : public BlobStore {
 public:
  explicit FileBlobStore(std::filesystem::path dataDir);
  void putFile(int64_t fid, std::string_view bytes) override;
  std::optional<std::string> getFile(int64_t fid) override;
  void putReport(int64_t rid, const std::string &text) override;

  /// files/<hh>/<id>.bin, hh the low byte of the id in hex.
  std::filesystem::path filePath(int64_t fid) const;

 private:
  std::filesystem::path dir_;
};

/// Writes `bytes` to `path` through a temporary file, with owner-only permissions.
void writePrivateFile(const std::filesystem::path &path, std::string_view bytes);

/// The system clock.
class SystemClock : public Clock {
 public:
  int64_t nowMs() override;
};

}  // namespace vxserver
