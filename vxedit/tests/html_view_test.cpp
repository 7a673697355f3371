#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "coui/cu_dialog.h"
#include "vxedit/views/html_view.h"

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(HtmlView, ADialogTitledWebViewHoldsTheEmptyAreaAndAnswersTrueOnClose) {
  QWidget window;
  window.resize(800, 700);
  window.show();
  auto task = popupHtmlView(&window);
  CuDialog *dialog = cuTopDialog(&window);
  ASSERT_NE(dialog, nullptr);
  bool titled = false;
  for (const QLabel *l : dialog->findChildren<QLabel *>()) titled |= l->text() == "WebView";
  EXPECT_TRUE(titled);
  const QWidget *area = dialog->findChild<QWidget *>("htmlViewArea");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->size(), QSize(500, 500));
  EXPECT_NE(area->findChild<VxHtmlView *>(), nullptr);
  EXPECT_FALSE(task.isReady());
  dialog->closeWith();
  settle();
  ASSERT_TRUE(task.isReady());
  EXPECT_TRUE(QCoro::waitFor(task));
}

}  // namespace
