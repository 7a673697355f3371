#include "vxdoc/stored/json_depth.h"

#include <utility>
#include <vector>

bool jsonNestedDeeper(const Json &v, int limit) {
  if (!v.is_structured()) return false;
  std::vector<std::pair<const Json *, int>> todo{{&v, 1}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    if (depth > limit) return true;
    for (const Json &child : *node)
      if (child.is_structured()) todo.emplace_back(&child, depth + 1);
  }
  return false;
}
