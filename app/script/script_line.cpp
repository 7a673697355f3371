#include "app/script/script_line.h"

#include "vxdoc/core/line.h"

void scriptLineWrite(VxeLine *line, const QString &text) {
  Q_ASSERT(line);
  line->opDoClearLine(0, 0);
  if (!text.isEmpty()) line->opAddObjs(0, Content{CNode(text)}, 0, 0);
}
