// The deepest data these packages accept, walked on a thread with a 512 KB stack.
#include <gtest/gtest.h>

#include <pthread.h>
#include <functional>

#include "cobase/coCollect.h"
#include "cobase/coYaml.h"
#include "cobase/json_parse.h"
#include "testing/run_task.h"

namespace {

constexpr size_t kSmallStack = 512 * 1024;

// Runs `fn` on a thread whose stack is `kSmallStack` bytes and waits for it.
void onSmallStack(const std::function<void()> &fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
  pthread_t thread;
  auto trampoline = [](void *arg) -> void * {
    (*static_cast<const std::function<void()> *>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()> *>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// {"k": {"k": ... {"k": leaf}}} with `depth` maps, built without recursion.
Json deepMap(size_t depth, const Json &leaf) {
  Json value = leaf;
  for (size_t i = 0; i < depth; ++i) {
    Json outer = Json::object();
    outer["k"] = std::move(value);
    value = std::move(outer);
  }
  return value;
}

TEST(SmallStack, DeepCollectionsAreClonedComparedAndMerged) {
  constexpr size_t kDepth = 100'000;
  const Json a = deepMap(kDepth, Json::array({1, 2}));
  const Json b = deepMap(kDepth, Json::array({1, 3}));
  onSmallStack([&] {
    const Json copy = clone(a);
    EXPECT_TRUE(mapCompare(copy, a));
    int levels = 0;
    EXPECT_FALSE(mapCompare(a, b, [&] { ++levels; }));
    EXPECT_EQ(levels, int(kDepth) + 1);  // every map and the list at the bottom
    bool reported = false;
    EXPECT_FALSE(
        mapCompareDo(a, b, [&](int kind, const std::string &key) { reported = kind == 0 && key == "k"; }));
    EXPECT_TRUE(reported);
    Json target = deepMap(kDepth, 0);
    mapMergeDeep(target, b);
    EXPECT_TRUE(mapCompare(target, b));
  });
}

// A deep value with more after it: the map that holds it grows while it does, and a reader
// whose map copied its values on growth recursed once per level.
TEST(SmallStack, ADeepJsonValueFollowedByMoreKeysIsRead) {
  constexpr int kDepth = 100'000;
  auto deep = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  std::string manyKeys = "{\"deep\":" + deep(kDepth);
  for (int i = 0; i < 40; ++i) manyKeys += ",\"k" + std::to_string(i) + "\":" + deep(1 + i % 3);
  manyKeys += "}";
  // A deeper value in a later list grows the reader's own stack of open values past the first.
  const std::string deeperLater = "[" + deep(kDepth / 2) + "," + deep(kDepth) + ",{\"a\":1,\"b\":2}]";
  const std::string *texts[] = {&manyKeys, &deeperLater};
  onSmallStack([&] {
    for (const std::string *text : texts) {
      Json v;
      try {
        v = jsonParseLinear(*text);
      } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
      }
      EXPECT_EQ(v.size(), text == &manyKeys ? 41u : 3u);
      EXPECT_EQ(jsonTextDepth(*text), kDepth + 1);
    }
  });
}

TEST(SmallStack, TheDeepestYamlAcceptedLoadsAndWrites) {
  // The top-level map is the first level.
  std::string lists = "a: " + std::string(kYamlMaxDepth - 1, '[') + std::string(kYamlMaxDepth - 1, ']');
  std::string maps;
  for (size_t level = 0; level + 1 < kYamlMaxDepth; ++level) maps += std::string(level, ' ') + "k:\n";
  maps += std::string(kYamlMaxDepth - 1, ' ') + "v: 1\n";
  onSmallStack([&] {
    for (const std::string *text : {&lists, &maps}) {
      Json loaded = Json::object();
      EXPECT_EQ(errorOf(yamlLoadInto(loaded, QString::fromStdString(*text))), "no error");
      Json again = Json::object();
      EXPECT_EQ(errorOf(yamlLoadInto(again, yaml2str(loaded))), "no error");
      EXPECT_TRUE(mapCompare(again, loaded));
    }
  });
}

}  // namespace
