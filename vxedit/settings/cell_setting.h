#pragma once
// CellSetting: the side panel of the note tab that edits the focus line, its list group and the
// block that holds it. One scrolling column: the group section (numbered and bulleted lists
// only), the block section chosen by the block kind (`sections` in cell_setting.cpp: one entry
// per kind the panel edits), and a footer with the line's change time and a group operation.
//
// Every change goes through the document under one new undo id per user action, so one undo
// reverts it and peers of a joint edit receive it; after it the panel builds its column again
// from the attributes and asks the block's view to rebuild (`changed`). The border text fields
// are the panel's own and live across rebuilds; they write as the user types.
#include <qcoro/qcorotask.h>

#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

#include "vxdoc/core/line_attr.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QBoxLayout;
class QVBoxLayout;
class VxeController;
class VxeLine;
class VxeLineUi;
class VxeSubDoc;

class CellSetting : public QScrollArea {
  Q_OBJECT
 public:
  CellSetting(VxeLineUi *line, VxeController *controller, QWidget *parent = nullptr);
  ~CellSetting() override;

  VxeLineUi *line() const { return line_; }
  VxeController *controller() const { return controller_; }
  /// Builds the panel again for `line` (the focus line of the moment). When the line lies in
  /// another block or table than before, the border fields are filled and bound to those.
  void setLine(VxeLineUi *line);
  /// The nearest block line above the focus line (the line itself excluded); null for none.
  VxeLine *block() const;
  /// The grid2 table holding the focus line's table cell, as found when the fields were bound.
  VxeLine *table() const;
  /// Builds the column anew from the attributes (the scroll position stays).
  void rebuild();
  /// Rebuilds the block's view; nothing without a block or a view under its key.
  void changed();

  /// A colour swatch 22 x 22 showing `color`; a tap runs `onTap`.
  QToolButton *conColorPick(const QColor &color, std::function<void()> onTap);

  /// The block's and the table's border fields ("blockBdDotted", "blockBdRadius",
  /// "blockBdWidth"), and the block's width (read by "Set", never written by itself).
  struct BorderFields {
    QLineEdit *dotted = nullptr;
    QLineEdit *radius = nullptr;
    QLineEdit *width = nullptr;
  };
  BorderFields bd, tblBd;
  QLineEdit *cellWCtrl = nullptr;

  /// How a colour is chosen (the colour picker dialog; tests answer themselves).
  std::function<QCoro::Task<std::optional<QColor>>(QWidget *, QColor)> colorChoose;
  /// How a refusal is shown (a warning dialog over the panel).
  std::function<void(const QString &title, const QString &text)> warn;

  // Block sections, one per block kind (grid2_setting.cpp, grid_setting.cpp).
  void buildForGrid2(QVBoxLayout *list);
  void buildForGrid(QVBoxLayout *list);

  // ---- the pieces the block sections share (cell_setting_rows.cpp)
  /// The attribute itself, or its dark twin while the host shows the dark theme.
  static const LineAttr &themed(const LineAttr &light, const LineAttr &dark);
  /// Writes an attribute as a record under `undoUid`. An attribute that attribute records do not
  /// name (the header's dark twin, the web margin) goes as a record of the whole attribute map.
  static void attrWrite(VxeLine *line, const LineAttr &a, Json value, qint64 undoUid);
  /// A colour attribute as a swatch shows it: opaque blue for an empty text.
  static QColor attrColor(const VxeLine *line, const LineAttr &a);
  /// Runs one user action: `work` with a new undo id, then the rebuild and `changed`.
  void act(const std::function<void(qint64 undoUid)> &work);
  /// Opens the colour picker at `start`; a chosen colour is handed to `write` under a new undo
  /// id (then rebuild and `changed`) while `line` still belongs to the document.
  void pickColor(VxeLine *line, QColor start, std::function<void(VxeLine *, QColor, qint64)> write);
  /// A bold heading and a rule.
  void heading(QVBoxLayout *list, const QString &title);
  /// A label as a row of its own.
  QLabel *label(QVBoxLayout *list, const QString &text);
  /// A check box row; `onClick` gets the new value.
  QCheckBox *checkRow(QBoxLayout *list, const QString &text, bool checked, std::function<void(bool)> onClick);
  /// A check box of a flag attribute of `line`, written under a new undo id.
  QCheckBox *flagRow(QBoxLayout *list, const QString &text, VxeLine *line, const LineAttr &a);
  /// How the fill check box of a box style writes the fill kind (2 or 0).
  using FillWrite = std::function<void(VxeLine *target, int type)>;
  /// The box style rows of a block or table: automatic colours, border colour and the three
  /// border fields, fill colour.
  void boxStyleRows(QVBoxLayout *list, VxeLine *target, const QString &autoLabel, const BorderFields &fields,
                    const FillWrite &fillWrite);
  /// Header colour with "Reset" and "Fixed Header"; disabled while `headerOn` is false.
  void headerStyleRows(QVBoxLayout *list, VxeLine *table, bool headerOn);
  /// The cell rows: fill colour over `cells` (shown from `focusCell`) and the code highlighter
  /// (with the language list when `langList`).
  void cellRows(QVBoxLayout *list, const QString &title, VxeLine *focusCell,
                const std::vector<VxeLine *> &cells, bool langList);

 private:
  void groupSection(QVBoxLayout *list);
  void footer(QVBoxLayout *list);
  void fieldsBind();
  void fieldsAttach(const BorderFields &fields, bool forTable);
  QCoro::Task<> colorTask(qint64 lineUid, QColor start, std::function<void(VxeLine *, QColor, qint64)> write);

  /// Forgets the focus line when a change removed it from its sub-document.
  void lineCheck();

  VxeLineUi *line_;
  VxeController *controller_;
  // Where the focus line lives and its uid: the panel checks that the line is still there
  // before it reads it again (one of its own actions may delete it, as the legacy caption).
  VxeSubDoc *subDoc_ = nullptr;
  qint64 lineUid_ = 0;
  VxeLine *fieldsBlock_ = nullptr;
  qint64 tableUid_ = 0;  // 0: no table
  bool fieldsBound_ = false;
};
