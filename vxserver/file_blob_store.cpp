#include "vxserver/file_blob_store.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxserver {

namespace fs = std::filesystem;

void writePrivateFile(const fs::path &path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  const fs::path tmp = path.string() + ".part";
  // Created 0600 from the start: the bytes are never readable by others, not even briefly.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create a file in the data folder");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write a file in the data folder");
    }
    done += size_t(n);
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) throw std::runtime_error("cannot write a file in the data folder");
  fs::rename(tmp, path);
}

FileBlobStore::FileBlobStore(fs::path dataDir) : dir_(std::move(dataDir)) {}

fs::path FileBlobStore::filePath(int64_t fid) const {
  char hh[3];
  std::snprintf(hh, sizeof hh, "%02x", unsigned(fid & 0xff));
  return dir_ / "files" / hh / (std::to_string(fid) + ".bin");
}

void FileBlobStore::putFile(int64_t fid, std::string_view bytes) {
  writePrivateFile(filePath(fid), bytes);
}

std::optional<std::string> FileBlobStore::getFile(int64_t fid) {
  std::ifstream in(filePath(fid), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void FileBlobStore::putReport(int64_t rid, const std::string &text) {
  writePrivateFile(dir_ / "reports" / (std::to_string(rid) + ".json"), text);
}

int64_t SystemClock::nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace vxserver
