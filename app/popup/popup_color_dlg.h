#pragma once
// The note window's colour dialog: the user picks the window's colour or says that the note has
// none of its own. The dialog edits the record it is handed and stores nothing; the caller
// applies the record after the dialog closed, when `isChanged` is set.
#include <qcoro/qcorotask.h>

#include <QColor>
#include <QWidget>

class ConCheckTile;
class QToolButton;

/// The colour choice exchanged with the caller.
struct PopupColorCfg {
  bool noColor = true;      // the note has no colour of its own
  QColor color{Qt::black};  // the chosen colour; meaningful while `noColor` is false
  bool isChanged = false;   // set as soon as the user changes either field
};

/// The dialog's content: "Color: ", the swatch (a click opens the colour picker) and the
/// check tile "No set color".
class PopupColorDlg : public QWidget {
  Q_OBJECT
 public:
  /// `cfg` must outlive the widget.
  explicit PopupColorDlg(PopupColorCfg &cfg, QWidget *parent = nullptr);

  /// Opens the colour picker at the record's colour; a chosen colour clears "No set color".
  QCoro::Task<> pickColor();
  /// Negates `noColor`; the colour stays, so clearing the check brings the swatch's back.
  void toggleNoColor();

 private:
  void changed() { cfg_.isChanged = true; }
  void refresh();

  PopupColorCfg &cfg_;
  QToolButton *swatch_;
  ConCheckTile *noColor_;
};

/// Shows the dialog "Popup color setting" over `context` with the one action "Close";
/// completes when it closed, however that happened, with `cfg` holding the user's choice.
QCoro::Task<> doPopupColor(QWidget *context, PopupColorCfg &cfg);
