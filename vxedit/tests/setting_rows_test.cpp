// The settings rows' colour swatch: the pick it starts is the host's task, so an error of it is
// reported and the swatch goes on working.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <stdexcept>

#include "coui/cu_dialog.h"
#include "testing/test_log.h"
#include "testing/wait_for.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/settings/setting_rows.h"

namespace {

class SettingSwatchTest : public testing::Test {
 protected:
  void SetUp() override {
    VxeTunnel::install(nullptr);  // the default host: it reports through the error hook
    window_.resize(800, 900);
    window_.show();
  }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(&window_)) d->closeWith();
    QCoreApplication::processEvents();
  }
  /// Presses the swatch and confirms the picker at its starting colour.
  void pick(QPushButton *swatch) {
    swatch->click();
    CuDialog *dialog = cuTopDialog(&window_);
    ASSERT_TRUE(dialog);
    auto *ok = dialog->findChild<CuTextButton *>(QStringLiteral("btnOk"));
    ASSERT_TRUE(ok);
    ok->press();
    waitFor([&] { return cuTopDialog(&window_) == nullptr; });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // the awaited answer
  }

  QWidget window_;
};

TEST_F(SettingSwatchTest, AFailingPickIsReportedAndTheSwatchGoesOn) {
  CaptureCl cl;
  std::vector<QColor> written;
  QPushButton *swatch = settingColorSwatch(Qt::red, [&](QColor c) {
    written.push_back(c);
    if (written.size() == 1) throw std::runtime_error("the write failed");
  });
  swatch->setParent(&window_);
  swatch->show();

  pick(swatch);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(cl.console.contains("the write failed")) << cl.console.toStdString();

  pick(swatch);  // the swatch still opens the picker and hands the colour over
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written.back(), QColor(Qt::red));
  EXPECT_EQ(cl.console.count("the write failed"), 1);
}

}  // namespace
