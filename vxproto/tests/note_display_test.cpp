#include <gtest/gtest.h>

#include "vxproto/note_display.h"

TEST(NoteDisplay, KeysKeepUnknownKeys) {
  const DocWidth odd = DocWidth::fromStr("huge");
  EXPECT_FALSE(odd.known());
  EXPECT_EQ(odd.code(), "huge");
  for (const char *k : {"infinite", "normal", "wide"}) EXPECT_FALSE(odd == DocWidth::of(k));
  EXPECT_FALSE(odd == DocWidth::fromStr("huge"));  // an unknown value equals no value
  EXPECT_TRUE(DocWidth::fromStr("wide").known());
  EXPECT_EQ(DocPadding::fromStr("normal"), DocPadding::of("normal"));
  EXPECT_EQ(docEditModeDesc(DocEditMode::of("study")), "Study");
  EXPECT_EQ(docEditModeDesc(DocEditMode::fromStr("print")), "Unknown value[print]");
}
