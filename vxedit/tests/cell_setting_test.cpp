// The cell settings panel over grid blocks: its controls write the attributes they show, each
// user action as one undo step that a peer replays, and they refuse what the grid cannot take.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "cobase/ml.h"
#include "vxdoc/tests/grid1_test_util.h"
#include "vxdoc/tests/grid2_test_util.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/settings/cell_setting.h"
#include "vxedit/tests/commands_fixture.h"

namespace {

// What the colour picker answers in these tests, and the colour it was opened at.
std::optional<QColor> gAnswer;
std::optional<QColor> gOpenedAt;

QCoro::Task<std::optional<QColor>> answerColor(QWidget *, QColor start) {
  gOpenedAt = start;
  co_return gAnswer;
}

class DarkTunnel : public VxeTunnel {
 public:
  bool isDark() override { return true; }
};

class CellSettingTest : public CommandTest {
 public:
  void TearDown() override {
    panel.reset();
    VxeTunnel::install(nullptr);
    CommandTest::TearDown();
  }
  /// Loads the root and opens the panel on the line reading `focusText` with the caret in it.
  void open(const Json &root, const char *focusText) {
    panel.reset();
    make(root);
    doc->testInit();
    VxeLine *focus = textLine(focusText);
    ASSERT_TRUE(focus);
    caretIn(focus, 0);
    panel = std::make_unique<CellSetting>(static_cast<VxeLineUi *>(focus), controller.get());
    panel->colorChoose = answerColor;
    panel->warn = [this](const QString &title, const QString &text) {
      warnings.push_back(title + ": " + text);
    };
    gAnswer.reset();
    gOpenedAt.reset();
  }
  QWidget *column() const { return panel->widget(); }
  /// The `n`th check box labelled `text` (its own text, or the label beside it).
  QCheckBox *check(const QString &text, int n = 0) {
    for (QWidget *w : labelled(text)) {
      auto *box = qobject_cast<QCheckBox *>(w);
      if (!box && w->parentWidget()) box = w->parentWidget()->findChild<QCheckBox *>();
      if (box && n-- == 0) return box;
    }
    return nullptr;
  }
  /// The swatch in the row of the `n`th widget labelled `text`.
  QToolButton *swatch(const QString &text, int n = 0) {
    const QList<QWidget *> found = labelled(text);
    return n < found.size() ? found[n]->parentWidget()->findChild<QToolButton *>() : nullptr;
  }
  QList<QWidget *> labelled(const QString &text) {
    QList<QWidget *> out;
    for (QWidget *w : column()->findChildren<QWidget *>()) {
      auto *label = qobject_cast<QLabel *>(w);
      auto *box = qobject_cast<QCheckBox *>(w);
      if ((label && label->text() == text) || (box && box->text() == text)) out.push_back(w);
    }
    return out;
  }
  bool shows(const QString &text) { return !labelled(text).isEmpty(); }
  QPushButton *button(const QString &name) {
    return column()->findChild<QPushButton *>(QStringLiteral("cellSetting/") + name);
  }
  /// Types into a field as the user does (every key an edit of its own).
  void type(QLineEdit *field, const QString &text) { QTest::keyClicks(field, text); }
  void clear(QLineEdit *field) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
  }
  std::string str(VxeLine *l, const LineAttr &a) { return l->attrGetStr(a).toStdString(); }
  qint64 num(VxeLine *l, const LineAttr &a) { return l->attrGetInt(a); }
  VxeLine *textLine(const char *text) {
    VxeLine *found = nullptr;
    doc->root()->lineVisit([&](VxeLine *l) {
      if (!found && l->text() == QString::fromUtf8(text)) found = l;
      return true;
    });
    return found;
  }
  /// The cell holding the line that reads `text`.
  VxeLine *cellOf(const char *text) { return textLine(text)->parent(); }
  /// The block: the line after "before".
  VxeLine *blk() { return doc->root()->children()[1]; }

  std::unique_ptr<CellSetting> panel;
  std::vector<QString> warnings;
};

// A table block of 2 x 2 cells, cell (r, c) holding a line "r.c"; the header cells fixed at 100
// and 200 wide.
Json tableRoot(Json blockAttr = Json::object()) {
  GridMaker m;
  blockAttr["cellW"] = blockAttr.value("cellW", 300);
  Json block = m.blockTable(
      2, 2,
      [](int r, int c) {
        return r == 0 ? Json{{"cellW", c == 0 ? 100 : 200}} : Json::object();
      },
      blockAttr);
  return m.root({block});
}

