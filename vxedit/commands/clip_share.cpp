#include "vxedit/commands/clip_share.h"

#include <vector>

#include "vxdoc/core/sub_doc.h"

ClipShare &g_clip() {
  static ClipShare share;
  return share;
}

void ClipShare::allocNewUid(VxeSubDoc &subDoc) {
  // A stack, not recursion: a copied group nests as deep as a note may. Each list goes on it
  // last map first, so the maps come off it in document order.
  std::vector<Json *> todo;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) todo.push_back(&*it);
  while (!todo.empty()) {
    Json *map = todo.back();
    todo.pop_back();
    if (!map->is_object()) continue;
    (*map)["u"] = subDoc.genUid();
    if (auto l = map->find("l"); l != map->end() && l->is_array())
      for (auto it = l->rbegin(); it != l->rend(); ++it) todo.push_back(&*it);
  }
}
