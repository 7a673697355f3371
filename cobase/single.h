#pragma once
// The run mode of the process. The application shell sets it when it starts; code that
// behaves differently in tests or without screens reads it.
#include <QString>

enum class RunType { prod, unittest, autotest };

/// "RunType." followed by the value's name, e.g. "RunType.prod".
QString toString(RunType type);

class Single {
 public:
  /// The current run mode; `unittest` until the application shell sets it.
  static inline RunType runType = RunType::unittest;
};
