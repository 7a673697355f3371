// The vector with one inline element, checked against std::vector under random edits: the step
// from the inline element to a heap block and back is where elements get lost or freed twice.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vxdoc/core/content.h"
#include "vxdoc/core/inline_vector.h"

namespace {

// The element types the random edits run on; each element is described by a string, and the
// std::vector of descriptions is what the vector must follow.
struct StringElems {
  using Elem = std::string;
  // Long enough that no text sits in the string object itself.
  static Elem make(int n) { return "element number " + std::to_string(n) + " of this edit"; }
  static std::string describe(const Elem &e) { return e; }
};

// Content elements of all three shapes: a run, a marker and an inline item. The description
// carries the kind and the width, so an element whose slot was mixed up by a move shows.
struct CNodeElems {
  using Elem = CNode;
  static Elem make(int n) {
    QString text = QString("element number %1 of this edit").arg(n);
    switch (n % 3) {
      case 0:
        return CNode(text);
      case 1:
        return CNode(Json{{"ty", "fb"}, {"v", text.toStdString()}});
      default:
        return CNode(Json{{"ty", "im"}, {"id", text.toStdString()}});
    }
  }
  static std::string describe(const Elem &e) {
    std::string head = std::to_string(int(e.kind())) + "/" + std::to_string(e.width()) + " ";
    return head + (e.isText() ? e.text().toStdString() : e.map().dump());
  }
};

template <class Traits>
void expectSameVector(const InlineVector<typename Traits::Elem> &v, const std::vector<std::string> &plain) {
  ASSERT_EQ(v.size(), plain.size());
  EXPECT_EQ(v.empty(), plain.empty());
  std::vector<std::string> described;
  for (const auto &e : v) described.push_back(Traits::describe(e));
  EXPECT_EQ(described, plain);
  EXPECT_GE(v.capacity(), v.size());
}

template <class Traits>
void followsStdVectorUnderRandomEdits() {
  using Elem = typename Traits::Elem;
  using Vec = InlineVector<Elem>;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto below = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    Vec v;
    std::vector<std::string> plain;
    int made = 0;
    auto fresh = [&] { return Traits::make(made++); };
    for (int step = 0; step < 600; ++step) {
      size_t at = below(plain.size() + 1);
      switch (below(11)) {
        case 0: {
          Elem s = fresh();
          v.push_back(s);
          plain.push_back(Traits::describe(s));
          break;
        }
        case 1: {
          Elem s = fresh();
          v.insert(v.begin() + at, s);
          plain.insert(plain.begin() + at, Traits::describe(s));
          break;
        }
        case 2: {
          std::vector<Elem> items;
          for (size_t n = below(4); n > 0; --n) items.push_back(fresh());
          v.insert(v.begin() + at, items.begin(), items.end());
          for (const Elem &s : items) plain.insert(plain.begin() + at++, Traits::describe(s));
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
          size_t gone = v.eraseIf([&](const Elem &e) { return holds(Traits::describe(e)); });
          EXPECT_EQ(gone, std::erase_if(plain, holds));
          break;
        }
        case 8: {
          Vec copy(v);
          Vec moved(std::move(copy));
          EXPECT_TRUE(copy.empty());
          v = moved;
          expectSameVector<Traits>(moved, plain);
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
          Vec other{fresh()};
          std::vector<std::string> otherPlain{Traits::describe(other.front())};
          v.swap(other);
          plain.swap(otherPlain);
          expectSameVector<Traits>(other, otherPlain);
          break;
        }
      }
      expectSameVector<Traits>(v, plain);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(InlineVector, FollowsStdVectorUnderRandomEdits) {
  followsStdVectorUnderRandomEdits<StringElems>();
}

TEST(InlineVector, FollowsStdVectorUnderRandomEditsOfContentElements) {
  followsStdVectorUnderRandomEdits<CNodeElems>();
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
