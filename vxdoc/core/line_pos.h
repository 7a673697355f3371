#pragma once
// A document position resolved to a line.
#include <QtGlobal>

class VxeLine;

struct LinePos {
  VxeLine *line = nullptr;
  qint64 lineIdx = 0;  // lines visited before it (root excluded, folded children skipped)
  qint64 offset = 0;   // character offset in the line, 0 .. length
};
