#include "vxedit/editor/toolbar_icons.h"

#include "cobase/ml.h"

namespace {

using A = VxeAction;

IconGlyph m(char32_t cp) {
  return {IconFamily::material, cp};
}
IconGlyph community(char32_t cp) {
  return {IconFamily::community, cp};
}

const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kBlue = QColor::fromRgba(0xFF2196F3);
const QColor kRed = QColor::fromRgba(0xFFF44336);
const QColor kGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kAmber900 = QColor::fromRgba(0xFFFF6F00);
const QColor kYellow = QColor::fromRgba(0xFFFFEB3B);

// Material glyphs by name.
constexpr char32_t abc = 0xEB94, accountTree = 0xE97A, alarm = 0xE855, arrowBack = 0xE5C4,
                   arrowDownward = 0xE5DB, arrowForward = 0xE5C8, arrowUpward = 0xE5D8, borderColor = 0xE22B,
                   cameraAlt = 0xE3B0, check = 0xE5CA, checkBox = 0xE834, checkBoxBlank = 0xE835,
                   chevronLeft = 0xE5CB, chevronRight = 0xE5CC, clear = 0xE14C, close = 0xE5CD, code = 0xE86F,
                   colorLens = 0xE3B7, comment = 0xE0B9, contentCopy = 0xE14D, deleteGlyph = 0xE872,
                   description = 0xE873, featuredPlayList = 0xE06D, formatAlignCenter = 0xE234,
                   formatAlignLeft = 0xE236, formatAlignRight = 0xE237, formatBold = 0xE238,
                   formatIndentDecrease = 0xE23D, formatIndentIncrease = 0xE23E, formatItalic = 0xE23F,
                   formatListBulleted = 0xE241, formatListNumbered = 0xE242, formatQuote = 0xE244,
                   formatSize = 0xE245, formatStrikethrough = 0xE246, formatUnderlined = 0xE249,
                   functions = 0xE24A, gridOn = 0xE3EC, horizontalRule = 0xF108, horizontalSplit = 0xE947,
                   image = 0xE3F4, insertEmoticon = 0xE24E, keyboardArrowDown = 0xE313,
                   keyboardArrowUp = 0xE316, keyboardHide = 0xE31A, label = 0xE892, link = 0xE157,
                   linkOff = 0xE16F, list = 0xE896, merge = 0xEB98, moreHoriz = 0xE5D3, note = 0xE06F,
                   notes = 0xE26C, openInNew = 0xE89E, photoLibrary = 0xE413, pushPin = 0xF10D,
                   questionAnswer = 0xE8AF, recordVoiceOver = 0xE91F, redo = 0xE15A,
                   removeCircleOutline = 0xE15D, settings = 0xE8B8, subject = 0xE8D2, subscript = 0xF111,
                   superscript = 0xF112, tableChart = 0xE265, tableRows = 0xF101, textSnippet = 0xF1C6,
                   title = 0xE264, toc = 0xE8DE, transform = 0xE428, translate = 0xE8E2, undo = 0xE166,
                   unfoldMore = 0xE5D7, verticalAlignBottom = 0xE258, verticalAlignCenter = 0xE259,
                   verticalAlignTop = 0xE25A, verticalSplit = 0xE949, viewAgenda = 0xE8E9,
                   viewColumn = 0xE8EC, viewWeek = 0xE8F3, widgets = 0xE1BD;

struct Row {
  A action;
  IconGlyph icon;
  const char *tooltip;  // empty: no text of its own
  std::optional<QColor> color = {};
  std::optional<double> size = {};
};

QHash<VxeAction, MyToolbarIcon> build() {
  const IconGlyph rowDelete = community(63649), columnDelete = community(63650);
  const Row rows[] = {
      {A::checkLine, m(checkBox), "Line Checkbox"},
      {A::checkInline, m(checkBoxBlank), "Inline Checkbox"},
      {A::insertObject, m(insertEmoticon), "Insert Emoji"},
      {A::insertDoc, m(description), "Insert Document Link"},
      {A::link, m(link), "Insert URL Link"},
      {A::alarm, m(alarm), "Insert Alarm"},
      {A::script, {IconFamily::antDesign, 59071}, "Insert Script"},
      {A::widget, m(widgets), "Insert Floating Widget"},
      {A::merge, m(merge), "Merge Cells"},
      {A::grid2Merge, m(merge), "Merge Cells"},
      {A::expression, m(functions), "Make expression"},
      {A::showToc, m(toc), "Show Table of content"},
      {A::group, m(viewAgenda), "As Group"},
      {A::toc, m(toc), "As table of content"},
      {A::bulletList, m(formatListBulleted), "Bullet List"},
      {A::numberList, m(formatListNumbered), "Number List"},
      {A::list, m(list), "List"},
      {A::tree, community(63045), "Tree"},
      {A::para, m(notes), "Paragraph"},
      {A::doc, m(subject), "Document Mode"},
      {A::fontBold, m(formatBold), "Bold"},
      {A::fontItalic, m(formatItalic), "Italic"},
      {A::fontStrike, m(formatStrikethrough), "Strike Text"},
      {A::fontUnderline, m(formatUnderlined), "Underline"},
      {A::fontGrey, m(title), "Grey Text", kGrey},
      {A::fontBlue, m(title), "Blue Text", kBlue},
      {A::fontRed, m(title), "Red Text", kRed},
      {A::fontGreen, m(title), "Green Text", kGreen},
      {A::fontColor, m(colorLens), "Text Custom Color", kAmber900},
      {A::fontLarge, m(formatSize), "Larger Text", {}, 29},
      {A::fontSmall, m(formatSize), "Smaller Text", {}, 17},
      {A::fontBackgroundColor, m(textSnippet), "Highlighter", kYellow},
      {A::fillLineRed, m(borderColor), "Red Line", kRed},
      {A::fillLineBlue, m(borderColor), "Blue Line", kBlue},
      {A::fillLineYellow, m(borderColor), "Yellow Line", kYellow},
      {A::superScript, m(superscript), "Superscript"},
      {A::subScript, m(subscript), "Subscript"},
      {A::code, m(code), "Codeblock"},
      {A::postit, m(note), "Postit"},
      {A::mindmap, m(accountTree), "MindMap"},
      {A::box, community(61652), "Color Box"},
      {A::multiStage, m(viewWeek), "Multiple Stage"},
      {A::table, m(tableRows), "Table"},
      {A::tableConv, m(tableChart), "Table convert"},
      {A::paperConv, m(transform), "Paper convert"},
      {A::paper, m(abc), "Insert a paper"},
      {A::paperDivH, m(horizontalSplit), "Divide horizontally"},
      {A::paperDivV, m(verticalSplit), "Divide vertically"},
      {A::paperDelete, m(deleteGlyph), "Delete Paper"},
      {A::paperUnwrap, m(clear), "Unwrap Paper"},
      {A::grid2Table, m(tableRows), "Make table cell"},
      {A::grid2DivH, m(horizontalSplit), "Divide horizontally"},
      {A::grid2DivV, m(verticalSplit), "Divide vertically"},
      {A::grid2, m(gridOn), "Grid"},
      {A::grid, m(abc), "Grid(legacy)"},
      {A::codeBox, {IconFamily::octicons, 61750}, "Code Box"},
      {A::comment, m(comment), "Add a comment"},
      {A::qna, m(questionAnswer), "Make Q&A"},
      {A::quote, m(formatQuote), "Quote"},
      {A::iconBox, m(featuredPlayList), "Icon Box"},
      {A::tts, m(recordVoiceOver), "TTS"},
      {A::trans, m(translate), "Translate"},
      {A::hAlignLeft, m(formatAlignLeft), "Left Align"},
      {A::hAlignCenter, m(formatAlignCenter), "Center Align"},
      {A::hAlignRight, m(formatAlignRight), "Right Align"},
      {A::vAlignTop, m(verticalAlignTop), "Top Align"},
      {A::vAlignCenter, m(verticalAlignCenter), "Vertical Center Align"},
      {A::vAlignBottom, m(verticalAlignBottom), "Bottom Align"},
      {A::cellUp, m(arrowUpward), "Move Row up"},
      {A::cellDown, m(arrowDownward), "Move Row down"},
      {A::cellLeft, m(arrowBack), "Move Column to the left"},
      {A::cellRight, m(arrowForward), "Move Column to the right"},
      {A::grid2RowAdd, m(tableRows), "Add new row"},
      {A::grid2ColumnAdd, m(viewColumn), "Add new column"},
      {A::grid2RowDelete, rowDelete, "Delete Row"},
      {A::grid2ColumnDelete, columnDelete, "Delete Column"},
      {A::rowAdd, m(tableRows), "Add new row"},
      {A::columnAdd, m(viewColumn), "Add new column"},
      {A::rowDelete, rowDelete, "Delete Row"},
      {A::columnDelete, columnDelete, "Delete Column"},
      {A::tableFixedHeader, m(pushPin), "Fixed header row"},
      {A::tableCopy, m(contentCopy), "Copy Table"},
      {A::tableDelete, m(deleteGlyph), "Delete Table"},
      {A::boxUnwrap, m(clear), "Unbox"},
      {A::boxDelete, m(deleteGlyph), "Delete Box"},
      {A::msUnwrap, m(clear), "Unwrap Multi-stage"},
      {A::msDelete, m(deleteGlyph), "Delete Multi-stage"},
      {A::msColAdd, m(viewColumn), "Add Column"},
      {A::msColDel, columnDelete, "Delete Column"},
      {A::gridUnwrap, m(clear), "Unwrap Grid"},
      {A::gridDelete, m(deleteGlyph), "Delete Grid"},
      {A::levelUp, m(formatIndentDecrease), "Group level up"},
      {A::levelDown, m(formatIndentIncrease), "Group level down"},
      {A::groupUp, m(keyboardArrowUp), "Move group up"},
      {A::groupDown, m(keyboardArrowDown), "Move group down"},
      {A::undo, m(undo), "Undo"},
      {A::redo, m(redo), "Redo"},
      {A::left, m(chevronLeft), "Cursor Left"},
      {A::right, m(chevronRight), "Cursor Right"},
      {A::delLine, m(removeCircleOutline), "Delete current line"},
      {A::cutGroup, m(removeCircleOutline), "Cut current group line"},
      {A::foldable, m(unfoldMore), "Make foldable"},
      {A::lineTag, m(label), "Line Tag"},
      {A::separator, m(horizontalRule), "Insert Separator"},
      {A::close, m(close), "Close the keyboard", {}, 20},
      {A::hideKeyboard, m(keyboardHide), "Hide keyboard"},
      {A::second, m(moreHoriz), "Show next buttons"},
      {A::setting, m(settings), "Setting Cell"},
      {A::toggleToolbar, m(openInNew), "Toggle Toolbar Mode"},
      {A::unlink, m(linkOff), "", {}, 20},
      {A::openInBrowser, m(openInNew), "", {}, 20},
      {A::heading, m(formatSize), ""},
      {A::horizontalRule, m(horizontalRule), ""},
      {A::image, m(image), ""},
      {A::cameraImage, m(cameraAlt), ""},
      {A::galleryImage, m(photoLibrary), ""},
      {A::confirm, m(check), "", {}, 20},
  };
  QHash<VxeAction, MyToolbarIcon> table;
  for (const Row &r : rows) {
    Q_ASSERT(!table.contains(r.action));
    const QString text = QString::fromUtf8(r.tooltip);
    table.insert(r.action, MyToolbarIcon{r.icon, text.isEmpty() ? text : ml(text), r.color, r.size});
  }
  return table;
}

}  // namespace

const QHash<VxeAction, MyToolbarIcon> &kDefaultButtonIcons() {
  static const QHash<VxeAction, MyToolbarIcon> table = build();
  return table;
}
