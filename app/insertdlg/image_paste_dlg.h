#pragma once
// The insert-file dialog: turns a dropped file, or a picture pasted from the clipboard, into
// content of the document being edited. In a note the file becomes an attachment, shown in the
// focus line, kept as a child only, or placed as a floating picture in the paper or grid block
// around the caret; in a club post it is uploaded to the post's board and shown in the line.
#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QSize>
#include <QWidget>
#include <optional>

#include "vxdoc/items/line_items.h"

class NoteController;
class NoteData;
class QPushButton;
class VxeController;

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
  /// `data`: the clipboard's picture bytes; otherwise the file at `path`. A note's controller
  /// makes attachments of the note; any other is a club post's (`PostController`).
  ImagePaste(VxeController &controller, QByteArray data, QString path, QWidget *parent = nullptr);

  QPushButton *asLine = nullptr;
  QPushButton *asChild = nullptr;   // null in a post
  QPushButton *asWidget = nullptr;  // null unless the caret is in a paper or grid block of a note

  /// "Insert as line object", "Insert as child", "Insert as widget": each closes the dialog
  /// with true when the document got the file, and leaves it open otherwise. The note may be
  /// read anew during the upload: the file then goes to the line of the same uid, or stays a
  /// child of the note when that line is gone.
  QCoro::Task<> doInsertLine();
  QCoro::Task<> doInsertChild();
  QCoro::Task<> doInsertWidget();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  /// The note's controller now (a reload makes a new one); null for a post or once the note went.
  NoteController *note() const;
  /// The controller that shows the document now: the note's current one, or the post's.
  VxeController *editor() const;
  QCoro::Task<std::optional<NoteItemWithSz>> noteUploadFile();
  /// Uploads the file to the post's board; its key, or none when the file is refused.
  QCoro::Task<std::optional<FileKey>> boardUploadFile();
  void close(bool inserted);
  QPointer<VxeController> controller_;
  QPointer<NoteData> noteData_;  // a note's, which outlives its controllers
  bool isNote_ = false;
  QByteArray data_;
  QString path_;
  bool busy_ = false;
};

/// Opens "Insert File" over `context` for the controller of a note or of a club post: true when
/// something was inserted.
QCoro::Task<bool> doImagePaste(QWidget *context, VxeController &controller, QByteArray data, QString path);
