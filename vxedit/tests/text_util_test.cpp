#include <gtest/gtest.h>

#include "vxedit/controller/text_util.h"

TEST(TextUtil, WordPositions) {
  const QString t = "hello world";
  EXPECT_EQ(textWordNextPos(t, 0), 5);
  EXPECT_EQ(textWordNextPos(t, 4), 6);
  EXPECT_EQ(textWordNextPos(t, 5), 11);
  EXPECT_EQ(textWordNextPos(t, 10), 11);
  EXPECT_EQ(textWordNextPos(t, 11), 11);
  EXPECT_EQ(textWordPrevPos(t, 11), 6);
  EXPECT_EQ(textWordPrevPos(t, 8), 6);
  EXPECT_EQ(textWordPrevPos(t, 6), 0);
  EXPECT_EQ(textWordPrevPos(t, 1), 0);
  EXPECT_EQ(textWordPrevPos(t, 0), 0);
  EXPECT_EQ(textWordNextPos("", 0), 0);
}

TEST(TextUtil, PunctuationAndNonAsciiRuns) {
  EXPECT_EQ(charType(QChar('\t')), CharType::space);
  EXPECT_EQ(charType(QChar('-')), CharType::sp);
  EXPECT_EQ(charType(QChar(0x00e9)), CharType::eng);  // é
  EXPECT_EQ(charType(QChar('7')), CharType::eng);
  // "ab--cd": from the end of "ab" the run of punctuation is skipped.
  EXPECT_EQ(textWordNextPos("ab--cd", 1), 4);
  EXPECT_EQ(textWordPrevPos("ab--cd", 4), 2);
  EXPECT_EQ(textWordNextPos(QString::fromUtf8("한글 단어"), 0), 2);
}
