#pragma once
// HotKey: a system-wide key that brings the window forward, through a key grab on the X11 root
// window. Elsewhere (Wayland, offscreen) there is none.
#include <functional>
#include <memory>

class HotKey {
 public:
  virtual ~HotKey() = default;
  /// Alt+Z; none when the system offers no grab or another program holds the key.
  static std::unique_ptr<HotKey> altZ(std::function<void()> pressed);
};
