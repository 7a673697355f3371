#include "vxnet/res_error.h"

#include "cobase/ml.h"

#include <utility>

ResError::ResError(QString err, std::optional<QString> c) : ErrorMsg(std::move(err)), code(std::move(c)) {}

ResError ResError::fromReply(const Json &reply) {
  auto text = [&](const char *key) -> std::optional<QString> {
    auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) return std::nullopt;
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
  };
  std::optional<QString> code = text("key");
  if (!code) code = text("extra");
  return ResError(text("err").value_or(QString()), std::move(code));
}

QString ResError::toString() const {
  static const std::pair<const char *, const char *> texts[] = {
      {"oauthNotFinished",
       "Google login is not finished. please finish login process then click the button."},
      {"noPassword", "The password does not match."},
      {"changePwNotMatchPw", "The password does not match."},
      {"noUser", "The account you entered does not exist."},
      {"invalidEmailToShare", "The email address to share is invalid."},
      {"cantShareNoteSelf", "You can't share the your note with yourself."},
      {"alreadyShared", "This email is already shared."},
      {"inputPw", "This note is locked with a password."},
      {"invalidPw", "The input password is invalid."},
  };
  for (const auto &[c, text] : texts)
    if (hasCode(c)) return ml(QString::fromLatin1(text));
  return ml(QStringLiteral("Exception: ")) + message();
}
