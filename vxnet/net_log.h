#pragma once
// What of a command and its reply goes into the log: secrets masked and note text left out, at
// any depth of the message.
#include "cobase/json.h"

#include <QString>

/// The text that stands in the log for a secret value.
inline constexpr const char *kLogMask = "***";

/// `message` as JSON text for the log: the values of "session", "authen", "oldPw", "newPw",
/// "pw" and "cookie" are the mask, and the attribute and data texts of synchronised items
/// ("d_attr", "d_data") only their size. The message itself is not changed. With a `limit`,
/// the text's first `limit` characters, made without writing the rest.
QString logText(const Json &message, qsizetype limit = -1);
