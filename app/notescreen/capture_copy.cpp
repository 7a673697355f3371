#include "app/notescreen/capture_copy.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/notescreen/note_edit_wrap.h"
#include "render/focus_node.h"
#include "vxedit/controller/controller.h"
#include "vxedit/editor/editor.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/editable_text.h"

namespace {

class NoteCaptureCopy : public CaptureSource {
 public:
  static constexpr int kStartHeight = 100;
  static constexpr int kGrowPasses = 50;

  NoteCaptureCopy(NoteScreenHost &host, const Json &root)
      : doc_(std::make_unique<VxeDocUi>()), page_(std::make_unique<QWidget>()) {
    doc_->initRoot(root, false);
    controller_ = std::make_unique<VxeController>(doc_.get(), InterfaceMode::mouse);
    // The light theme with black text on white, whatever the user's own theme.
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    page_->setPalette(light);
    page_->setAutoFillBackground(true);
    page_->setAttribute(Qt::WA_DontShowOnScreen);
    page_->setObjectName(QStringLiteral("knowEdit/captureContent"));
    auto *column = new QVBoxLayout(page_.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new NoteTitleRow(&host, false, false, {}));
    VxeEditor::Config config;
    config.controller = controller_.get();
    config.focusNode = &focus_;
    config.editMode = VxeEditMode::locked();
    config.dark = false;
    config.captureView = true;
    config.compact = true;
    editor_ = new VxeEditor(config);
    editor_->setFixedHeight(kStartHeight);
    column->addWidget(editor_);
    page_->setFixedWidth(CaptureGeometry::kPageWidth);
    page_->show();
    layOut();
  }

  ~NoteCaptureCopy() override {
    // The editor's views read the controller and the document: they go first.
    page_.reset();
  }

  double contentHeight() override {
    // The editor grows by what it would scroll until it scrolls no more: then it is exactly as
    // tall as its document (the lazy display builds what came into view on the way).
    VxeEditableText *text = editor_->textView();
    for (int pass = 0; pass < kGrowPasses; ++pass) {
      layOut();
      QCoreApplication::processEvents();
      const int hidden = text->verticalScrollBar()->maximum();
      if (hidden <= 0) break;
      editor_->setFixedHeight(editor_->height() + hidden);
    }
    layOut();
    return page_->height();
  }

  QCoro::Task<QImage> photograph(double offset) override {
    QImage photo(CaptureGeometry::kPixelWidth, CaptureGeometry::kPixelHeight, QImage::Format_RGBA8888);
    photo.setDevicePixelRatio(CaptureGeometry::kRatio);
    photo.fill(Qt::white);
    {
      QPainter painter(&photo);
      const int top = int(offset);
      const QRegion window(0, top, CaptureGeometry::kPageWidth, CaptureGeometry::kPageHeight);
      page_->render(&painter, QPoint(0, 0), window, QWidget::DrawChildren);
    }
    co_return photo;
  }

 private:
  // The page as tall as its title row and its editor at the page width.
  void layOut() {
    page_->layout()->activate();
    page_->resize(CaptureGeometry::kPageWidth, std::max(1, page_->layout()->totalSizeHint().height()));
    page_->layout()->activate();
  }

  std::unique_ptr<VxeDocUi> doc_;
  std::unique_ptr<VxeController> controller_;
  FocusNode focus_;
  std::unique_ptr<QWidget> page_;
  VxeEditor *editor_ = nullptr;
};

}  // namespace

std::unique_ptr<CaptureSource> makeNoteCaptureCopy(NoteScreenHost &host) {
  if (!host.item()) return nullptr;
  const Json root = host.documentRoot();
  if (!root.is_object()) return nullptr;
  return std::make_unique<NoteCaptureCopy>(host, root);
}
