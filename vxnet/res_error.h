#pragma once
// The error reply of the server: {"err": text, "key": code} (or the code under "extra").
#include "cobase/errormsg.h"
#include "cobase/json.h"

#include <optional>

class ResError : public ErrorMsg {
 public:
  ResError(QString err, std::optional<QString> code);
  /// From a reply that holds "err": the code is "key", or "extra" when "key" is absent or null.
  static ResError fromReply(const Json &reply);

  const std::optional<QString> code;
  /// The translated text of a known code, else "Exception: " followed by the "err" text.
  QString toString() const override;
  bool hasCode(const char *c) const { return code && *code == QLatin1String(c); }
};
