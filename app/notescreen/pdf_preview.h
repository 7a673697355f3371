#pragma once
// The PDF export's preview: the cut pages of a note in the platform's print preview, from which
// the user prints them or writes them as a PDF file.
#include <QImage>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QPrinter;
class QWidget;

/// Shows `pages` in a print preview titled "Export to PDF(Printing)", 800 by 1000, with a
/// "Close" button, over `context`'s window. The printer starts on A4 with 8 mm margins and
/// writes a PDF named `fileName` in `folder` when printed. Ends when the dialog closes.
QCoro::Task<> pdfPreviewShow(QWidget *context, QList<QImage> pages, QString fileName, QString folder);

/// Paints `pages` on `printer`, one per sheet, each scaled to fit inside the sheet's margins and
/// centred there.
void pdfPreviewPaint(QPrinter &printer, const QList<QImage> &pages);
