// The repair pass after a tree was read (older stored forms brought to the present one) and the
// consistency aid over the tree.
#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"

bool VxeSubDoc::check1() const {
  bool ok = true;
  root->lineVisit([&](VxeLine *l) {
    ok = l->isPara() || l->children().empty();
    return ok;
  });
  return ok;
}
