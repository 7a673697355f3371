#pragma once
// The translation service and the user's own access values for it. A stored secret or key never
// goes into a field: the field shows a mask, and a field that still holds the mask keeps the
// stored value.
#include <qcoro/qcorotask.h>

#include <QWidget>

class ConCheckTile;
class QLineEdit;

class TransSetting : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kMask = QStringLiteral("********");

  explicit TransSetting(QWidget *parent = nullptr);
  /// Stores the engine, the ID, and the secret and key unless their fields hold the mask.
  QCoro::Task<> doUpdate();

  const QString &engine() const { return engine_; }
  void setEngine(const QString &engine);
  QLineEdit *papagoId() const { return papagoId_; }
  QLineEdit *papagoSecret() const { return papagoSecret_; }
  QLineEdit *googleKey() const { return googleKey_; }

 private:
  QString engine_ = QStringLiteral("papago");
  ConCheckTile *usePapago_;
  ConCheckTile *useGoogle_;
  QLineEdit *papagoId_;
  QLineEdit *papagoSecret_;
  QLineEdit *googleKey_;
};

/// Shows the dialog "Translation Setting": "Update" stores and closes, "Close" only closes.
QCoro::Task<> popupTransSetting(QWidget *context);
