#include "coui/cu.h"
#include "coui/dlg_helper.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "cobase/errormsg.h"
#include "testing/contrast.h"
#include "testing/test_log.h"

namespace {

class DialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    window_.resize(800, 600);
    window_.show();
    cuDevSet(false, {});
    cuSetReportAction({});
  }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(&window_)) d->closeWith();
    settle();
  }

  /// Lets queued deliveries (dialog results, deferred deletes) run.
  static void settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  template <class T>
  static T result(QCoro::Task<T> &task) {
    settle();
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(task);
  }

  CuDialog *top() { return cuTopDialog(&window_); }
  QPushButton *button(const char *key) {
    return top() ? top()->findChild<QPushButton *>(QString::fromLatin1(key)) : nullptr;
  }
  QStringList buttonKeys() {
    QStringList keys;
    for (QWidget *a : top()->actions()) keys << a->objectName();
    return keys;
  }
  QString topText() {
    QStringList texts;
    for (QLabel *l : top()->findChildren<QLabel *>()) texts << l->text();
    return texts.join(QLatin1Char('|'));
  }

  QWidget window_;
  CaptureCl log_;
};

}  // namespace

TEST_F(DialogTest, QuestionAnswersByKeyButtonAndBarrier) {
  struct Case {
    const char *name;
    std::function<void(DialogTest &)> act;
    bool answer;
  };
  const Case cases[] = {
      {"Escape", [](DialogTest &t) { QTest::keyClick(t.top(), Qt::Key_Escape); }, false},
      {"Enter presses yes", [](DialogTest &t) { QTest::keyClick(t.top(), Qt::Key_Return); }, true},
      {"Enter on the focused no button still presses yes",
       [](DialogTest &t) { QTest::keyClick(t.button("btnNo"), Qt::Key_Return); }, true},
      {"yes button", [](DialogTest &t) { QTest::mouseClick(t.button("btnYes"), Qt::LeftButton); }, true},
      {"no button", [](DialogTest &t) { QTest::mouseClick(t.button("btnNo"), Qt::LeftButton); }, false},
      {"press outside", [](DialogTest &t) { QTest::mouseClick(&t.window_, Qt::LeftButton); }, false},
  };
  for (const Case &c : cases) {
    auto task = cuQuestion(&window_, QStringLiteral("Delete"), QStringLiteral("Delete the note?"));
    ASSERT_NE(top(), nullptr) << c.name;
    EXPECT_EQ(buttonKeys(), (QStringList{"btnYes", "btnNo"})) << c.name;
    c.act(*this);
    EXPECT_EQ(result(task), c.answer) << c.name;
    EXPECT_EQ(top(), nullptr) << c.name;
  }
}

