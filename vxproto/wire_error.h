#pragma once
// Errors of reading a message. The text names the message class and the key ("ResLoginCookie:
// \"testDev\" is missing"); an error inside a list element is prefixed with the list's message
// and place ("ResDataSync: \"lstData\"[3]: ResDataSyncItem: ...").
#include <stdexcept>
#include <string>

// A required key is missing, or a value has another type than its table says.
class WireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A date-time beyond the range the platform holds.
class WireRangeError : public WireError {
 public:
  using WireError::WireError;
};
