#include "cobase/errormsg.h"

ErrorMsg::ErrorMsg(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

QString errorText(const std::exception &error) {
  if (auto *msg = dynamic_cast<const ErrorMsg *>(&error)) return msg->toString();
  return QString::fromUtf8(error.what());
}
