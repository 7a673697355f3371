// Lookups over any block kind (see block_lookup.h).
#include "vxdoc/blocks/block_lookup.h"

#include <stdexcept>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line.h"

namespace {

// The cell of the block's kind that holds the line; none for a kind without cells.
VxeLine *cellOfKind(VxeLine *block, VxeLine *line) {
  VxeLine *cell;
  if (blockIs(block, BlockType::paper))
    cell = paperCellGet(line);
  else if (blockIs(block, BlockType::grid) || blockIs(block, BlockType::tbl))
    cell = gridCellGet(line);
  else if (blockIs(block, BlockType::grid2))
    cell = grid2CellGet(line);
  else
    return nullptr;
  if (!cell) throw std::runtime_error("the line lies in no cell of its block");
  return cell;
}

}  // namespace

VxeLine *cellGet(VxeLine *line) {
  VxeLine *block = blockGetRoot(line, false);
  if (!block || blockIs(block, BlockType::tbl)) return nullptr;
  return cellOfKind(block, line);
}

VxeLine *blockGetCell(VxeLine *line) {
  VxeLine *block = blockGetRoot(line);
  if (!block) return nullptr;
  if (blockIs(block, BlockType::code) || blockIs(block, BlockType::box)) return block;
  if (line == block || line->parent() == block) return nullptr;
  return cellOfKind(block, line);
}

bool blockToolbar(VxeLine *line) {
  VxeLine *block = blockGetRoot(line, false);
  if (!block) return false;
  if (blockIs(block, BlockType::tbl) || blockIs(block, BlockType::grid) || blockIs(block, BlockType::paper))
    return line->parent() != block;
  return blockIs(block, BlockType::grid2) || blockIs(block, BlockType::ms) ||
         blockIs(block, BlockType::box) || blockIs(block, BlockType::code);
}