TEST_F(CellSettingTest, AutoColourSetsBothKindsAndLocksTheOwnColours) {
  open(tableRoot(), "0.0");
  expectOneStep(*doc, [&] { check(ml("Auto color for grid"))->click(); });
  EXPECT_EQ(num(blk(), LineAttr::blockBdTy), 1);
  EXPECT_EQ(num(blk(), LineAttr::blockFillTy), 1);
  panel->rebuild();
  EXPECT_FALSE(check("Border color: ")->isEnabled());
  EXPECT_FALSE(check("Fill color: ")->isEnabled());
  gAnswer = QColor::fromRgba(0xFF112233);
  swatch("Border color: ")->click();  // does nothing in automatic mode
  EXPECT_FALSE(gOpenedAt);
  // The fill swatch still opens, at the blue of an empty colour, and switches to an own fill.
  swatch("Fill color: ")->click();
  EXPECT_EQ(gOpenedAt->rgba(), 0xFF0000FFu);
  EXPECT_EQ(num(blk(), LineAttr::blockFillTy), 2);
  EXPECT_EQ(str(blk(), LineAttr::blockFillCr), "#ff112233");
  EXPECT_EQ(num(blk(), LineAttr::blockBdTy), 1);

  check(ml("Auto color for grid"))->click();  // off: both kinds 0, the own fill too
  EXPECT_EQ(num(blk(), LineAttr::blockBdTy), 0);
  EXPECT_EQ(num(blk(), LineAttr::blockFillTy), 0);
}

TEST_F(CellSettingTest, ColourDialogWithoutAChoiceWritesNothing) {
  open(tableRoot(), "0.0");
  const size_t undo = doc->undoList.size();
  swatch("Border color: ")->click();
  EXPECT_TRUE(gOpenedAt);
  EXPECT_EQ(doc->undoList.size(), undo);
  gAnswer = QColor::fromRgba(0x80102030);
  expectOneStep(*doc, [&] { swatch("Border color: ")->click(); });
  EXPECT_EQ(num(blk(), LineAttr::blockBdTy), 2);
  EXPECT_EQ(str(blk(), LineAttr::blockBdCr), "#80102030");
}

TEST_F(CellSettingTest, BorderFieldsWriteAsTheUserTypes) {
  open(tableRoot({{"blockBdTy", 2}}), "0.0");
  EXPECT_EQ(panel->bd.radius->text(), "2");
  EXPECT_EQ(panel->bd.width->text(), "0.8");
  EXPECT_EQ(panel->tblBd.radius->text(), "2");  // the table is the block line itself
  const size_t undo = doc->undoList.size();
  clear(panel->bd.radius);  // an empty field converts to nothing
  EXPECT_EQ(doc->undoList.size(), undo);
  EXPECT_EQ(num(blk(), LineAttr::blockBdRadius), 2);
  expectOneStep(*doc, [&] { type(panel->bd.radius, "5"); });
  EXPECT_EQ(num(blk(), LineAttr::blockBdRadius), 5);
  type(panel->bd.radius, "1");  // each edit is a step of its own
  EXPECT_EQ(num(blk(), LineAttr::blockBdRadius), 51);
  EXPECT_EQ(undoIdsSince(undo).size(), 2u);
  clear(panel->bd.width);
  type(panel->bd.width, "1.5");
  EXPECT_DOUBLE_EQ(blk()->attrGetDouble(), 1.5);
  type(panel->bd.dotted, "3");
  EXPECT_EQ(str(blk(), LineAttr::blockBdDotted), "3");
}

TEST_F(CellSettingTest, AFieldKeepsTheFocusAcrossRebuilds) {
  open(tableRoot({{"blockBdTy", 2}}), "0.0");
  panel->show();
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  panel->bd.radius->setFocus();
  panel->bd.radius->setCursorPosition(1);
  ASSERT_TRUE(panel->bd.radius->hasFocus());
  panel->rebuild();  // as after a change of the editor
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->bd.radius->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), "4");
  EXPECT_EQ(num(blk(), LineAttr::blockBdRadius), 24);
}

TEST_F(CellSettingTest, BorderFieldsAreReadOnlyWithoutABorder) {
  open(tableRoot(), "0.0");
  for (QLineEdit *f : {panel->bd.dotted, panel->bd.radius, panel->bd.width}) EXPECT_TRUE(f->isReadOnly());
  check("Border color: ")->click();
  for (QLineEdit *f : {panel->bd.dotted, panel->bd.radius, panel->bd.width}) EXPECT_FALSE(f->isReadOnly());
}

