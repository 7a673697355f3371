#include "app/notescreen/pdf_preview.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <memory>

#include "app/notescreen/pdf_capture.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"

QCoro::Task<> pdfPreviewShow(QWidget *context, QList<QImage> pages, QString fileName, QString folder) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QDir(folder).filePath(fileName));
  printer->setDocName(fileName);
  const QMarginsF margins(PdfPages::kMargin, PdfPages::kMargin, PdfPages::kMargin, PdfPages::kMargin);
  printer->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Point));
  auto *dialog = new QPrintPreviewDialog(printer.get(), context ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("pdfPreview"));
  dialog->setWindowTitle(ml("Export to PDF(Printing)"));
  dialog->resize(800, 1000);
  // The dialog does not own the printer; it keeps it until it is gone.
  QObject::connect(dialog, &QObject::destroyed, [printer] {});
  auto *buttons = new QDialogButtonBox(dialog);
  QPushButton *close = buttons->addButton(ml("Close"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("btnClose"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  dialog->layout()->addWidget(buttons);
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [pages](QPrinter *target) { pdfPreviewPaint(*target, pages); });
  dialog->open();
  // Deleted only once the wait has resumed. A dialog its window took along ends the wait too.
  co_await whileAlive(dialog, &QDialog::finished);
  dialog->deleteLater();
}

void pdfPreviewPaint(QPrinter &printer, const QList<QImage> &pages) {
  QPainter painter(&printer);
  // The painter's origin is the top left corner inside the margins.
  const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  for (qsizetype i = 0; i < pages.size(); ++i) {
    if (i > 0) printer.newPage();
    painter.drawImage(fitCentred(pages[i].size(), area), pages[i]);
  }
}
