#include "vxedit/editor/toolbar_builder.h"

#include <QLabel>
#include <QWidget>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/block_lookup.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/input/key_match.h"

namespace {

using A = VxeAction;

bool rangeSelected(const VxeController &c) {
  return c.selection().start() != c.selection().end();
}

std::optional<BlockType> focusBlock(VxeLine *line) {
  VxeLine *root = blockGetRoot(line);
  return root ? root->attrGetBlock() : std::nullopt;
}

bool isBlock(const std::optional<BlockType> &b, const BlockType &kind) {
  return b && *b == kind;
}

/// The tooltip text of a table entry with the command's shortcuts after it.
QString tooltipWithKeys(const MyToolbarIcon &icon, VxeAction action) {
  QString text = icon.tooltip;
  if (const HotKeySet *row = matchKeyGet(action)) {
    if (!row->globalKey.isEmpty()) text += "(" + row->globalKey + ")";
    if (!row->toolKey.isEmpty()) text += "(" + row->toolKey + ")";
  }
  return text;
}

const char *headingLabel(VxeAction a) {
  switch (a) {
    case A::headingLevel1:
      return "H1";
    case A::headingLevel2:
      return "H2";
    case A::headingLevel3:
      return "H3";
    default:
      return nullptr;
  }
}

// A widget that fixes the width of what follows it in a row (a separator, or a button already
// put in a 36-wide box).
constexpr const char *kFixedBox = "vxeFixedBox";
bool isFixedBox(const QWidget *w) {
  return w->property(kFixedBox).toBool();
}

}  // namespace

VxeToolbarBtnItem VxeToolbarBuilder::buildToolbarItem(QWidget *context, VxeAction action) {
  VxeController *controller = scope.controller();
  const LinePos focus = controller->focus();
  VxeDocView *text = scope.textKey.current();
  Q_ASSERT_X(text, "buildToolbarItem", "the editor's document view must exist");
  QWidget *pressContext = text ? text->viewContext() : nullptr;

  VxeToolbarBtnItem item{action};
  // The controller is looked up when pressed; the context is the one of this build.
  VxeScope *s = &scope;
  item.onPressed = [s, action, pressContext] {
    if (VxeController *c = s->controller()) c->handleAction(action, pressContext);
  };
  const auto &table = kDefaultButtonIcons();
  if (auto it = table.find(action); it != table.end()) {
    item.icon = *it;
    item.size = it->size.value_or(25) * 0.8;
    item.color = it->color;
    item.tooltip = tooltipWithKeys(*it, action);
  } else if (const char *label = headingLabel(action)) {
    item.label = QString::fromLatin1(label);
    QFont f = context ? context->font() : QFont();
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    item.labelStyle = f;
  }
  onPreparedBtn(focus.line, action, item, int(focus.offset));
  return item;
}

VxeButton *VxeToolbarBuilder::item2widget(const VxeToolbarBtnItem &item) const {
  VxeButtonSpec spec;
  spec.action = item.action;
  spec.onPressed = item.onPressed;
  if (item.icon) {
    spec.icon = item.icon->icon;
    spec.size = item.size;
    spec.color = item.color;
    spec.tooltip = item.tooltip.value_or(QString());
  } else {
    spec.label = item.label.value_or(QString());
    spec.labelStyle = item.labelStyle;
    spec.color = item.color;
  }
  return new VxeButton(std::move(spec));
}

void VxeToolbarBuilder::typeProc(VxeLine *line, VxeToolbarBtnItem &item, const std::string &kind) {
  if (!line->isPara() || rangeSelected(*scope.controller())) {
    item.onPressed = nullptr;
    return;
  }
  VxeLine *parent = line->parent();
  if (!parent) return;
  const std::string parentKind = parent->docGet() && line->tocGet()
                                     ? parent->docType().key
                                     : parent->attrGetStr(LineAttr::t).toStdString();
  if (parentKind == kind) item.color = kVxeActiveColor;
}

