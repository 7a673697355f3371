#include <gtest/gtest.h>

#include "testing/run_task.h"
#include "vxedit/controller/tunnel.h"

namespace {
class HostTunnel : public VxeTunnel {
 public:
  bool isDark() override { return true; }
};
}  // namespace

TEST(Tunnel, DefaultUntilInstalledThenTheHost) {
  VxeTunnel::install(nullptr);
  VxeTunnel *first = &VxeTunnel::g();
  EXPECT_EQ(first, &VxeTunnel::g());
  EXPECT_FALSE(VxeTunnel::g().isDark());
  VxeTunnel::install(std::make_unique<HostTunnel>());
  EXPECT_TRUE(VxeTunnel::g().isDark());
  VxeTunnel::install(nullptr);
  EXPECT_FALSE(VxeTunnel::g().isDark());
}

TEST(Tunnel, DefaultAnswers) {
  VxeTunnel t;
  EXPECT_EQ(t.fontSize(), 14);
  EXPECT_EQ(t.wheelAccel(), 5);
  EXPECT_TRUE(t.markToc());
  EXPECT_TRUE(t.indentPara());
  EXPECT_FALSE(t.useToolbarKey());
  EXPECT_FALSE(t.useToolbarPanel());
  EXPECT_FALSE(t.isDev());
  EXPECT_EQ(t.docName("u.1.2"), "<UNKNOWN>");
  EXPECT_EQ(runTask(t.fileNameGet("f1")), "<UNKNOWN>");
  EXPECT_FALSE(runTask(t.loadImage("f1")).isNull());
  EXPECT_EQ(errorOf(t.imageSizeFileId("f1")), "Not implemented");
  EXPECT_FALSE(runTask(t.popupUrlLinkModify(nullptr, nullptr, 0, 0)).value_or(true));
  EXPECT_FALSE(t.pubDocNameCache("k", "g"));
}

TEST(Tunnel, UnsetFileInfoFieldsFailWhenRead) {
  VxeTunnel t;
  TunnelFileInfo info = runTask(t.pubLoadFile("k", "f"));
  EXPECT_THROW(info.name(), std::runtime_error);
  EXPECT_THROW(info.isImg(), std::runtime_error);
  info.setName("a.png");
  EXPECT_EQ(info.name(), "a.png");
}
