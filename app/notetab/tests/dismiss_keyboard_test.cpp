#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/notetab/dismiss_keyboard.h"

namespace {

// A window with a focused field above a tall scrolled page.
struct Page {
  QWidget window;
  QLineEdit *field = new QLineEdit;
  QScrollArea *area = new QScrollArea;
  DismissKeyboardOnScroll *frame = nullptr;

  Page() {
    auto *content = new QWidget;
    content->setMinimumSize(200, 5000);
    area->setWidget(content);
    frame = new DismissKeyboardOnScroll(area);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(frame);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QApplication::processEvents();
  }
  void drag() {
    QScroller *scroller = QScroller::scroller(area->viewport());
    qint64 t = 0;
    scroller->handleInput(QScroller::InputPress, QPointF(50, 250), t);
    for (int y = 240; y >= 50; y -= 10) scroller->handleInput(QScroller::InputMove, QPointF(50, y), t += 10);
    scroller->handleInput(QScroller::InputRelease, QPointF(50, 50), t += 10);
  }
};

TEST(DismissKeyboardOnScroll, ADragTakesTheFocusOtherScrollsDoNot) {
  Page page;
  ASSERT_TRUE(page.field->hasFocus());
  EXPECT_EQ(page.frame->child(), page.area);

  page.area->verticalScrollBar()->setValue(400);  // the scroll bar, the wheel, the program
  QScroller::scroller(page.area->viewport())->scrollTo(QPointF(0, 800), 0);
  QApplication::processEvents();
  EXPECT_TRUE(page.field->hasFocus());

  page.drag();
  EXPECT_FALSE(page.field->hasFocus());
}

}  // namespace
