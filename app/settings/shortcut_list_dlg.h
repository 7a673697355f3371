#pragma once
// The read-only list of the editor's shortcut table, so that the user can look the keys up.
#include <qcoro/qcorotask.h>

#include <QWidget>

class QTableWidget;

class ShortcutKeySettingDlg : public QWidget {
  Q_OBJECT
 public:
  explicit ShortcutKeySettingDlg(QWidget *parent = nullptr);
  /// Fills the table from the shortcut table as it stands now: one row per entry, in order.
  void conList();
  QTableWidget *table() const { return table_; }

 private:
  QTableWidget *table_;
};

/// Shows the list as the dialog "Shortcut Key Setting"; completes when it closes.
QCoro::Task<> popupShortcutKeySetting(QWidget *context);
