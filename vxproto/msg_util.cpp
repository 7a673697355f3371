#include "vxproto/msg_util.h"

#include "vxdoc/stored/line_map.h"

#include <stdexcept>

QString dataUidGen() {
  return uidGen(21);
}

QString strSafe(const Json &value) {
  if (!value.is_string()) throw std::runtime_error("not str or blob type[" + value.dump() + "]");
  return QString::fromStdString(value.get<std::string>());
}
