#pragma once
// The colour picker dialog that settings panels, the icon picker and the application open
// whenever the user chooses a colour.
#include <qcoro/qcorotask.h>
#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

#include "vxedit/editor/color_palette.h"

class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

/// The double-selection check, run on every change of the selected colour in any picker of the
/// process: true when `now` equals `previous`, it comes more than 100 and less than 300 ms after
/// the change before it, and that one came more than 300 ms after its own predecessor (a
/// double click on a swatch accepts it). The two times it compares are kept for the process
/// (from 1 January 2000, so the first change of a run never accepts) and move on in every case.
bool colorSelectionRepeats(const QColor &previous, const QColor &now);

/// The picker: a page of material swatches and a colour wheel, the shades and the tonal palette
/// of the selection, an opacity slider, the colour's names, its code (editable, with copy and
/// paste) and its value as a number. Every change of the selection emits `changed`.
class ColorPicker : public QWidget {
  Q_OBJECT
 public:
  explicit ColorPicker(const QColor &start, QWidget *parent = nullptr);
  QColor color() const { return color_; }
  /// Makes `c` the selection, as a swatch, a shade, a tone, the wheel, the slider or an edited
  /// code does; emits `changed` with the one before.
  void select(const QColor &c);
  /// The page shown: 0 the swatches, 1 the wheel.
  void showPage(int page);

 signals:
  void changed(const QColor &previous, const QColor &now);

 private:
  void refresh();
  void fillRow(QWidget *row, const std::vector<NamedColor> &colors);

  QColor color_;
  QTabBar *pages_ = nullptr;
  QStackedWidget *stack_ = nullptr;
  QLabel *shadesHeading_ = nullptr;
  QWidget *shades_ = nullptr;
  QWidget *tones_ = nullptr;
  QSlider *opacity_ = nullptr;
  QLabel *names_ = nullptr;
  QLineEdit *code_ = nullptr;
  QLabel *value_ = nullptr;
};

/// Shows the picker over `context`'s window starting at `color`; completes with the chosen
/// colour on OK (or a double selection), and with none on Cancel, Escape or a press outside.
QCoro::Task<std::optional<QColor>> colorPickerDialog(QWidget *context, QColor color);
