#include "vxedit/views/html_view.h"

#include <QVBoxLayout>

#include "cobase/ml.h"
#include "coui/cu_dialog.h"

VxHtmlView::VxHtmlView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("vxHtmlView"));
}

QCoro::Task<bool> popupHtmlView(QWidget *context) {
  auto *area = new QWidget;
  area->setObjectName(QStringLiteral("htmlViewArea"));
  area->setFixedSize(500, 500);
  auto *layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new VxHtmlView);
  CuView title = ml(QStringLiteral("WebView"));
  CuView content = area;
  const QList<QWidget *> actions;
  co_await cuDialog(context, std::move(title), std::move(content), actions);
  co_return true;
}
