#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>
#include <functional>
#include <optional>

#include "cobase/clock.h"
#include "coui/con_list_tile.h"
#include "coui/con_utils.h"
#include "coui/notifier.h"

namespace {

struct Tiles : ::testing::Test {
  std::vector<std::string> log;
  void SetUp() override { CoClock::setManual(3'000'000); }
  void TearDown() override { CoClock::setReal(); }
  void show(QWidget &w) {
    w.resize(200, 40);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  }
};

TEST_F(Tiles, ListTileTellsTapsFromDoubleTapsAndSecondaryClicks) {
  ConListTile tile(new QLabel("row"), {.onTap = [&] { log.push_back("tap"); },
                                       .onDoubleTap = [&] { log.push_back("double"); },
                                       .onSecondaryTap = [&] { log.push_back("secondary"); },
                                       .key = "row/1"});
  show(tile);
  EXPECT_EQ(tile.objectName(), "row/1");
  QTest::mouseClick(&tile, Qt::LeftButton, {}, {10, 10});
  EXPECT_TRUE(log.empty());  // a double tap may still come
  CoClock::advance(300);
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
  QTest::mouseClick(&tile, Qt::LeftButton, {}, {10, 10});
  CoClock::advance(100);
  QTest::mouseClick(&tile, Qt::LeftButton, {}, {12, 10});
  QTest::mouseClick(&tile, Qt::RightButton, {}, {12, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"tap", "double", "secondary"}));
}

// A context menu opened on the secondary press takes that press's release; the next click on the
// row must still be a tap.
TEST_F(Tiles, ListTileTapsAfterAPressWhoseReleaseWentToAMenu) {
  ConListTile tile(new QLabel("row"), {.onTap = [&] { log.push_back("tap"); },
                                       .onSecondaryTapDown = [&](QPointF) { log.push_back("menu"); }});
  show(tile);
  auto mouse = [&tile](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(10, 10), tile.mapToGlobal(QPointF(10, 10)), button, held, {});
    QApplication::sendEvent(&tile, &e);
  };
  mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
  mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(log, (std::vector<std::string>{"menu", "tap"}));
}

// A list that rebuilds its rows on a tap destroys the tapped row inside its own release.
TEST_F(Tiles, ListTileMayBeDestroyedByItsTap) {
  QWidget list;
  QPointer<ConListTile> row;
  row = new ConListTile(new QLabel("row"),
                        {.onTap =
                             [&] {
                               log.push_back("tap");
                               delete row;
                             }},
                        &list);
  show(list);
  QTest::mouseClick(row, Qt::LeftButton, {}, {10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
  EXPECT_TRUE(row.isNull());
}

// A row destroyed while its tap waits for a possible second tap (the list closed right after a
// click) must not run the tap on its way out.
TEST_F(Tiles, ListTileDestroyedWhileATapWaitsRunsNothing) {
  auto tile = std::make_unique<ConListTile>(
      new QLabel("row"), ConListTile::Props{.onTap = [&] { log.push_back("tap"); },
                                            .onDoubleTap = [&] { log.push_back("double"); }});
  show(*tile);
  QTest::mouseClick(tile.get(), Qt::LeftButton, {}, {10, 10});
  CoClock::advance(100);
  tile.reset();
  CoClock::advance(300);
  EXPECT_TRUE(log.empty());
}

TEST_F(Tiles, ListTileLongPressAndHover) {
  std::vector<std::string> hover;
  ConListTile tile(new QLabel("row"), {.onTap = [&] { log.push_back("tap"); },
                                       .onLongPress = [&] { log.push_back("long"); },
                                       .onHover = [&](bool in) { hover.push_back(in ? "in" : "out"); }});
  show(tile);
  // The pointer comes over the row before it presses, as a real one does: a press alone makes
  // the row hovered only while no window of an earlier case in the process took the pointer.
  QTest::mouseMove(&tile, {10, 10});
  QTest::mousePress(&tile, Qt::LeftButton, {}, {10, 10});
  CoClock::advance(500);
  QTest::mouseRelease(&tile, Qt::LeftButton, {}, {10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"long"}));
  EXPECT_TRUE(tile.isHovered());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&tile, &leave);
  EXPECT_FALSE(tile.isHovered());
  EXPECT_EQ(hover, (std::vector<std::string>{"in", "out"}));
}

TEST_F(Tiles, CheckTileWithoutOnChangedIsDisabledAndIgnoresTaps) {
  ConCheckTile tile({.children = {new QLabel("Option")}, .value = false});
  show(tile);
  EXPECT_FALSE(tile.checkBox()->isEnabled());
  QTest::mouseClick(&tile, Qt::LeftButton, {}, {150, 10});
  QTest::mouseClick(tile.checkBox(), Qt::LeftButton);
  EXPECT_FALSE(tile.checkBox()->isChecked());
}

