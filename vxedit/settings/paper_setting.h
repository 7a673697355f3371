#pragma once
// PaperSetting: the settings side panel of a paper block around the caret. It edits the block's
// layout flags, its description line, which part of each division keeps a fixed size, the
// block's fill, border and corner radius, the fill of the caret's cell, and opens the floating
// object panel for the block's objects.
//
// Every change is edit records under one fresh undo id (one undo takes the whole change back,
// peers of a joint edit receive it) and marks the note changed. The rows are built anew after
// a change, and after the controller's changes while no field of the panel has the focus.
#include <QPointer>
#include <QScrollArea>

class QLineEdit;
class LineAttr;
class QVBoxLayout;
class VxeDoc;
class VxeLine;
class VxeLineUi;
class VxePaper;
class VxeScope;

class PaperSetting : public QScrollArea {
  Q_OBJECT
 public:
  /// The panel of `block` (a paper block line) in the editor of `scope`.
  PaperSetting(VxeScope *scope, VxeLineUi *block, QWidget *parent = nullptr);
  /// The block as last looked up; null once it left the document.
  VxeLineUi *block() const { return block_; }
  /// The paper cell at or above the caret's line; null when the caret is on no cell's line.
  VxeLine *cell() const;
  QLineEdit *bdRadiusField() const { return bdRadius_; }
  /// Builds the rows anew at once.
  void rebuild();

  // ---- what the rows do (public for the tests, which drive them as the rows do)
  void flagSet(const LineAttr &key, bool on);
  void descSet(bool on);
  /// Fixes (at its laid-out size) or frees part `index` (0, 1) of `division`; at most one part
  /// stays fixed, and freeing the last fixed part gives both parts weights of their present
  /// sizes, so the block looks the same. Nothing while a part has no laid-out size.
  bool cellSetFixed(VxeLine *division, int index, bool fixed);
  /// `which`: "block" fill, "border", or "cell" fill. Checking sets the own-colour type.
  void colorTypeSet(const QString &which, bool on);
  void colorChosen(const QString &which, const QColor &c);
  void radiusCheck(bool on);
  void radiusEdited(const QString &text);
  void editWidgets();

 private:
  /// Looks the block up again by its uid; false when it is gone or no paper any more.
  bool blockCheck();
  void change(const std::function<void(qint64 undo)> &work);
  void later();
  VxePaper *paper() const;
  void divTree(QVBoxLayout *list, VxeLine *node, int depth);
  void colorRow(QVBoxLayout *list, const QString &which, const QString &text);

  VxeScope *scope_;
  VxeDoc *doc_;
  qint64 blockUid_;
  VxeLineUi *block_;
  QLineEdit *bdRadius_;
  bool pending_ = false;
};