TEST_F(CellSettingTest, BlockFillAddsADefaultColourTheNestedTableFillDoesNot) {
  GridMaker m;
  // A block divided side by side: a cell, and a table of one cell.
  Json left = m.cell("left");
  Json table = m.table(1, 1);
  Json block = m.line("", {{"blk", "grid2"}, {"gridTy", "v"}, {"cellW", 300}}, Json::array({left, table}));
  open(m.root({block}), "0.0");
  VxeLine *tbl = cellOf("0.0")->parent()->parent();
  ASSERT_EQ(panel->table(), tbl);
  // The nested table gets its own box rows: a second "Fill color: ".
  ASSERT_TRUE(shows(ml("Auto color for table")));
  expectOneStep(*doc, [&] { check("Fill color: ", 1)->click(); });
  EXPECT_EQ(num(tbl, LineAttr::blockFillTy), 2);
  EXPECT_EQ(str(tbl, LineAttr::blockFillCr), "");
  check("Fill color: ", 0)->click();
  EXPECT_EQ(num(blk(), LineAttr::blockFillTy), 2);
  EXPECT_NE(str(blk(), LineAttr::blockFillCr), "");
  // The table's border fields write to the table.
  check("Border color: ", 1)->click();
  type(panel->tblBd.radius, "7");
  EXPECT_EQ(num(tbl, LineAttr::blockBdRadius), 27);
  EXPECT_EQ(num(blk(), LineAttr::blockBdRadius), 2);
  EXPECT_TRUE(shows("Division Tree"));
  EXPECT_FALSE(panel->findChildren<QWidget *>("grid2Tree/row").isEmpty());  // the tree's rows follow
}

TEST_F(CellSettingTest, SeparatorsOfADividedTableCell) {
  GridMaker m;
  // A table of one row whose only position is divided side by side into two cells.
  Json div = m.line("", {{"gridTy", "v"}}, Json::array({m.cell("left"), m.cell("right")}));
  Json row = m.line("r", {{"gridTy", "r"}}, Json::array({div}));
  Json block = m.line("", {{"blk", "grid2"}, {"gridTy", "t"}, {"cellW", 300}}, Json::array({row}));
  open(m.root({block}), "left");
  VxeLine *divided = cellOf("left")->parent();
  ASSERT_FALSE(check("Div Tree in the Cell")->isChecked());
  expectOneStep(*doc, [&] { check("Div Tree in the Cell")->click(); });
  EXPECT_TRUE(grid2DivSepShownAll(divided));
  EXPECT_TRUE(check("Div Tree in the Cell")->isChecked());
  // A plain table cell has no such row.
  open(tableRoot(), "0.0");
  EXPECT_FALSE(check("Div Tree in the Cell"));
}

TEST_F(CellSettingTest, ATableBlockShowsNoBoxRowsOfItsOwnTable) {
  open(tableRoot(), "0.0");
  EXPECT_FALSE(shows(ml("Auto color for table")));
  EXPECT_FALSE(shows("Division Tree"));
  EXPECT_TRUE(shows("Table Tree(hide column)"));
  EXPECT_TRUE(panel->findChild<QWidget *>("grid2Tree/col0"));  // one row per column
  EXPECT_TRUE(shows(ml("Use Header Row")));
}

TEST_F(CellSettingTest, HeaderRowsCountColourAndPin) {
  open(tableRoot(), "0.0");
  EXPECT_FALSE(button("headerReset")->isEnabled());
  EXPECT_FALSE(check("Fixed Header")->isEnabled());
  gAnswer = QColor(Qt::red);
  swatch(ml("Color: "))->click();  // nothing while header rows are off
  EXPECT_FALSE(gOpenedAt);
  expectOneStep(*doc, [&] { check(ml("Use Header Row"))->click(); });
  EXPECT_EQ(num(blk(), LineAttr::gridHeader), 1);
  button("header2")->click();
  EXPECT_EQ(num(blk(), LineAttr::gridHeader), 2);
  check(ml("Use Header Row"))->click();
  EXPECT_EQ(num(blk(), LineAttr::gridHeader), 0);
  button("header1")->click();  // the counts also turn header rows on
  EXPECT_EQ(num(blk(), LineAttr::gridHeader), 1);
  expectOneStep(*doc, [&] { button("headerReset")->click(); });
  EXPECT_EQ(str(blk(), LineAttr::gridHeaderCr), "#ff90caf9");
  check("Fixed Header")->click();
  EXPECT_TRUE(blk()->attrGetBool(LineAttr::tblFixedHeader));
}

