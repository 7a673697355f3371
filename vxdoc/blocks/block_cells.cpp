#include "vxdoc/blocks/block_cells.h"

#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"

namespace {

const VxeLine *ancestor(const VxeLine *line, int up) {
  for (; line && up > 0; --up) line = line->parent();
  return line;
}

}  // namespace

bool blockIs(const VxeLine *line, const BlockType &kind) {
  if (!line) return false;
  std::optional<BlockType> b = line->attrGetBlock();
  return b && *b == kind;
}

bool gridIsCell(const VxeLine *line) {
  const VxeLine *g = ancestor(line, 2);
  return blockIs(g, BlockType::tbl) || blockIs(g, BlockType::grid);
}

bool gridIsCellLine(const VxeLine *line) {
  return blockIs(ancestor(line, 3), BlockType::grid);
}

bool tableIsCellLine(const VxeLine *line) {
  return blockIs(ancestor(line, 3), BlockType::tbl);
}

bool cellIsCellLine(const VxeLine *line) {
  return gridIsCellLine(line) || tableIsCellLine(line);
}

bool paperIsCell(const VxeLine *line) {
  return line && line->attrGetStr(LineAttr::paperTy) == QStringLiteral("c");
}

bool paperIsCellLine(const VxeLine *line) {
  return line && paperIsCell(line->parent());
}

bool msIsColLine(const VxeLine *line) {
  return blockIs(ancestor(line, 2), BlockType::ms);
}
