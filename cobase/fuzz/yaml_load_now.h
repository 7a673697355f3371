#pragma once
// For fuzz targets: the YAML loader's task completes before it returns, so its outcome can be
// taken at once, without an event loop.
#include <exception>

#include "cobase/coYaml.h"

/// Loads `text` into `into` as `yamlLoadInto` does, rethrowing what the load threw.
inline void yamlLoadIntoNow(Json &into, const QString &text) {
  std::exception_ptr error;
  [&]() -> QCoro::Task<> {
    try {
      co_await yamlLoadInto(into, text);
    } catch (...) {
      error = std::current_exception();
    }
  }();
  if (error) std::rethrow_exception(error);
}
