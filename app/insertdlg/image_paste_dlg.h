#pragma once
// The insert-file dialog of a note: turns a dropped file, or a picture pasted from the
// clipboard, into an attachment of the note, shown in the focus line, kept as a child only, or
// placed as a floating picture in the paper or grid block around the caret.
#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QSize>
#include <QWidget>
#include <optional>

class NoteController;
class QPushButton;

/// What a note upload made: the attachment's name, string id and picture size.
struct NoteItemWithSz {
  QString name;
  QString strId;
  int width = 0;
  int height = 0;
};

class ImagePaste : public QWidget {
  Q_OBJECT
 public:
  /// `data`: the clipboard's picture bytes; otherwise the file at `path`.
  ImagePaste(NoteController &controller, QByteArray data, QString path, QWidget *parent = nullptr);

  QPushButton *asLine = nullptr;
  QPushButton *asChild = nullptr;
  QPushButton *asWidget = nullptr;  // null unless the caret is in a paper or grid block

  /// "Insert as line object", "Insert as child", "Insert as widget": each closes the dialog
  /// with true when the note got the file, and leaves it open otherwise.
  QCoro::Task<> doInsertLine();
  QCoro::Task<> doInsertChild();
  QCoro::Task<> doInsertWidget();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QCoro::Task<std::optional<NoteItemWithSz>> noteUploadFile();
  void close(bool inserted);
  QPointer<NoteController> controller_;
  QByteArray data_;
  QString path_;
  bool busy_ = false;
};

/// Opens "Insert File" over `context` for the note controller: true when something was inserted.
QCoro::Task<bool> doImagePaste(QWidget *context, NoteController &controller, QByteArray data, QString path);