TEST_F(Tiles, CheckTileTapAndBoxBothAskForTheNegatedValue) {
  std::vector<bool> asked;
  ConCheckTile tile(
      {.children = {new QLabel("Option")}, .value = false, .onChanged = [&](bool v) { asked.push_back(v); }});
  show(tile);
  QTest::mouseClick(&tile, Qt::LeftButton, {}, {150, 10});
  QTest::mouseClick(tile.checkBox(), Qt::LeftButton);
  EXPECT_EQ(asked, (std::vector<bool>{true, true}));
  EXPECT_FALSE(tile.checkBox()->isChecked());  // shows the owner's value until it changes it
  tile.setValue(true);
  QTest::mouseClick(&tile, Qt::LeftButton, {}, {150, 10});
  EXPECT_EQ(asked.back(), false);
  EXPECT_TRUE(tile.checkBox()->isChecked());
}

TEST_F(Tiles, PopupMenuItemCarriesItsValueAndIsChosenByAClick) {
  QMenu menu;
  auto *icon = new QLabel("*");
  auto *label = new QLabel("Rename");
  QAction *first = popupMenuGen(&menu, "rename", icon, label, "menu/rename");
  QAction *second = popupMenuGen(&menu, "delete", new QLabel("-"), new QLabel("Delete"));
  EXPECT_EQ(first->data().toString(), "rename");
  EXPECT_EQ(first->objectName(), "menu/rename");
  auto *row = static_cast<QWidgetAction *>(first)->defaultWidget();
  EXPECT_EQ(row->height(), 30);
  QAction *chosen = nullptr;
  QObject::connect(&menu, &QMenu::triggered, [&](QAction *a) { chosen = a; });
  menu.popup({100, 100});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  EXPECT_EQ(label->x() - (icon->x() + icon->width()), 10);
  const QRect r = menu.actionGeometry(second);
  QTest::mouseMove(&menu, r.center());
  QTest::mouseClick(&menu, Qt::LeftButton, {}, r.center());
  EXPECT_EQ(chosen, second);
}

// A menu run to its end gives the chosen item's data, or none; one whose parent goes while it
// is open gives none and is deleted once, with its parent.
TEST_F(Tiles, ARunMenuGivesTheChoiceAndSurvivesItsParentGoing) {
  struct Case {
    const char *name;
    std::function<void(QMenu *, QWidget *&)> whileOpen;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"chosen",
       [](QMenu *m, QWidget *&) {
         QTest::keyClick(m, Qt::Key_Down);
         QTest::keyClick(m, Qt::Key_Down);
         QTest::keyClick(m, Qt::Key_Return);
       },
       QString("delete")},
      {"dismissed", [](QMenu *m, QWidget *&) { QTest::keyClick(m, Qt::Key_Escape); }, std::nullopt},
      {"parent gone",
       [](QMenu *, QWidget *&parent) {
         delete parent;
         parent = nullptr;
       },
       std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QWidget *parent = new QWidget;
    auto *menu = new QMenu(parent);
    menu->addAction("Rename")->setData("rename");
    menu->addAction("Delete")->setData("delete");
    QPointer<QMenu> alive(menu);
    QTimer::singleShot(50, [&] {
      ASSERT_TRUE(alive && alive->isVisible());
      c.whileOpen(alive, parent);
    });
    const std::optional<QVariant> chosen = popupMenuRun(menu, {100, 100});
    EXPECT_EQ(chosen ? std::optional<QString>(chosen->toString()) : std::nullopt, c.expected);
    EXPECT_FALSE(alive);
    delete parent;
  }
}

TEST(Notifier, ListenersAreCalledUntilRemovedOrGone) {
  CustomNotifier n;
  int a = 0, b = 0;
  auto ctx = std::make_unique<QObject>();
  auto ca = n.addListener(ctx.get(), [&] { ++a; });
  n.addListener(&n, [&] { ++b; });
  n.notify();
  n.removeListener(ca);
  n.notify();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  n.addListener(ctx.get(), [&] { ++a; });
  ctx.reset();
  n.notify();
  EXPECT_EQ(a, 1);
}

TEST(UiRefreshTest, RequestsCoalesceIntoOneRebuildAndAGoneViewIsNotCalled) {
  struct View : QObject, UiRefresh {
    View() : UiRefresh(this) {}
    int rebuilds = 0;
    void rebuild() override { ++rebuilds; }
  };
  View v;
  v.uiRefresh();
  v.uiRefresh();
  EXPECT_EQ(v.rebuilds, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(v.rebuilds, 1);
  auto gone = std::make_unique<View>();
  gone->uiRefresh();
  gone.reset();
  QCoreApplication::processEvents();  // must not touch the destroyed view
}

TEST(MacAppBar, ShowsTheTitleInWhite) {
  std::unique_ptr<QWidget> bar(macAppBar(nullptr, "Notes"));
  auto *label = bar->findChild<QLabel *>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Notes");
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
}

}  // namespace
