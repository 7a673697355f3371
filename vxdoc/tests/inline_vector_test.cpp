// The vector with one inline element, checked against std::vector under random edits: the step
// from the inline element to a heap block and back is where elements get lost or freed twice.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vxdoc/content.h"
#include "vxdoc/inline_vector.h"

namespace {

using Strings = InlineVector<std::string>;

void expectSame(const Strings &v, const std::vector<std::string> &plain) {
  ASSERT_EQ(v.size(), plain.size());
  EXPECT_EQ(v.empty(), plain.empty());
  EXPECT_EQ(std::vector<std::string>(v.begin(), v.end()), plain);
  EXPECT_GE(v.capacity(), v.size());
}

TEST(InlineVector, FollowsStdVectorUnderRandomEdits) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto below = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    Strings v;
    std::vector<std::string> plain;
    int made = 0;
    // Long enough that no text sits in the string object itself.
    auto fresh = [&] { return "element number " + std::to_string(made++) + " of this edit"; };
    for (int step = 0; step < 600; ++step) {
      size_t at = below(plain.size() + 1);
      switch (below(11)) {
        case 0: {
          std::string s = fresh();
          v.push_back(s);
          plain.push_back(s);
          break;
        }
        case 1: {
          std::string s = fresh();
          v.insert(v.begin() + at, s);
          plain.insert(plain.begin() + at, s);
          break;
        }
        case 2: {
          std::vector<std::string> items(below(4));
          for (auto &s : items) s = fresh();
          v.insert(v.begin() + at, items.begin(), items.end());
          plain.insert(plain.begin() + at, items.begin(), items.end());
          break;
        }
        case 3:
          // A range out of the vector itself, inserted into it.
          if (!plain.empty()) {
            size_t from = below(plain.size()), to = from + below(plain.size() - from + 1);
            v.insert(v.begin() + at, v.begin() + from, v.begin() + to);
            // std::vector does not take a range of itself: its part is copied out first.
            std::vector<std::string> part(plain.begin() + from, plain.begin() + to);
            plain.insert(plain.begin() + at, part.begin(), part.end());
          }
          break;
        case 4:
          // An element of the vector appended to it, also when that moves it to a new block.
          if (!plain.empty()) {
            size_t i = below(plain.size());
            v.push_back(v[i]);
            plain.push_back(plain[i]);
          }
          break;
        case 5:
          if (at < plain.size()) {
            v.erase(v.begin() + at);
            plain.erase(plain.begin() + at);
          }
          break;
        case 6: {
          size_t to = at + below(plain.size() - at + 1);
          v.erase(v.begin() + at, v.begin() + to);
          plain.erase(plain.begin() + at, plain.begin() + to);
          break;
        }
        case 7: {
          char c = char('0' + below(10));
          auto holds = [c](const std::string &s) { return s.back() == c || s.find(c) == 15; };
          size_t gone = v.eraseIf(holds);
          EXPECT_EQ(gone, std::erase_if(plain, holds));
          break;
        }
        case 8: {
          Strings copy(v);
          Strings moved(std::move(copy));
          EXPECT_TRUE(copy.empty());
          v = moved;
          expectSame(moved, plain);
          break;
        }
        case 9:
          if (below(8) == 0) {
            v.clear();
            plain.clear();
          } else if (!plain.empty()) {
            v.pop_back();
            plain.pop_back();
          }
          break;
        case 10: {
          Strings other{fresh()};
          std::vector<std::string> otherPlain{other.front()};
          v.swap(other);
          plain.swap(otherPlain);
          expectSame(other, otherPlain);
          break;
        }
      }
      expectSame(v, plain);
      if (HasFatalFailure()) return;
    }
  }
}

// A list of one text run holds it inline: copies share the text, moves leave the source empty.
TEST(InlineVector, OneRunOfContentStaysInsideTheList) {
  Content one{CNode(QStringLiteral("plain text"))};
  EXPECT_EQ(one.capacity(), 1u);
  EXPECT_GE(reinterpret_cast<const char *>(one.data()), reinterpret_cast<const char *>(&one));
  EXPECT_LT(reinterpret_cast<const char *>(one.data()), reinterpret_cast<const char *>(&one + 1));
  Content copy = one;
  EXPECT_EQ(copy, one);
  Content moved = std::move(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved.front().text(), "plain text");
  moved.push_back(CNode(Json{{"ty", "fb"}, {"v", "b"}}));
  EXPECT_GT(moved.capacity(), 1u);
  EXPECT_EQ(moved[0].text(), "plain text");
  EXPECT_TRUE(moved[1].isStyle());
  moved = one;
  EXPECT_EQ(moved, one);
  EXPECT_EQ(cnodeLength(moved), 10);
}

}  // namespace
