#include "app/insertdlg/image_paste_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/club/post_controller.h"
#include "app/guarded.h"
#include "app/note/incoming_files.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_edit.h"
#include "app/note/note_line_ref.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/line_ref.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/widget_insert.h"
#include "vxedit/items/inline_file.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnet/net.h"
#include "vxstore/setting.h"

namespace {

constexpr int kPictureMax = 600;  // the shown picture fits this square

const QString kClipboardName = QStringLiteral("clipboardImage.png");

VxeLine *floatingBlock(NoteController &c) {
  return vxeFloatingBlockOf(c.focus().line);
}

// The file an upload takes: the dropped file itself, or the clipboard's picture written as a
// PNG to the temporary picture file, which goes again when the upload is over (or failed).
class UploadFile {
 public:
  UploadFile(const QByteArray &data, const QString &path) : path_(path) {
    if (data.isEmpty()) return;
    Setting *s = Setting::g();
    const QString temp = QDir(s ? s->tempPath() : QDir::tempPath()).filePath(kClipboardName);
    QImage picture;
    // Whatever the clipboard held is stored as a PNG.
    if (!picture.loadFromData(data) || !picture.save(temp, "PNG"))
      throw std::runtime_error("the pasted picture cannot be read");
    path_ = temp_ = temp;
  }
  ~UploadFile() {
    if (!temp_.isEmpty()) QFile::remove(temp_);
  }
  UploadFile(const UploadFile &) = delete;
  UploadFile &operator=(const UploadFile &) = delete;
  const QString &path() const { return path_; }
  QString name() const { return temp_.isEmpty() ? QFileInfo(path_).fileName() : kClipboardName; }
  /// A file that is no picture gets no size (0 by 0); it is inserted all the same.
  QSize pictureSize() const { return QImageReader(path_).size().expandedTo(QSize(0, 0)); }

 private:
  QString path_;
  QString temp_;
};

}  // namespace

ImagePaste::ImagePaste(VxeController &controller, QByteArray data, QString path, QWidget *parent)
    : QWidget(parent), controller_(&controller), data_(std::move(data)), path_(std::move(path)) {
  if (auto *n = dynamic_cast<NoteController *>(&controller)) {
    isNote_ = true;
    noteData_ = n->noteData;
  }
  auto *column = new QVBoxLayout(this);
  QImage picture;
  if (!data_.isEmpty())
    picture.loadFromData(data_);
  else if (fileNameIsImg(path_))
    picture.load(path_);
  if (!picture.isNull()) {
    auto *shown = new QLabel(this);
    QImage scaled =
        picture.width() > kPictureMax || picture.height() > kPictureMax
            ? picture.scaled(kPictureMax, kPictureMax, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : picture;
    shown->setPixmap(QPixmap::fromImage(scaled));
    column->addWidget(shown);
  }
  if (data_.isEmpty()) column->addWidget(new QLabel(path_, this));
  // Enter anywhere in the application inserts into the line, while the dialog is open.
  qApp->installEventFilter(this);
}

bool ImagePaste::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return &&
      watched == QApplication::focusWidget())
    appSpawn(doInsertLine());
  return QWidget::eventFilter(watched, event);  // the key goes on
}

NoteController *ImagePaste::note() const {
  return isNote_ && noteData_ ? noteData_->controller() : nullptr;
}

VxeController *ImagePaste::editor() const {
  return isNote_ ? note() : controller_.data();
}

// The upload belongs to the note, not to the dialog: it runs to its end (the attachment marked,
// the contents rebuilt) also when the dialog went meanwhile, and reads no member after a wait.
QCoro::Task<std::optional<NoteItemWithSz>> ImagePaste::noteUploadFile() {
  const UploadFile file(data_, path_);
  const QPointer<NoteData> data = noteData_;
  NoteEditState *edit = data ? data->edit : nullptr;
  if (!edit) co_return std::nullopt;
  QString path = file.path();
  NoteItem::Ptr item = co_await edit->doUpload(path);
  std::optional<NoteItemWithSz> result;
  if (item) {
    const QSize size = file.pictureSize();
    co_await item->doFileMark();
    result = NoteItemWithSz{item->getName(), item->strId(), size.width(), size.height()};
  }
  if (data)
    if (NoteViewState *toc = data->tocKey.current()) toc->refreshAll();
  co_return result;
}

QCoro::Task<std::optional<FileKey>> ImagePaste::boardUploadFile() {
  auto *post = dynamic_cast<PostController *>(controller_.data());
  if (!post) co_return std::nullopt;
  const qint64 boardUid = post->board.uid, referId = post->post.nid;
  const UploadFile file(data_, path_);
  if (uploadRefused(file.path())) co_return std::nullopt;
  Net *net = Net::g();
  if (!net) throw std::runtime_error("no server connection");
  const QSize size = file.pictureSize();
  const FileGroupType kind = FileGroupType::board;
  QString path = file.path(), name = file.name();
  const qint64 w = size.width(), h = size.height();
  ResFileUpload res = co_await net->doFileUpload(kind, boardUid, referId, path, name, w, h);
  co_return FileKey::fromJson(Json::parse(res.key.toStdString()));
}

void ImagePaste::close(bool inserted) {
  qApp->removeEventFilter(this);
  if (CuDialog *d = CuDialog::of(this)) d->closeWith(inserted);
}

