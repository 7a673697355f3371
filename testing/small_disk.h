#pragma once
// A disk of a few pages for a test that needs one to fill up: a tmpfs mounted over a folder, in
// a mount namespace the test's thread takes for itself, so nothing outside the test sees it.
// Mounting needs the right to (root, as CI runs); without it `ready()` is false and the test
// skips. Each CTest case runs in a process of its own, so the namespace ends with the case.
#include <sched.h>
#include <sys/mount.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

class SmallDisk {
 public:
  explicit SmallDisk(qint64 bytes) {
    if (!dir_.isValid() || !privateMounts()) return;
    const std::string options = "size=" + std::to_string(bytes);
    ready_ = ::mount("tmpfs", path().toUtf8().constData(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (ready_) ::umount2(path().toUtf8().constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;

  bool ready() const { return ready_; }
  QString path() const { return dir_.path(); }

  /// Writes a filler file until the disk takes nothing more.
  void fill() const {
    QFile f(QDir(path()).filePath(QStringLiteral("filler")));
    if (!f.open(QIODevice::Append)) return;
    const QByteArray block(4096, '\0');
    while (f.write(block) > 0 && f.flush()) {
    }
  }

 private:
  // The calling thread's own mount namespace whose mounts reach no other, taken once.
  static bool privateMounts() {
    static const bool done =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
  }

  QTemporaryDir dir_;
  bool ready_ = false;
};
