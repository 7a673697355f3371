#include "app/insertdlg/image_paste_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_edit.h"
#include "cobase/ml.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/widget_insert.h"
#include "vxedit/items/inline_file.h"
#include "vxedit/lines/doc_ui.h"
#include "vxstore/setting.h"

namespace {

constexpr int kPictureMax = 600;  // the shown picture fits this square

VxeLine *floatingBlock(NoteController &c) {
  return vxeFloatingBlockOf(c.focus().line);
}

QString tempPicturePath() {
  Setting *s = Setting::g();
  return QDir(s ? s->tempPath() : QDir::tempPath()).filePath(QStringLiteral("clipboardImage.png"));
}

}  // namespace

ImagePaste::ImagePaste(NoteController &controller, QByteArray data, QString path, QWidget *parent)
    : QWidget(parent), controller_(&controller), data_(std::move(data)), path_(std::move(path)) {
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

QCoro::Task<std::optional<NoteItemWithSz>> ImagePaste::noteUploadFile() {
  QPointer<ImagePaste> self(this);
  QString file = path_;
  QString temp;
  if (!data_.isEmpty()) {
    QImage picture;
    // Whatever the clipboard held is stored as a PNG.
    if (!picture.loadFromData(data_) || !picture.save(tempPicturePath(), "PNG"))
      throw std::runtime_error("the pasted picture cannot be read");
    file = temp = tempPicturePath();
  }
  NoteData *data = controller_ ? controller_->noteData : nullptr;
  NoteEditState *edit = data ? data->edit : nullptr;
  if (!edit) co_return std::nullopt;
  NoteItem::Ptr item = co_await edit->doUpload(file);
  std::optional<NoteItemWithSz> result;
  if (item) {
    // A file that is no picture gets no size; it is inserted all the same.
    const QSize size = QImageReader(file).size();
    co_await item->doFileMark();
    result =
        NoteItemWithSz{item->getName(), item->strId(), std::max(0, size.width()), std::max(0, size.height())};
  }
  if (!temp.isEmpty()) QFile::remove(temp);
  if (self && controller_ && controller_->noteData)
    if (NoteViewState *toc = controller_->noteData->tocKey.current()) toc->refreshAll();
  co_return result;
}

void ImagePaste::close(bool inserted) {
  qApp->removeEventFilter(this);
  if (CuDialog *d = CuDialog::of(this)) d->closeWith(inserted);
}

QCoro::Task<> ImagePaste::doInsertLine() {
  if (busy_ || !controller_) co_return;
  QPointer<ImagePaste> self(this);
  busy_ = true;
  const LinePos pos = controller_->focus();
  const int caret = controller_->selection().extent;
  std::optional<NoteItemWithSz> up = co_await noteUploadFile();
  if (!self) co_return;
  busy_ = false;
  if (!up || !controller_ || !pos.line) co_return;
  pos.line->inlineInsertOnLine(int(pos.offset), caret, up->strId.toStdString(), up->width, up->height);
  controller_->noti();
  close(true);
}

QCoro::Task<> ImagePaste::doInsertChild() {
  if (busy_) co_return;
  QPointer<ImagePaste> self(this);
  busy_ = true;
  std::optional<NoteItemWithSz> up = co_await noteUploadFile();
  if (!self) co_return;
  busy_ = false;
  if (!up) co_return;
  if (controller_ && controller_->edit()) controller_->edit()->uiRefresh();
  close(true);
}

QCoro::Task<> ImagePaste::doInsertWidget() {
  if (busy_ || !controller_) co_return;
  QPointer<ImagePaste> self(this);
  busy_ = true;
  const int caret = controller_->selection().extent;
  std::optional<NoteItemWithSz> up = co_await noteUploadFile();
  if (!self) co_return;
  busy_ = false;
  if (!up || !controller_) co_return;
  QString fileId = up->strId;
  IntSize orig = co_await VxeTunnel::g().imageSizeFileId(fileId);
  if (!self || !controller_) co_return;
  auto *block = static_cast<VxeLineUi *>(floatingBlock(*controller_));
  if (block) widgetInsertImg(block, caret, fileId, orig.width, orig.height);
  if (controller_->edit()) controller_->edit()->uiRefresh();
  close(true);
}

QCoro::Task<bool> doImagePaste(QWidget *context, NoteController &controller, QByteArray data, QString path) {
  auto *form = new ImagePaste(controller, std::move(data), std::move(path));
  auto *asLine = new CuTextButton(QStringLiteral("btnAsLine"), ml("Insert as line object"),
                                  [form] { appSpawn(form->doInsertLine()); });
  auto *asChild = new CuTextButton(QStringLiteral("btnAsChild"), ml("Insert as child"),
                                   [form] { appSpawn(form->doInsertChild()); });
  form->asLine = asLine;
  form->asChild = asChild;
  QList<QWidget *> actions{asLine, asChild};
  if (floatingBlock(controller)) {
    auto *asWidget = new CuTextButton(QStringLiteral("btnAsWidget"), ml("Insert as widget"),
                                      [form] { appSpawn(form->doInsertWidget()); });
    form->asWidget = asWidget;
    actions << asWidget;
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