namespace {

// Clears the dialog's busy mark however an insertion ends: a failed upload leaves the dialog
// open for another try.
class BusyMark {
 public:
  BusyMark(QPointer<ImagePaste> page, bool &busy) : page_(std::move(page)), busy_(busy) { busy_ = true; }
  ~BusyMark() {
    if (page_) busy_ = false;
  }
  BusyMark(const BusyMark &) = delete;
  BusyMark &operator=(const BusyMark &) = delete;

 private:
  QPointer<ImagePaste> page_;
  bool &busy_;
};

}  // namespace

QCoro::Task<> ImagePaste::doInsertLine() {
  VxeController *c = editor();
  if (busy_ || !c) co_return;
  const BusyMark mark(this, busy_);
  const LinePos pos = c->focus();
  const int offset = int(pos.offset), caret = c->selection().extent;
  VxeLine *line = nullptr;
  if (isNote_) {
    const NoteLineRef at(noteData_, pos.line);
    QCoro::Task<std::optional<NoteItemWithSz>> uploading = noteUploadFile();
    const std::optional<NoteItemWithSz> up = co_await whileAlive(this, std::move(uploading));
    if (!up) co_return;
    line = at.line();
    if (line) {
      const int place = std::min(offset, line->length());
      line->inlineInsertOnLine(place, caret, up->strId.toStdString(), up->width, up->height);
    } else if (NoteController *n = note(); n && n->edit()) {
      n->edit()->uiRefresh();  // the line went with a reload: the file stays the note's child
    }
  } else {
    const VxeLineRef at(c, pos.line);
    QCoro::Task<std::optional<FileKey>> uploading = boardUploadFile();
    const std::optional<FileKey> key = co_await whileAlive(this, std::move(uploading));
    line = at.line();
    if (!key || !line) co_return;
    line->contentInsertFileKey(caret, std::min(offset, line->length()), key->toJson().dump(), key->w, key->h);
  }
  // The caret goes past the new item, as after typing: the next of several dropped files lands
  // after this one rather than before it.
  if (VxeController *now = editor(); now && line) {
    now->updateSelection(TextSelection::collapsed(line->docOffset() + std::min(offset + 1, line->length())));
    now->noti();
  }
  close(true);
}

QCoro::Task<> ImagePaste::doInsertChild() {
  if (busy_ || !isNote_) co_return;
  const BusyMark mark(this, busy_);
  QCoro::Task<std::optional<NoteItemWithSz>> uploading = noteUploadFile();
  const std::optional<NoteItemWithSz> up = co_await whileAlive(this, std::move(uploading));
  if (!up) co_return;
  if (NoteController *n = note(); n && n->edit()) n->edit()->uiRefresh();
  close(true);
}

QCoro::Task<> ImagePaste::doInsertWidget() {
  if (busy_ || !note()) co_return;
  const BusyMark mark(this, busy_);
  const int caret = note()->selection().extent;
  QCoro::Task<std::optional<NoteItemWithSz>> uploading = noteUploadFile();
  const std::optional<NoteItemWithSz> up = co_await whileAlive(this, std::move(uploading));
  if (!up) co_return;
  QString fileId = up->strId;
  QCoro::Task<IntSize> sizing = VxeTunnel::g().imageSizeFileId(fileId);
  const IntSize orig = co_await whileAlive(this, std::move(sizing));
  NoteController *n = note();
  if (!n) co_return;
  auto *block = static_cast<VxeLineUi *>(floatingBlock(*n));
  if (block) widgetInsertImg(block, caret, fileId, orig.width, orig.height);
  if (n->edit()) n->edit()->uiRefresh();
  close(true);
}

QCoro::Task<bool> doImagePaste(QWidget *context, VxeController &controller, QByteArray data, QString path) {
  auto *form = new ImagePaste(controller, std::move(data), std::move(path));
  auto *asLine = new CuTextButton(QStringLiteral("btnAsLine"), ml("Insert as line object"),
                                  [form] { appSpawn(form->doInsertLine()); });
  form->asLine = asLine;
  QList<QWidget *> actions{asLine};
  // A post takes its files in a line only.
  if (auto *note = dynamic_cast<NoteController *>(&controller)) {
    auto *asChild = new CuTextButton(QStringLiteral("btnAsChild"), ml("Insert as child"),
                                     [form] { appSpawn(form->doInsertChild()); });
    form->asChild = asChild;
    actions << asChild;
    if (floatingBlock(*note)) {
      auto *asWidget = new CuTextButton(QStringLiteral("btnAsWidget"), ml("Insert as widget"),
                                        [form] { appSpawn(form->doInsertWidget()); });
      form->asWidget = asWidget;
      actions << asWidget;
    }
  }
  QPointer<ImagePaste> guard(form);
  actions << new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [form] {
    qApp->removeEventFilter(form);
    if (CuDialog *d = CuDialog::of(form)) d->closeWith(false);
  });
  CuDialogOptions options;
  options.enterAction = CuDialogAction::none;  // Enter is the form's own
  const CuView title = ml("Insert File"), content = form;
  QVariant result = co_await cuDialog(context, title, content, actions, options);
  if (guard) qApp->removeEventFilter(guard);
  co_return result.toBool();
}