TEST_F(CellSettingTest, DarkThemeWritesTheTwins) {
  VxeTunnel::install(std::make_unique<DarkTunnel>());
  open(tableRoot({{"gridHeader", 1}}), "0.0");
  // The header's twin is no key an attribute record names: it goes as the whole map, which a
  // peer replays and undo reverts all the same.
  expectOneStep(*doc, [&] { button("headerReset")->click(); });
  EXPECT_EQ(str(blk(), LineAttr::gridHeaderCrDart), "#ff2196f3");
  EXPECT_EQ(str(blk(), LineAttr::gridHeaderCr), "");
  check(ml("Auto color for grid"))->click();
  EXPECT_EQ(num(blk(), LineAttr::blockBdTyDark), 1);
  EXPECT_EQ(num(blk(), LineAttr::blockBdTy), 0);
}

TEST_F(CellSettingTest, WidthOfATableWithoutFlexibleColumnsMovesItsLastColumn) {
  open(tableRoot(), "0.0");
  panel->cellWCtrl->setText("420");
  expectOneStep(*doc, [&] { button("widthSet")->click(); });
  EXPECT_EQ(num(blk(), LineAttr::cellW), 420);
  EXPECT_EQ(num(cellOf("0.1"), LineAttr::cellW), 320);
  EXPECT_EQ(num(cellOf("0.0"), LineAttr::cellW), 100);
  const size_t undo = doc->undoList.size();
  panel->cellWCtrl->setText("4.5");  // no whole number: nothing
  button("widthSet")->click();
  EXPECT_EQ(doc->undoList.size(), undo);
}

TEST_F(CellSettingTest, RefusalsWriteNothing) {
  struct Case {
    const char *name;
    Json blockAttr;
    std::function<void(CellSettingTest &)> act;
    const char *warning;
  } cases[] = {
      {"width of a filled block",
       {{"fillH", true}},
       [](CellSettingTest &t) {
         t.panel->cellWCtrl->setText("500");
         t.button("widthSet")->click();
       },
       "It's not set because fill horizontally is set"},
      {"fill without flexible columns", Json::object(),
       [](CellSettingTest &t) { t.check(ml("Fill horizontally"))->click(); },
       "It's not set because flex column does not exist"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    open(tableRoot(c.blockAttr), "0.0");
    warnings.clear();
    const nlohmann::json before = canon(*doc);
    c.act(*this);
    EXPECT_EQ(canon(*doc), before);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].endsWith(ml(QString::fromUtf8(c.warning))));
  }
}

TEST_F(CellSettingTest, NoLeftMarginShowsOnlyWhileFilling) {
  GridMaker m;
  Json block = m.line("", {{"blk", "grid2"}, {"gridTy", "c"}, {"cellW", 300}}, Json::array({m.line("code")}));
  open(m.root({block}), "code");
  EXPECT_FALSE(shows(ml("No Left Margin(web)")));
  check(ml("Fill horizontally"))->click();
  expectOneStep(*doc, [&] { check(ml("No Left Margin(web)"))->click(); });
  EXPECT_TRUE(blk()->attrGetBool(LineAttr::noLeftMargin));
  check(ml("Fill horizontally"))->click();
  EXPECT_FALSE(shows(ml("No Left Margin(web)")));
  EXPECT_TRUE(blk()->attrGetBool(LineAttr::noLeftMargin));  // kept
  // A plain cell block: the division label without a table.
  EXPECT_TRUE(shows("Division Tree"));
  EXPECT_FALSE(shows("Table Tree(hide column)"));
  EXPECT_TRUE(shows(ml("Code Highlighter")));
}

