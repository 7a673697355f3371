#pragma once
// The exception for refusals meant for the user: dialogs show its text as it is, without
// offering to report an error.
#include <QByteArray>
#include <QString>
#include <exception>
#include <stdexcept>

class ErrorMsg : public std::exception {
 public:
  explicit ErrorMsg(QString message);

  /// The text given at construction (already translated by the thrower).
  const QString &message() const { return message_; }
  /// The text form shown to the user; subclasses that carry more than a message override it.
  virtual QString toString() const { return message_; }
  const char *what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

/// The end of a task whose owner was dropped under it (the connection disposed at a restart
/// aborts its requests with it): nothing failed that anybody should be told about.
class DisposedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The text form of any error: `toString()` for an `ErrorMsg`, `what()` otherwise.
QString errorText(const std::exception &error);