void VxeToolbarBuilder::onPreparedBtn(VxeLine *line, VxeAction action, VxeToolbarBtnItem &item, int offset) {
  VxeController &c = *scope.controller();
  const bool range = rangeSelected(c);
  auto disable = [&] { item.onPressed = nullptr; };
  auto active = [&] { item.color = kVxeActiveColor; };
  switch (action) {
    case A::undo:
      if (c.doc->undoList.empty()) disable();
      break;
    case A::redo:
      if (c.doc->redoList.empty()) disable();
      break;
    case A::box:
      if (range) disable();
      if (isBlock(line->attrGetBlock(), BlockType::box)) active();
      break;
    case A::multiStage:
      if (range || isBlock(focusBlock(line), BlockType::ms)) disable();
      break;
    case A::table:
    case A::tableConv:
    case A::toc:
    case A::separator:
    case A::fillLineBlue:
    case A::fillLineYellow:
    case A::fillLineRed:
      if (range) disable();
      break;
    case A::hAlignLeft:
    case A::hAlignCenter:
    case A::hAlignRight: {
      const QString want = action == A::hAlignLeft ? "l" : action == A::hAlignCenter ? "c" : "r";
      const bool blockAlign = line->attrGetBlock() && offset == 0;
      if ((blockAlign ? line->attrGetStr(LineAttr::blkHa) : line->attrGetStr(LineAttr::ha)) == want) active();
      break;
    }
    case A::vAlignTop:
    case A::vAlignCenter:
    case A::vAlignBottom: {
      const QString want = action == A::vAlignTop ? "t" : action == A::vAlignCenter ? "c" : "b";
      VxeLine *cell = blockGetCell(line);
      if (cell && cell->attrGetStr(LineAttr::va) == want) active();
      break;
    }
    case A::foldable:
      if (range || (line->children().empty() && line->attrGetInt(LineAttr::f) == -1)) disable();
      break;
    case A::lineTag:
      if (range || c.doc->pubKey) disable();
      break;
    case A::bulletList:
      typeProc(line, item, GroupType::bullet.key);
      break;
    case A::numberList:
      typeProc(line, item, GroupType::num.key);
      break;
    case A::list:
      typeProc(line, item, GroupType::list.key);
      break;
    case A::doc: {
      VxeLine *parent = line->parent();
      if (cellIsCellLine(line) || paperIsCellLine(line)) {
        disable();
      } else if (parent && isBlock(parent->attrGetBlock(), BlockType::box)) {
        disable();
      } else if (parent && parent->docGet()) {
        active();
      } else if (range || !line->isPara()) {
        disable();
      }
      break;
    }
    case A::setting:
      if (isBlock(line->attrGetBlock(), BlockType::box)) disable();
      break;
    default:
      break;
  }
}

void BasicToolbarBuilder::onPreparedBtn(VxeLine *line, VxeAction action, VxeToolbarBtnItem &item,
                                        int offset) {
  VxeToolbarBuilder::onPreparedBtn(line, action, item, offset);
  VxeController &c = *scope.controller();
  const bool cells = c.selCells.has_value();
  switch (action) {
    case A::rowAdd:
    case A::columnAdd:
    case A::cellUp:
    case A::cellDown:
    case A::cellLeft:
    case A::cellRight:
    case A::tableCopy:
    case A::tableDelete:
      if (cells) item.onPressed = nullptr;
      break;
    case A::tableFixedHeader:
      if (cells) {
        item.onPressed = nullptr;
      } else if (VxeLine *table = tableGetRoot(line); table && table->attrGetBool(LineAttr::tblFixedHeader)) {
        item.color = kVxeActiveColor;
      }
      break;
    case A::merge: {
      const std::optional<BlockType> block = focusBlock(line);
      const bool grid = isBlock(block, BlockType::grid), grid2 = isBlock(block, BlockType::grid2);
      if ((!grid && !grid2) || (grid2 && !grid2TableCellGet(line))) {
        item.onPressed = nullptr;
      } else if (!cells && (rangeSelected(c) || line->attrGetInt(LineAttr::mergeH) <= 1)) {
        item.onPressed = nullptr;
      }
      break;
    }
    default:
      break;
  }
}

bool validActionBtn(const VxeScope &scope, VxeAction action) {
  if (scope.controller()->operMode != VxeOperMode::single) return true;
  switch (action) {
    case A::delLine:
    case A::cutGroup:
    case A::box:
    case A::table:
    case A::tableConv:
    case A::levelUp:
    case A::levelDown:
    case A::groupUp:
    case A::groupDown:
    case A::checkLine:
    case A::checkInline:
    case A::foldable:
    case A::lineTag:
    case A::group:
    case A::toc:
    case A::bulletList:
    case A::numberList:
    case A::list:
    case A::tree:
    case A::separator:
      return false;
    default:
      return true;
  }
}

QWidget *BasicToolbarBuilder::div() {
  auto *w = new QWidget;
  w->setFixedSize(1, 15);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  QColor white(Qt::white);
  white.setAlphaF(0.7);
  pal.setColor(QPalette::Window, white);
  w->setPalette(pal);
  w->setProperty(kFixedBox, true);
  return w;
}

void BasicToolbarBuilder::createBtn(QWidget *context, QList<QWidget *> &list, VxeAction action) {
  if (!validActionBtn(scope, action)) return;
  VxeButton *button = buildButton(context, action);
  if (!list.isEmpty() && isFixedBox(list.back())) {
    button->setFixedWidth(36);
    button->setProperty(kFixedBox, true);
  }
  list.append(button);
}