TEST_F(CellSettingTest, CellColourGoesToTheTargetCellsWithTheBlueItShows) {
  open(tableRoot(), "0.0");
  expectOneStep(*doc, [&] { check(ml("Color :"))->click(); });
  EXPECT_EQ(num(cellOf("0.0"), LineAttr::cellFillTy), 2);
  EXPECT_EQ(str(cellOf("0.0"), LineAttr::cellFillCr), "#ff0000ff");
  open(tableRoot(), "0.0");
  check(ml("Color :"))->click();
  check(ml("Color :"))->click();  // off, and the colour text stays
  EXPECT_EQ(num(cellOf("0.0"), LineAttr::cellFillTy), 0);
  EXPECT_EQ(str(cellOf("0.0"), LineAttr::cellFillCr), "#ff0000ff");
  gAnswer = QColor::fromRgba(0xFF445566);
  swatch(ml("Color :"))->click();
  EXPECT_EQ(num(cellOf("0.0"), LineAttr::cellFillTy), 2);
  EXPECT_EQ(str(cellOf("0.0"), LineAttr::cellFillCr), "#ff445566");
  EXPECT_EQ(num(cellOf("0.1"), LineAttr::cellFillTy), 0);
}

TEST_F(CellSettingTest, CodeHighlighterAndItsLanguage) {
  open(tableRoot(), "0.0");
  EXPECT_FALSE(column()->findChild<QComboBox *>());
  expectOneStep(*doc, [&] { check(ml("Code Highlighter"))->click(); });
  EXPECT_EQ(str(cellOf("0.0"), LineAttr::code), "_auto");
  panel->rebuild();
  auto *langs = column()->findChild<QComboBox *>();
  ASSERT_TRUE(langs);
  EXPECT_EQ(langs->count(), 15);
  EXPECT_EQ(langs->currentText(), "Auto");
  const int rust = langs->findText("rust");
  emit langs->activated(rust);
  EXPECT_EQ(str(cellOf("0.0"), LineAttr::code), "rust");
  check(ml("Code Highlighter"))->click();
  EXPECT_EQ(cellOf("0.0")->attrFind("code"), nullptr);
}

TEST_F(CellSettingTest, DescriptionLineOfAGrid2Table) {
  open(tableRoot(), "0.0");
  check(ml("Use Description Line"))->click();
  ASSERT_TRUE(blk()->desc());
  EXPECT_EQ(blk()->desc()->text(), "desc");
  EXPECT_TRUE(check(ml("Use Description Line"))->isChecked());
  check(ml("Use Description Line"))->click();
  EXPECT_FALSE(blk()->desc());
}

// ---- the frame

TEST_F(CellSettingTest, GroupSectionOnlyInNumberedAndBulletedLists) {
  for (const char *kind : {"num", "bullet", "list", ""}) {
    SCOPED_TRACE(kind);
    Json a = Json::object();
    if (*kind) a["t"] = kind;
    open(Json{{"u", 1},
              {"c", {""}},
              {"l",
               Json::array({Json{
                   {"u", 2}, {"a", a}, {"c", {"g"}}, {"l", Json::array({Json{{"u", 3}, {"c", {"x"}}}})}}})}},
         "x");
    const QString title =
        QString::fromLatin1(std::string_view(kind) == "num" ? "Number" : "Bullet") + ml(" Group Setting");
    const bool want = std::string_view(kind) == "num" || std::string_view(kind) == "bullet";
    EXPECT_EQ(shows(title), want);
    EXPECT_EQ(bool(check(ml("Show Prefix"))), want);
    if (!want) continue;
    expectOneStep(*doc, [&] { check(ml("Show Prefix"))->click(); });
    EXPECT_FALSE(line(3)->attrGetBool(LineAttr::pshow));
  }
}

