#pragma once
// The HTML view: for now an empty area in a dialog, reached from a developer button of the note
// screen, where a page view will stand.
#include <qcoro/qcorotask.h>

#include <QWidget>

/// An empty area.
class VxHtmlView : public QWidget {
 public:
  explicit VxHtmlView(QWidget *parent = nullptr);
};

/// Opens the dialog titled "WebView" over `context`'s window, its content a 500 x 500 area
/// holding a VxHtmlView; completes with true once the dialog closes.
QCoro::Task<bool> popupHtmlView(QWidget *context);
