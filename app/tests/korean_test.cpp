// The Korean interface: choosing "Korean" on the settings page loads the translation table
// shipped beside the program and rebuilds the screens, whose texts then show in Korean;
// "English" brings the English texts back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/guarded.h"
#include "app/main/main_title_bar.h"
#include "app/settings/setting_dlg.h"
#include "app/tests/app_core_fixture.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "vxstore/setting.h"

namespace {

using KoreanTest = AppCoreTest;

// Chooses `language` on the settings page, saves with "Yes" and waits for the rebuilt main
// screen: that screen, or null with `failure`.
MyMain *chooseLanguage(const QString &language, QString &failure) {
  AppNavigator *nav = appRoot()->navigator();
  appSpawn([](AppNavigator *nav) -> QCoro::Task<> {
    const QString path = QStringLiteral("setting");
    co_await nav->push(path);
  }(nav));
  QPointer<SettingDlg> page;
  if (!waitFor([&] { return (page = nav->findChild<SettingDlg *>()) != nullptr; }))
    return failure = QStringLiteral("no settings page"), nullptr;
  auto *box = page->findChild<QComboBox *>(QStringLiteral("language"));
  if (!box) return failure = QStringLiteral("no language box"), nullptr;
  box->setCurrentText(language);
  page->findChild<CuTextButton *>(QStringLiteral("btnSave"))->press();
  if (!waitFor([&] { return cuTopDialog(page) != nullptr; }))
    return failure = QStringLiteral("no question"), nullptr;
  QTest::mouseClick(cuTopDialog(page)->findChild<QPushButton *>(QStringLiteral("btnYes")), Qt::LeftButton);
  if (!waitFor([&] { return !page; })) return failure = QStringLiteral("the page stayed"), nullptr;
  MyMain *main = nullptr;
  if (!waitFor([&] {
        main = qobject_cast<MyMain *>(nav->currentWidget());
        return main && main->titleBar() && main->started();
      }))
    return failure = QStringLiteral("no main screen after saving"), nullptr;
  return main;
}

// The title bar's tool tips: the status dot, the search and the notes tab button.
std::string titleTips(MyMain &main) {
  MainTitleBar *bar = main.titleBar();
  const QStringList tips{bar->findChild<QLabel *>(QStringLiteral("statusDot"))->toolTip(),
                         bar->findChild<QToolButton *>(QStringLiteral("btnSearch"))->toolTip(),
                         bar->findChild<QToolButton *>(QStringLiteral("noteTabBtn"))->toolTip()};
  return tips.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(KoreanTest, ChoosingKoreanInTheSettingsShowsTheMainTitleBarInKoreanAndEnglishBringsItBack) {
  appRestart(&view, RunType::autotest);
  QString failure;
  MyMain *main = signInToMainScreen(
      QStringLiteral("korean%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  ASSERT_EQ(Setting::g()->displayLang(), "en") << "the test expects an English system";
  const std::string english = "Server connected status | Full search(F3) | Note";
  EXPECT_EQ(titleTips(*main), english);

  main = chooseLanguage(QStringLiteral("Korean"), failure);
  ASSERT_TRUE(main) << failure.toStdString();
  EXPECT_EQ(Setting::g()->language.value_or(QString()), "ko");
  EXPECT_EQ(titleTips(*main), "서버 연결 상태 | 전체 검색(F3) | 노트");
  EXPECT_EQ(ml("Save").toStdString(), "저장");  // a text the table gained with the rest of the screens

  main = chooseLanguage(QStringLiteral("English"), failure);
  ASSERT_TRUE(main) << failure.toStdString();
  EXPECT_EQ(titleTips(*main), english);
}

}  // namespace
