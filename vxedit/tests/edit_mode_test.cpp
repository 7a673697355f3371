#include <gtest/gtest.h>

#include "vxedit/controller/edit_mode.h"
#include "vxedit/controller/vx_action.h"

TEST(EditMode, HashTextAndEquality) {
  EXPECT_EQ(VxeEditMode::editable().hashCode(), 1006);
  EXPECT_EQ(VxeEditMode::readOnly().hashCode(), 110);
  EXPECT_EQ(VxeEditMode::locked().hashCode(), 0);
  EXPECT_EQ(VxeEditMode::editable().toString(), "VxeMode(canEdit: true, canSelect: true, canFormat: true)");
  EXPECT_EQ(VxeEditMode::readOnly(), (VxeEditMode{false, true, true}));
  EXPECT_NE(VxeEditMode::readOnly(), VxeEditMode::editable());
}

TEST(EditMode, EnumTexts) {
  EXPECT_EQ(toString(InterfaceMode::mouse), "InterfaceMode.mouse");
  EXPECT_EQ(toString(ChangeSource::remote), "ChangeSource.remote");
  EXPECT_EQ(toString(VxeAction::fontRed), "VxeAction.fontRed");
  EXPECT_EQ(int(VxeAction::cellUp), 67);
  EXPECT_EQ(int(VxeAction::tableCopy), 121);
  EXPECT_FALSE(vxeActionFromIndex(66));
  EXPECT_FALSE(vxeActionFromIndex(120));
  EXPECT_FALSE(vxeActionFromIndex(144));
  EXPECT_EQ(vxeActionFromIndex(143), VxeAction::confirm);
}

TEST(ArgNotifier, ListenerRemovedDuringNotificationIsSkipped) {
  ArgNotifier<int> n;
  std::vector<QString> calls;
  ArgNotifier<int>::Handle second;
  n.addListener([&](int v) {
    calls.push_back("first " + QString::number(v));
    n.removeListener(second);
    n.addListener([&](int) { calls.push_back("added"); });
  });
  second = n.addListener([&](int) { calls.push_back("second"); });
  n.notifyListeners(1);
  EXPECT_EQ(calls, (std::vector<QString>{"first 1"}));
  calls.clear();
  n.notifyListeners(2);
  EXPECT_EQ(calls, (std::vector<QString>{"first 2", "added"}));
}
