#pragma once
// WidgetSetting: the side panel of the floating object that the edit overlay (VxeWidgetEditor)
// shows. It lists the objects of the same block and the shapes of a vector object, shows every
// setting of the object and of its selected shape, and offers Remove, Duplicate and Close.
//
// Every change the user makes is one recorded step of the object line (FloatingDragRecord: one
// "attrSetFull" record under a fresh undo id, the shapes written into "widgetSvg" first), so
// that it undoes as one step, reaches the peers of a joint edit and marks the note changed.
// The panel builds its rows anew after a change, once control is back in the event loop, since
// the change usually comes from one of the rows.
#include <QPointer>
#include <QScrollArea>
#include <optional>

class QLineEdit;
class QVBoxLayout;
class VxeLineUi;
class VxePaper;
class VxeVxvItem;
class VxeWidgetEditor;

/// The anchor text after the user toggles `letter` (l, r, t or b) to `on`, starting from
/// `hook`; none when the change would leave no anchor of that letter's pair. For objects other
/// than images the two letters of a pair are alternatives.
std::optional<QString> widgetHookToggle(const QString &hook, QChar letter, bool on, bool image);

class WidgetSetting : public QScrollArea {
  Q_OBJECT
 public:
  explicit WidgetSetting(QWidget *parent = nullptr);
  ~WidgetSetting() override;
  /// The panel shown now, or null.
  static WidgetSetting *g();

  /// The edited object's line (the overlay's), or null while no overlay shows.
  VxeLineUi *line() const;
  VxeWidgetEditor *editor() const;
  /// The paper the edited object stands over; null over another block.
  VxePaper *paper() const;
  /// Loads the opacity and stroke width fields from the object and its selected shape; with
  /// `refresh` the rows are built anew.
  void initWidget(bool refresh);
  /// Builds the rows anew at once.
  void rebuild();
  QLineEdit *transField() const { return trans_; }
  QLineEdit *strokeWField() const { return strokeW_; }
  bool cellPicking() const { return cellPicking_; }

  // ---- what the rows do (public for the tests, which drive them as the rows do)
  void placeSet(bool foreground);
  void clipSet(bool clip);
  /// False when the change was dropped (nothing written).
  bool hookSet(QChar letter, bool on);
  void hookCellPick();
  void hookCellChoose(VxeLineUi *cell);
  void hookCellClear();
  void fitSet(const QString &fit);
  void imgClipSet(bool clip);
  void transEdited(const QString &text);
  void transSlid(int value);
  void typeSet(const QString &type);
  /// Box colours of a "rect", "circle" or "svg" object; `border` picks the border's keys.
  void boxColorChosen(bool border, const QColor &c);
  /// False when refused (border and fill transparent together): the warning shows instead.
  bool boxTransparentSet(bool border, bool transparent);
  void shapeSelect(int index);  // -1: all
  void shapeColorChosen(bool stroke, const QColor &c);
  void shapeTransparent(bool stroke);
  void strokeWEdited(const QString &text);
  void strokeWSlid(int value);
  void radiusSlid(bool y, int value);
  void objectChoose(VxeLineUi *other);
  void handleRemove();
  void handleDuplicate();
  void handleClose();

 private:
  void later();  // the rows built anew once control is back in the event loop
  /// Runs `change` (raw writes and shape edits) as one recorded step, then refreshes the
  /// overlay and, unless told otherwise, the rows.
  void record(const std::function<void()> &change, bool rebuildRows = true);
  void overlayRefresh();
  bool dark() const;
  void conWidgetList(QVBoxLayout *list);
  void conShapeList(QVBoxLayout *list);
  void conSetting(QVBoxLayout *list);
  void conBoxSection(QVBoxLayout *list);
  void conShapeSection(QVBoxLayout *list, VxeVxvItem *shape);
  void conCellTree(QVBoxLayout *list, VxeLineUi *node, int depth);
  void conBottomBar(QVBoxLayout *list);
  void deleteWidget();

  QLineEdit *trans_;
  QLineEdit *strokeW_;
  bool cellPicking_ = false;
  bool pending_ = false;
};