QList<QWidget *> BasicToolbarBuilder::buildButtonsDesktop(QWidget *context, VxeToolbar *, int page, int row) {
  QList<QWidget *> list;
  VxeTunnel &host = VxeTunnel::g();
  auto add = [&](std::initializer_list<VxeAction> actions) {
    for (VxeAction a : actions) createBtn(context, list, a);
  };
  auto sep = [&] { list.append(div()); };
  auto label = [&](const char *text) {
    auto *l = new QLabel(QString::fromLatin1(text));  // a fixed name, not translated
    list.append(l);
  };
  if (page == 0 && row == 0) {
    add({A::checkLine, A::checkInline, A::insertObject, A::separator});
    sep();
    add({A::fontBold, A::fontStrike, A::fontUnderline, A::fontBackgroundColor});
    sep();
    add({A::fontRed, A::fontBlue, A::fontGreen, A::fontGrey, A::fontColor});
  } else if (page == 0 && row == 1) {
    add({A::levelUp, A::levelDown, A::groupUp, A::groupDown});
    sep();
    add({A::group, A::foldable, A::toc, A::lineTag});
    sep();
    add({A::list, A::numberList, A::bulletList, A::para});
  } else if (page == 0 && row == 2) {
    add({A::fontLarge, A::fontSmall});
    sep();
    add({A::link});
    if (host.isDevOrPreview()) add({A::insertDoc});
    sep();
    add({A::box});
    if (host.isDevOrPreview()) add({A::iconBox});
    add({A::codeBox, A::multiStage});
    if (host.isDev()) {
      sep();
      add({A::script, A::comment, A::qna, A::tts, A::trans});
    }
  } else if (page == 1 && row == 0) {
    add({A::left, A::right});
    sep();
    add({A::fontItalic, A::superScript, A::subScript, A::code});
    sep();
    if (host.isDev()) add({A::alarm, A::expression});
  } else if (page == 1 && row == 1) {
    add({A::undo, A::redo});
    sep();
    add({A::cutGroup});
    sep();
    add({A::fillLineBlue, A::fillLineRed, A::fillLineYellow});
  } else if (page == 1 && row == 2) {
    add({A::hAlignLeft, A::hAlignCenter, A::hAlignRight});
    sep();
    add({A::table, A::grid2});
    if (host.isDevDebug()) {
      add({A::grid, A::paper});
      sep();
      add({A::mindmap, A::postit});
      sep();
    }
  } else if (page == 2 && row >= 0 && row <= 2) {
    VxeLine *line = scope.controller()->focus().line;
    const std::optional<BlockType> block = focusBlock(line);
    if (!block) return list;
    const BlockType &b = *block;
    const std::initializer_list<VxeAction> vAlign{A::vAlignTop, A::vAlignCenter, A::vAlignBottom};
    const std::initializer_list<VxeAction> cellMoves{A::cellUp, A::cellDown, A::cellLeft, A::cellRight};
    if (b == BlockType::grid2) {
      if (row == 0) label("Grid toolbar");
      if (row == 1) {
        add({A::gridUnwrap, A::gridDelete, A::setting});
        if (host.isDev()) add({A::widget});
        add({A::grid2Merge});
      }
      if (row == 2) {
        add(vAlign);
        add({A::grid2DivH, A::grid2DivV});
        VxeLine *cell = grid2CellGet(line);
        if (cell && cell->parent() && grid2Type(cell->parent()) == GridCellType::row) {
          add({A::grid2RowAdd, A::grid2ColumnAdd, A::grid2RowDelete, A::grid2ColumnDelete});
          add(cellMoves);
        } else {
          add({A::grid2Table});
        }
      }
    } else if (b == BlockType::box) {
      if (row == 0) label("Box toolbar");
      if (row == 1) add({A::boxUnwrap, A::boxDelete, A::setting});
      if (row == 2) add(vAlign);
    } else if (b == BlockType::ms) {
      if (row == 0) label("Multi stage toolbar");
      if (row == 1) add({A::msUnwrap, A::msDelete});
      if (row == 2) add({A::msColAdd, A::msColDel});
    } else if (b == BlockType::code) {
      if (row == 0) label("Code box toolbar");
      if (row == 1) add({A::boxUnwrap, A::boxDelete});
      if (row == 2) add(vAlign);
    } else if (b == BlockType::tbl) {
      if (row == 0) label("Table toolbar");
      if (row == 1) add({A::tableCopy, A::tableDelete, A::tableFixedHeader, A::setting});
      if (row == 2) {
        add({A::rowAdd, A::columnAdd, A::rowDelete, A::columnDelete});
        add(cellMoves);
        add(vAlign);
      }
    } else if (b == BlockType::grid) {
      if (row == 0) label("Grid(legacy) toolbar");
      if (row == 1) {
        add({A::gridUnwrap, A::gridDelete, A::setting});
        if (host.isDev()) add({A::widget});
        add({A::merge});
      }
      if (row == 2) {
        add(vAlign);
        add({A::rowAdd, A::columnAdd, A::rowDelete, A::columnDelete});
        add(cellMoves);
      }
    } else if (b == BlockType::paper) {
      if (row == 0) label("Paper toolbar");
      if (row == 1) {
        add({A::paperUnwrap, A::paperDelete, A::setting});
        if (host.isDev()) add({A::widget});
      }
      if (row == 2) {
        add(vAlign);
        add({A::paperDivH, A::paperDivV});
      }
    }
  }
  return list;
}