TEST_F(CellSettingTest, FooterTimeAndSiblingsToGroupLines) {
  Json l = Json::array();
  for (qint64 uid : {2, 3, 4}) l.push_back(Json{{"u", uid}, {"c", {std::string(1, char('a' + uid - 2))}}});
  open(Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", l}}, "b");
  EXPECT_EQ(column()->findChild<QLabel *>("cellSetting/updated")->text(),
            "Line updated at " + QDateTime::fromSecsSinceEpoch(0).toString("yy.MM.dd HH:mm:ss"));
  expectOneStep(*doc, [&] { button("siblingsToGroup")->click(); });
  EXPECT_EQ(num(line(2), LineAttr::p), 0);  // earlier siblings stay
  EXPECT_EQ(num(line(3), LineAttr::p), 1);
  EXPECT_EQ(num(line(4), LineAttr::p), 1);
  EXPECT_TRUE(line(4)->isPara());
}

TEST_F(CellSettingTest, ABlockOfAnotherKindShowsOnlyItsName) {
  open(Json{{"u", 1},
            {"c", {""}},
            {"l", Json::array({Json{{"u", 2},
                                    {"a", {{"blk", "mindmap"}}},
                                    {"c", {"m"}},
                                    {"l", Json::array({Json{{"u", 3}, {"c", {"x"}}}})}}})}},
       "x");
  const QList<QLabel *> labels = column()->findChildren<QLabel *>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Invalid blockType");
}

TEST_F(CellSettingTest, OutsideATableTheTableFieldsStayUnbound) {
  open(lines({"a", "b"}), "a");
  EXPECT_FALSE(panel->block());
  EXPECT_TRUE(panel->tblBd.radius->text().isEmpty());
  const nlohmann::json before = canon(*doc);
  type(panel->tblBd.radius, "4");
  type(panel->bd.radius, "4");
  EXPECT_EQ(canon(*doc), before);
}

// ---- legacy grids

// A legacy grid block of 2 x 2 cells, cell (r, c) holding a line "r.c".
Json gridRoot(bool caption, Json attr = Json::object()) {
  GridMaker m;
  Json block = grid1Block(m, 2, 2, {}, caption, std::move(attr));
  return m.root({block});
}

TEST_F(CellSettingTest, LegacyGridBoxStyleAndFill) {
  open(gridRoot(false), "0.0");
  ASSERT_TRUE(shows(ml("Grid Setting")));
  expectOneStep(*doc, [&] { check(ml("Auto color for box"))->click(); });
  EXPECT_EQ(num(blk(), LineAttr::blockBdTy), 1);
  EXPECT_EQ(num(blk(), LineAttr::blockFillTy), 1);
  check(ml("Auto color for box"))->click();
  // The fill kind is recorded like every other setting.
  expectOneStep(*doc, [&] { check("Fill color: ")->click(); });
  EXPECT_EQ(num(blk(), LineAttr::blockFillTy), 2);
  expectOneStep(*doc, [&] { check(ml("Show Vertical Separator"))->click(); });
  EXPECT_TRUE(blk()->attrGetBool(LineAttr::gridSepV));
}

TEST_F(CellSettingTest, LegacyGridDescriptionLine) {
  open(gridRoot(false), "0.0");
  EXPECT_FALSE(check(ml("Use Description Line"))->isChecked());
  expectOneStep(*doc, [&] { check(ml("Use Description Line"))->click(); });
  VxeLine *desc = blk()->last();
  EXPECT_EQ(desc->text(), "desc");
  EXPECT_EQ(desc->attrGetStr(LineAttr::ha), "c");
  EXPECT_TRUE(desc->isPara());
  EXPECT_TRUE(check(ml("Use Description Line"))->isChecked());
  const int rows = blk()->childrenCount();
  check(ml("Use Description Line"))->click();
  EXPECT_EQ(blk()->childrenCount(), rows - 1);
}

TEST_F(CellSettingTest, LegacyGridHeaderAndCell) {
  open(gridRoot(false, {{"gridHeader", 2}}), "0.0");
  EXPECT_FALSE(check(ml("Use Header Row"))->isChecked());  // two rows are set elsewhere
  EXPECT_FALSE(button("headerReset")->isEnabled());
  check(ml("Use Header Row"))->click();
  EXPECT_EQ(num(blk(), LineAttr::gridHeader), 1);
  button("headerReset")->click();
  EXPECT_EQ(str(blk(), LineAttr::gridHeaderCr), "#ff90caf9");
  ASSERT_TRUE(shows("Cell setting"));
  expectOneStep(*doc, [&] { check(ml("Color :"))->click(); });
  EXPECT_EQ(num(cellOf("0.0"), LineAttr::cellFillTy), 2);
  EXPECT_EQ(str(cellOf("0.0"), LineAttr::cellFillCr), "#ff0000ff");
  check(ml("Code Highlighter"))->click();
  EXPECT_EQ(str(cellOf("0.0"), LineAttr::code), "_auto");
  EXPECT_FALSE(column()->findChild<QComboBox *>());  // no language list here
}

TEST_F(CellSettingTest, LegacyGridCaptionHasNoCellRows) {
  GridMaker m;
  Json block = grid1Block(m, 1, 1, {}, true);
  open(m.root({block}), "cap");
  EXPECT_TRUE(shows(ml("Grid Setting")));
  EXPECT_FALSE(shows("Cell setting"));
  // Removing the caption removes the panel's own focus line: the panel forgets it.
  check(ml("Use Description Line"))->click();
  EXPECT_FALSE(textLine("cap"));
  EXPECT_FALSE(panel->line());
  EXPECT_FALSE(shows(ml("Grid Setting")));
}

}  // namespace
