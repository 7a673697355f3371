#pragma once
// Runs a coroutine to its end inside a local event loop and returns its result or rethrows its
// error. (QCoro::waitFor loses the error of a task that fails after suspending and then never
// returns.)
#include <qcoro/qcorotask.h>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <string>

template <class T>
T runTask(QCoro::Task<T> task) {
  QEventLoop loop;
  std::exception_ptr error;
  bool done = false;
  std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
  auto wrapper = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        T value = co_await task;
        result.emplace(std::move(value));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = wrapper();
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

/// The text of the error a task fails with, or "no error".
template <class T>
std::string errorOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const std::exception &e) {
    return e.what();
  }
  return "no error";
}