TEST_F(DialogTest, KeypadEnterDoesNotAct) {
  auto task = cuQuestion(&window_, QStringLiteral("Delete"), QStringLiteral("Delete the note?"));
  QTest::keyClick(top(), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(button("btnYes"), Qt::Key_Enter, Qt::KeypadModifier);
  settle();
  EXPECT_FALSE(task.isReady());
  EXPECT_NE(top(), nullptr);
}

TEST_F(DialogTest, PressOutsideNonDismissibleQuestionKeepsIt) {
  CuQuestionOptions keep;
  keep.barrierDismissible = false;
  auto task = cuQuestion(&window_, QStringLiteral("Delete"), QStringLiteral("Sure?"), keep);
  QTest::mouseClick(&window_, Qt::LeftButton);
  settle();
  EXPECT_FALSE(task.isReady());
  QTest::keyClick(top(), Qt::Key_Escape);
  EXPECT_FALSE(result(task));
}

TEST_F(DialogTest, EnterWithoutAHandlerOnlyTellsTheConsole) {
  QList<QWidget *> actions{new CuTextButton(QStringLiteral("btnClose"), QStringLiteral("OK"))};
  auto task = cuDialog(&window_, QStringLiteral("T"), QStringLiteral("C"), actions);
  QTest::keyClick(top(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(task.isReady());
  EXPECT_TRUE(log_.lines.last().endsWith(QStringLiteral(": btn onpress null")));
}

TEST_F(DialogTest, InputValidationKeepsTheInputOpen) {
  struct Case {
    const char *name;
    CuInputOptions options;
    QString first, second;
    QString title, message;
  };
  CuInputOptions min3;
  min3.minLength = 3;
  CuInputOptions twice;
  twice.twice = true;
  const Case cases[] = {
      {"empty", {}, "", "", "Input text", "Input text is empty"},
      {"empty below a minimum", min3, "", "", "Input text", "Input text is empty"},
      {"too short", min3, "ab", "", "Input text", "The number of text entered is less than 3 characters"},
      {"confirmation differs", twice, "secret", "secreT", "Confirm text", "Confirm text is not matched"},
  };
  for (const Case &c : cases) {
    auto task = cuInput(&window_, QStringLiteral("Name"), {}, c.options);
    CuDialog *input = top();
    input->findChild<QLineEdit *>(QStringLiteral("cuInput"))->setText(c.first);
    if (auto *second = input->findChild<QLineEdit *>(QStringLiteral("cuInputSecond")))
      second->setText(c.second);
    QTest::mouseClick(button("btnInput"), Qt::LeftButton);
    settle();
    ASSERT_NE(top(), input) << c.name;
    EXPECT_EQ(top()->windowTitle(), c.title) << c.name;
    EXPECT_EQ(topText(), c.title + '|' + c.message) << c.name;
    // Escape closes the message only: the input and what was typed stay.
    QTest::keyClick(top(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(top(), input) << c.name;
    EXPECT_FALSE(task.isReady()) << c.name;
    EXPECT_EQ(input->findChild<QLineEdit *>(QStringLiteral("cuInput"))->text(), c.first) << c.name;
    QTest::mouseClick(button("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(result(task), std::nullopt) << c.name;
  }
}

TEST_F(DialogTest, PressOutsideClosesOnlyTheTopmostDialog) {
  auto input = cuInput(&window_, QStringLiteral("Name"));
  QTest::mouseClick(button("btnInput"), Qt::LeftButton);  // empty: the message opens over it
  settle();
  CuDialog *message = top();
  QTest::mouseClick(&window_, Qt::LeftButton);
  settle();
  EXPECT_NE(top(), nullptr);
  EXPECT_NE(top(), message);
  EXPECT_FALSE(input.isReady());
  // Keys sent to the covered input dialog are not its own while the message is open.
  QTest::mouseClick(button("btnInput"), Qt::LeftButton);
  settle();
  message = top();
  QTest::keyClick(message->parentWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(top(), message);
}

TEST_F(DialogTest, InputFinishesByEnterAndCallback) {
  std::vector<std::optional<QString>> asked;
  CuInputOptions o;
  o.firstVal = QStringLiteral("draft");
  o.firstSelected = true;
  o.twice = true;
  o.cbFinish = [&asked](std::optional<QString> v) -> QCoro::Task<bool> {
    asked.push_back(v);
    co_return asked.size() > 1;  // refuses the first answer
  };
  auto task = cuInput(&window_, QStringLiteral("Password"), QStringLiteral("Enter it twice"), o);
  auto *first = top()->findChild<QLineEdit *>(QStringLiteral("cuInput"));
  auto *second = top()->findChild<QLineEdit *>(QStringLiteral("cuInputSecond"));
  EXPECT_EQ(first->selectedText(), QStringLiteral("draft"));
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_EQ(top()->focusWidget(), second);
  EXPECT_TRUE(asked.empty());
  second->setText(QStringLiteral("draft"));
  QTest::keyClick(second, Qt::Key_Return);
  settle();
  EXPECT_FALSE(task.isReady());  // the callback said no
  QTest::keyClick(second, Qt::Key_Return);
  EXPECT_EQ(result(task), QStringLiteral("draft"));
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(DialogTest, ExceptionOffersReportOnlyForUnexpectedErrors) {
  int reports = 0;
  cuSetReportAction([&reports] { ++reports; });
  auto userFacing = cuException(&window_, QStringLiteral("Save"), QStringLiteral("Could not save"),
                                ErrorMsg(QStringLiteral("The disk is full")));
  EXPECT_EQ(buttonKeys(), QStringList{"btnClose"});
  EXPECT_TRUE(log_.lines.last().contains(
      QStringLiteral("Error - The disk is full: \n  title: Save\n  msg: Could not save")));
  QTest::keyClick(top(), Qt::Key_Return);  // Enter closes
  result(userFacing);

  auto other = cuException(&window_, QStringLiteral("Save"), {}, std::runtime_error("bad index"),
                           QStringLiteral("#0 save()"));
  EXPECT_EQ(buttonKeys(), (QStringList{"btnReport", "btnClose"}));
  EXPECT_EQ(button("btnReport")->text(), QStringLiteral("Report error"));
  EXPECT_TRUE(log_.lines.last().endsWith(
      QStringLiteral("Exception - bad index: \n  title: Save\n  msg: null\n#0 save()")));
  QTest::mouseClick(button("btnReport"), Qt::LeftButton);
  EXPECT_EQ(reports, 1);
  QTest::mouseClick(button("btnClose"), Qt::LeftButton);
  result(other);
}

TEST_F(DialogTest, ErrorHookLogsOutsideDeveloperMode) {
  cuDevSet(false, [this] { return &window_; });
  cuDevE(QStringLiteral("Note"), QStringLiteral("load failed"), std::runtime_error("boom"),
         QStringLiteral("#0 load"));
  EXPECT_EQ(top(), nullptr);
  EXPECT_TRUE(log_.lines.last().endsWith(QStringLiteral("onExc: Note: load failed - boom\n#0 load")));

  cuDevE(QStringLiteral("Note"), std::nullopt, ErrorMsg(QStringLiteral("Name is empty")));
  ASSERT_NE(top(), nullptr);
  EXPECT_EQ(buttonKeys(), QStringList{"btnClose"});
  top()->closeWith();

  cuDevSet(true, [this] { return &window_; });
  cuDevE(QStringLiteral("Note"), std::nullopt, std::runtime_error("boom"));
  EXPECT_NE(top(), nullptr);
  top()->closeWith();

  cuDevSet(true, [] { return nullptr; });
  cuDevE(QStringLiteral("Note"), std::nullopt, std::runtime_error("boom"));
  EXPECT_EQ(top(), nullptr);
  EXPECT_TRUE(log_.lines.last().endsWith(QStringLiteral("onExc: Note - boom")));
}

TEST_F(DialogTest, WaitingDialogIgnoresPressesOutsideAndKeys) {
  QPointer<CuDialog> waiting = waitingDialog(&window_, QStringLiteral("Uploading..."));
  QTest::mouseClick(&window_, Qt::LeftButton);
  QTest::keyClick(waiting, Qt::Key_Escape);
  QTest::keyClick(waiting, Qt::Key_Return);
  settle();
  ASSERT_FALSE(waiting.isNull());
  EXPECT_EQ(top(), waiting.data());
  waiting->closeWith();
  settle();
  EXPECT_TRUE(waiting.isNull());
}

TEST_F(DialogTest, MessagesLogTheirTexts) {
  auto task = cuWarning(&window_, QStringLiteral("Sync"), QStringLiteral("Offline"));
  EXPECT_TRUE(log_.lines.last().endsWith(QStringLiteral("cuWarning: title:Sync, content:Offline")));
  EXPECT_EQ(buttonKeys(), QStringList{"btnClose"});
  EXPECT_EQ(button("btnClose")->text(), QStringLiteral("OK"));
  QTest::keyClick(top(), Qt::Key_Return);
  result(task);
}

// A message for a caller that goes on at once: logged as the awaited one is, and open until
// its button closes it.
TEST_F(DialogTest, AnInformationNobodyWaitsForStaysUntilItsButtonClosesIt) {
  QPointer<CuDialog> told =
      cuInformationOpen(&window_, QStringLiteral("Shared note"), QStringLiteral("A note"));
  EXPECT_TRUE(log_.lines.last().endsWith(QStringLiteral("cuInfo: title:Shared note, content:A note")));
  ASSERT_TRUE(told);
  EXPECT_EQ(top(), told.data());
  EXPECT_EQ(topText(), QStringLiteral("Shared note|A note"));
  EXPECT_EQ(buttonKeys(), QStringList{"btnClose"});
  EXPECT_EQ(button("btnClose")->text(), QStringLiteral("OK"));
  settle();
  EXPECT_EQ(top(), told.data());
  QTest::mouseClick(button("btnClose"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(told.isNull());
  EXPECT_EQ(top(), nullptr);
}

TEST_F(DialogTest, CloseButtonShowsAViewGivenAsItsText) {
  auto *face = new QLabel(QStringLiteral("Got it"));
  auto task = cuDialogClose(&window_, QStringLiteral("Saved"), QStringLiteral("Done"), face);
  settle();
  EXPECT_EQ(buttonKeys(), QStringList{"btnClose"});
  QPushButton *close = button("btnClose");
  ASSERT_TRUE(close);
  EXPECT_TRUE(close->isAncestorOf(face));
  EXPECT_GE(close->sizeHint().width(), face->sizeHint().width());
  QTest::mouseClick(close, Qt::LeftButton);
  result(task);
  EXPECT_EQ(top(), nullptr);
}

namespace {

/// The two themes' dialog colours, as the application's palettes give them.
struct ThemeColours {
  const char *name;
  QColor window, base, text;
  QPalette palette() const {
    QPalette p(window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    return p;
  }
};
const ThemeColours kThemes[] = {
    {"dark", QColor(0x30, 0x30, 0x30), QColor(0x21, 0x21, 0x21), Qt::white},
    {"light", Qt::white, Qt::white, QColor(0x1c, 0x1b, 0x1f)},
};

}  // namespace

// Renders every dialog; the buttons and texts must fit inside it. With VX_SHOTS_DIR set the
// images are written there for a look.
// An input field shows where it is in the dialog with and without the keyboard, on the dark
// theme too, where the field's own colour is the dialog's: after the message about an empty
// name closes, the field has lost the keyboard and must still be seen to be typed into.
TEST_F(DialogTest, AnInputFieldStandsOutOfItsDialog) {
  const QPalette before = QApplication::palette();
  for (const ThemeColours &c : kThemes) {
    QApplication::setPalette(c.palette());
    auto task = cuInput(&window_, QStringLiteral("New note folder"), QStringLiteral("Input folder name"));
    CuDialog *d = top();
    auto *field = d->findChild<QLineEdit *>(QStringLiteral("cuInput"));
    ASSERT_TRUE(field) << c.name;
    for (const bool focused : {true, false}) {
      if (!focused) {
        QTest::mouseClick(button("btnInput"), Qt::LeftButton);  // "Input text is empty"
        settle();
        QTest::keyClick(top(), Qt::Key_Escape);
        settle();
        ASSERT_EQ(top(), d) << c.name;
        field->clearFocus();
      }
      const QImage image = d->grab().toImage();
      const QRect r(field->mapTo(d, QPoint(0, 0)), field->size());
      const QColor around = image.pixelColor(r.left() - 3, r.center().y());
      double edge = 1;
      for (int x = r.left(); x < r.left() + 3; ++x)
        edge = std::max(edge, contrast(image.pixelColor(x, r.center().y()), around));
      EXPECT_GE(edge, 3.0) << c.name << (focused ? " with the keyboard" : " without the keyboard");
    }
    QTest::mouseClick(button("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(result(task), std::nullopt);
  }
  QApplication::setPalette(before);
}

// The error dialog's text is what the user must read: in the theme's text colour, not a fixed
// grey that was 2.9:1 on the dark theme's dialog.
TEST_F(DialogTest, AnErrorsTextReadsOnBothThemes) {
  const QPalette before = QApplication::palette();
  for (const ThemeColours &c : kThemes) {
    QApplication::setPalette(c.palette());
    auto task = cuException(&window_, QStringLiteral("Add friend"), {},
                            std::runtime_error("The account you entered does not exist."));
    CuDialog *d = top();
    ASSERT_TRUE(d) << c.name;
    auto *text = d->findChild<QWidget *>(QStringLiteral("cuErrorText"));
    ASSERT_TRUE(text) << c.name;
    const QImage image = d->grab().toImage();
    const QRect r(text->mapTo(d, QPoint(0, 0)), text->size());
    const QColor ground = image.pixelColor(r.topLeft());
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        best = std::max(best, contrast(image.pixelColor(x, y), ground));
    EXPECT_GE(best, 4.5) << c.name;
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    result(task);
  }
  QApplication::setPalette(before);
}

TEST_F(DialogTest, EveryDialogFitsItsContent) {
  const QString shots = qEnvironmentVariable("VX_SHOTS_DIR");
  auto check = [&](const char *name) {
    CuDialog *d = top();
    ASSERT_NE(d, nullptr) << name;
    const QImage image = d->grab().toImage();
    if (!shots.isEmpty()) image.save(shots + '/' + QLatin1String(name) + QStringLiteral(".png"));
    for (QWidget *w : d->findChildren<QWidget *>()) {
      if (!w->isVisible() || w->window() != d) continue;
      const QRect r(w->mapTo(d, QPoint(0, 0)), w->size());
      EXPECT_TRUE(d->rect().contains(r)) << name << " " << w->metaObject()->className();
      if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap()) {
        EXPECT_GE(l->width(), l->sizeHint().width()) << name << " " << l->text().toStdString();
      } else if (l) {  // every wrapped line is shown
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << name << " " << l->text().toStdString();
      }
    }
  };
  auto q = cuQuestion(&window_, QStringLiteral("Delete note"),
                      QStringLiteral("Do you want to move \"Weekly plan\" to the trash?"));
  check("question");
  top()->closeWith();
  CuInputOptions folder;
  folder.firstVal = QStringLiteral("Untitled");
  folder.firstDesc = QStringLiteral("Folder name");
  auto in = cuInput(&window_, QStringLiteral("New folder"), QStringLiteral("Folders group notes."), folder);
  check("input");
  top()->findChild<QLineEdit *>()->clear();
  QTest::mouseClick(button("btnInput"), Qt::LeftButton);
  settle();
  check("input_message");
  top()->closeWith();
  // A message over a small dialog has the window's room, not the covered dialog's.
  auto taken =
      cuDialogClose(top(), QStringLiteral("Name taken"),
                    QStringLiteral("A folder with this name already exists in the group. Choose another "
                                   "name, or open the existing folder and move your notes there instead."));
  check("nested_message");
  top()->closeWith();
  top()->closeWith();
  CuInputOptions password;
  password.firstDesc = QStringLiteral("Password");
  password.pw = true;
  password.twice = true;
  password.secondDesc = QStringLiteral("Confirm password");
  auto pw = cuInput(&window_, QStringLiteral("Password"), {}, password);
  top()->findChild<QLineEdit *>()->setText(QStringLiteral("secret"));
  check("input_password");
  top()->closeWith();
  cuSetReportAction([] {});
  auto ex = cuException(&window_, QStringLiteral("Sync"), QStringLiteral("The note could not be saved."),
                        std::runtime_error("database is locked (code 5) while writing note 1234"));
  check("exception");
  top()->closeWith();
  auto longEx = cuException(&window_, QStringLiteral("Sync"), QStringLiteral("The note could not be saved."),
                            std::runtime_error("HttpError[code:500] - " + std::string(120, 'x') +
                                               " the server could not store the note because its "
                                               "storage is full; free some space and try again"));
  check("exception_long");
  top()->closeWith();
  auto warn =
      cuWarning(&window_, QStringLiteral("Offline"), QStringLiteral("Changes are kept and sent later."));
  check("warning");
  top()->closeWith();
  waitingDialog(&window_, QStringLiteral("Uploading 3 files..."));
  check("waiting");
  top()->closeWith();
  if (!shots.isEmpty()) {
    QWidget *page = scaffoldWrap(new QLabel(QStringLiteral("  Page body")), QStringLiteral("Settings"));
    page->resize(480, 200);
    page->grab().save(shots + QStringLiteral("/scaffold.png"));
    delete page;
  }
  settle();
}

// A page's title bar is the application's app bar: its dark grey, with the title in white.
TEST(ScaffoldWrap, TheTitleBarIsTheAppBarWithAWhiteTitle) {
  std::unique_ptr<QWidget> page(
      scaffoldWrap(new QLabel(QStringLiteral("Page body")), QStringLiteral("Settings")));
  page->resize(480, 200);
  const QImage shot = page->grab().toImage();
  auto *bar = page->findChild<QLabel *>(QStringLiteral("scaffoldTitle"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(shot.pixelColor(470, bar->height() / 2), QColor(0x3C, 0x3C, 0x3C));
  bool whiteText = false;
  for (int x = 0; x < 200 && !whiteText; ++x)
    for (int y = 0; y < bar->height() && !whiteText; ++y) whiteText = shot.pixelColor(x, y).lightness() > 200;
  EXPECT_TRUE(whiteText) << "the title is drawn in white";
}

TEST(Toast, ShowsForItsDurationWithoutAWindow) {
  CoClock::setManual(1'000'000);
  auto toasts = [] {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      n += w->objectName() == QStringLiteral("cuToast") && w->isVisible();
    return n;
  };
  cuToast(QStringLiteral("Copied"), 1500);
  EXPECT_EQ(toasts(), 1);
  CoClock::advance(1499);
  EXPECT_EQ(toasts(), 1);
  CoClock::advance(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(toasts(), 0);
  CoClock::setReal();
}
