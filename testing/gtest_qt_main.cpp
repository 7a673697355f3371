// GoogleTest main that first creates the Qt application object the code under test expects,
// and a quiet logger (testing/test_log.h).
#include <gtest/gtest.h>

#include "testing/test_log.h"

#ifdef VX_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TestApp app(argc, argv);
  QuietTestCl::install();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
