#include "vxedit/lines/vxv_object.h"

Json VxeVxvRect::toJson() const {
  Json m = Json::object();
  m["type"] = "rc";
  m["x"] = x;
  m["y"] = y;
  m["w"] = w;
  m["h"] = h;
  return m;
}

Json VxeVxvObject::toJson() const {
  Json shapes = Json::array();
  for (const VxeVxvRect &r : list) shapes.push_back(r.toJson());
  Json m = Json::object();
  m["list"] = std::move(shapes);
  m["w"] = w;
  m["h"] = h;
  return m;
}
