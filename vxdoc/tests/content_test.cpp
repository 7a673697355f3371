#include "vxdoc/content.h"
#include <gtest/gtest.h>
TEST(Content, Length) {
  EXPECT_EQ(cnodeLength(contentFromJson(Json::parse(R"(["ab"])"))), 2);
}
