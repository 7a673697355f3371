#include "app/insertdlg/line_item_index.h"

#include "vxdoc/core/content.h"
#include "vxdoc/core/line.h"

int lineItemIndex(const VxeLine &line, const Json &item, int hint) {
  const Content &content = line.content();
  auto holds = [&](size_t i) { return !content[i].isText() && content[i].map() == item; };
  if (hint >= 0 && size_t(hint) < content.size() && holds(size_t(hint))) return hint;
  for (size_t i = 0; i < content.size(); ++i)
    if (holds(i)) return int(i);
  return -1;
}
