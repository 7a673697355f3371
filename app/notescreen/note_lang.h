#pragma once
// The note language dialog "Multilingual": marks a note as written in two languages, one the
// base and the other the extra one (the note attribute "ml": "ko,en", "en,ko", or "" for none).
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "vxnote/note_item.h"

class QCheckBox;
class QStackedWidget;

/// The dialog's content for the note `gsId`: a progress indicator until the note has loaded,
/// then the two excluding boxes with "Save" and "Cancel".
class Multilingual : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kKoreanBase = QStringLiteral("ko,en");
  static inline const QString kEnglishBase = QStringLiteral("en,ko");

  explicit Multilingual(QString gsId, QWidget *parent = nullptr);
  /// The chosen value.
  QString value() const { return value_; }
  NoteItem::Ptr note() const { return note_; }
  bool loaded() const { return note_ != nullptr; }

 private:
  QCoro::Task<> load();
  QCoro::Task<> save();
  void choose(const QString &value, bool checked);
  void refresh();

  const QString gsId_;
  NoteItem::Ptr note_;
  QString value_;
  QStackedWidget *stack_;
  QCheckBox *korean_;
  QCheckBox *english_;
};

/// Shows "Multilingual" for the note `gsId` ("u." and its strId) over `context`: true once the
/// user saved, false when cancelled or dismissed.
QCoro::Task<bool> popupMultilingual(QWidget *context, QString gsId);
