// The problem report against the local server: the description and the current log file
// stored as the server's report, the production server used when none is chosen, the route's
// page, and the failures, which close the report and reach the caller.
#include "app/report.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "app/guarded.h"
#include "app/routes.h"
#include "coui/cu_dialog.h"
#include "testing/refused_port.h"
#include "vxnet/tests/net_fixture.h"
#include "vxnet/user.h"

namespace {

class ReportTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (HasFatalFailure()) return;
    email = freshEmail();
    signUp(email);
    user.me.email = email;
    writeFile(Cl::g().logPath(0), "log line one\nlog line two\n");
    context.resize(800, 700);
    context.show();
  }
  void TearDown() override {
    for (CuDialog *d = openDialog(); d; d = openDialog()) d->closeWith();
    shown.reset();
    NetTest::TearDown();
  }
  static CuDialog *openDialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed() && d->isVisible()) return d;
    return nullptr;
  }
  /// Opens the report dialog and types `text`.
  ReportCtrl *open(const QString &text) {
    shown.emplace(popupReport(&context));
    CuDialog *d = openDialog();
    ReportCtrl *body = d ? d->findChild<ReportCtrl *>() : nullptr;
    if (body) body->field()->setPlainText(text);
    return body;
  }
  /// The server's stored reports, oldest first.
  std::vector<Json> reports() {
    QStringList files;
    QDirIterator it(server().dataPath(), {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (QFileInfo(path).dir().dirName() == "reports") files << path;
    }
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
      return QFileInfo(a).baseName().toLongLong() < QFileInfo(b).baseName().toLongLong();
    });
    std::vector<Json> out;
    for (const QString &f : files) out.push_back(Json::parse(readFile(f).toStdString()));
    return out;
  }
  /// The reports stored since `before` that name this test's user.
  std::vector<Json> mine(size_t before) {
    std::vector<Json> all = reports(), out;
    for (size_t i = before; i < all.size(); ++i)
      if (all[i].value("email", "") == email.toStdString()) out.push_back(all[i]);
    return out;
  }
  /// Sends the open report and closes the success dialog it ends with.
  void send(ReportCtrl &body) {
    std::optional<QCoro::Task<>> sending;
    sending.emplace(body.handleSend());
    CuDialog *sent = nullptr;
    auto saysSent = [&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed())
          for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text() == "Report sent successfully.") sent = CuDialog::of(l);
      return sent != nullptr;
    };
    ASSERT_TRUE(waitFor(saysSent));
    EXPECT_EQ(sent->windowTitle(), "Report");
    sent->closeWith();
    runTask(std::move(*sending));
  }

  QString email;
  User user;
  QWidget context;
  std::optional<QCoro::Task<>> shown;
};

TEST_F(ReportTest, TheDescriptionGoesWithTheWholeLogAndTheReportCloses) {
  const size_t before = reports().size();
  ReportCtrl *body = open("It froze\n  after saving ");
  ASSERT_TRUE(body);
  EXPECT_EQ(openDialog()->windowTitle(), "Send a report to support team");
  send(*body);
  const std::vector<Json> stored = mine(before);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["msg"], "It froze\n  after saving ") << "the text exactly as typed";
  EXPECT_TRUE(QString::fromStdString(stored[0]["log"]).startsWith("log line one\nlog line two\n"));
  EXPECT_EQ(stored[0]["env"], "dev") << "a test run counts as a developer's";
  EXPECT_EQ(stored[0]["ver"], "2.11.25");
  EXPECT_EQ(stored[0]["platform"], "windows");
  EXPECT_EQ(stored[0]["buildAt"], "24-01-23T13");
  // The report and the dialog that held it are gone.
  runTask(std::move(*shown));
  shown.reset();
  EXPECT_FALSE(openDialog());
}

TEST_F(ReportTest, WithoutAChosenServerTheReportGoesToProductionAndNoneIsChosenAfter) {
  const size_t before = reports().size();
  Net::bases().prod = server().base;
  net->current.reset();
  ReportCtrl *body = open("");
  ASSERT_TRUE(body);
  send(*body);
  EXPECT_FALSE(net->current);
  const std::vector<Json> stored = mine(before);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["msg"], "") << "an empty description is sent as it is";
}

TEST_F(ReportTest, TheBuildKindIsDevPreviewOrProd) {
  Single::runType = RunType::prod;
  EXPECT_EQ(reportEnv(*setting), "prod");
  setting->channelSave(QString("beta"));
  EXPECT_EQ(reportEnv(*setting), "preview");
  CfgDevMode dev;
  dev.dev = true;
  setting->setDevMode(dev);
  EXPECT_EQ(reportEnv(*setting), "dev");
}

TEST_F(ReportTest, AFailureClosesTheReportRestoresTheServerAndReachesTheCaller) {
  const size_t before = reports().size();
  const std::optional<Server> chosen = net->current;
  const RefusedPort down;
  struct Case {
    const char *name;
    std::function<void()> breakIt;
    const char *error;
  } cases[] = {
      {"no log file", [] { QFile::remove(Cl::g().logPath(0)); }, "cannot read the log file"},
      {"server down",
       [this, &down] {
         net->current = Server{"dead", down.httpBase()};
       },
       ""},
  };
  for (const Case &c : cases) {
    ReportCtrl *body = open("text");
    ASSERT_TRUE(body) << c.name;
    const std::optional<Server> kept = net->current;
    c.breakIt();
    const std::optional<Server> broken = net->current;
    const std::string error = errorOf(body->handleSend());
    EXPECT_NE(error, "no error") << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(net->current ? net->current->base : "", broken ? broken->base : "") << c.name;
    runTask(std::move(*shown));  // closed
    shown.reset();
    EXPECT_FALSE(openDialog()) << c.name;
    net->current = kept;
    writeFile(Cl::g().logPath(0), "log\n");
  }
  EXPECT_EQ(net->current->base, chosen->base);
  EXPECT_TRUE(mine(before).empty());
}

TEST_F(ReportTest, WithoutAConnectionItFailsBeforeShowingAnything) {
  ReportCtrl *body = open("text");
  ASSERT_TRUE(body);
  net.reset();
  EXPECT_EQ(errorOf(body->handleSend()), "no server connection");
  EXPECT_EQ(openDialog()->findChild<ReportCtrl *>(), body) << "no waiting dialog, the report stays";
}

TEST_F(ReportTest, TheSupportRouteShowsThePageWhoseBackAndCancelCloseIt) {
  RouteTable routes;
  routes.define("base", [](const RouteArgs &) { return new QWidget; });
  ReportDlg::defineRoute(routes);
  AppNavigator nav(&routes);
  nav.setRoot("base");
  for (const char *closer : {"btnBack", "btnCancel"}) {
    std::optional<QCoro::Task<QVariant>> pushed;
    pushed.emplace(nav.push("support"));
    auto *page = qobject_cast<ReportDlg *>(nav.currentWidget());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QLabel *>("reportDlg/title")->text(), "Report");
    if (auto *back = page->findChild<QToolButton *>(closer))
      back->click();
    else
      page->findChild<CuTextButton *>(closer)->press();
    EXPECT_EQ(nav.depth(), 1) << closer;
    runTask(std::move(*pushed));
  }
}

}  // namespace
