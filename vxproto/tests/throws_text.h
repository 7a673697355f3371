#pragma once
#include <functional>
#include <stdexcept>
#include <string>

// The text of the error `f` throws, or "no error".
inline std::string throwsText(const std::function<void()> &f) {
  try {
    f();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "no error";
}
