#include "vxedit/visual_lines.h"

#include "vxdoc/line.h"

TextRange VxeOneRowPerLine::lineAt(VxeLine *line, int, TextAffinity) { return {0, line ? line->length() : 0}; }
