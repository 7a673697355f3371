#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "engine/engine.h"
#include "engine/method_channel.h"

namespace {

// A platform-side channel and an application-side channel of the same name on one engine.
struct Pair {
  Engine engine{VX_CAP_ALL};
  BinaryMessenger platform{engine.messenger(Engine::Side::platform)};
  BinaryMessenger app{engine.messenger(Engine::Side::app)};
  MethodChannel host{&platform, "chan"};
  MethodChannel client{&app, "chan"};
};

std::vector<MethodReply> callAndWait(Pair &p, const QString &method, const QVariant &args = {}) {
  std::vector<MethodReply> replies;
  p.client.invokeMethod(method, args, [&](const MethodReply &r) { replies.push_back(r); });
  EXPECT_TRUE(replies.empty()) << "a reply must never arrive inside the call";
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  return replies;
}

TEST(MethodChannel, SuccessErrorAndNotImplemented) {
  Pair p;
  p.host.setMethodCallHandler([](const MethodCall &call, std::unique_ptr<MethodResult> result) {
    if (call.method == "echo")
      result->success(call.arguments);
    else if (call.method == "fail")
      result->error("Bad arguments", "Expected 1-element list", QVariantList{1});
    else
      result->notImplemented();
  });
  auto r = callAndWait(p, "echo", QVariantList{"x", 2});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, MethodReply::Kind::success);
  EXPECT_EQ(r[0].value, (QVariantList{"x", 2}));

  r = callAndWait(p, "fail");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, MethodReply::Kind::error);
  EXPECT_EQ(r[0].code, "Bad arguments");
  EXPECT_EQ(r[0].message, "Expected 1-element list");
  EXPECT_EQ(r[0].details, QVariantList{1});

  r = callAndWait(p, "other");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, MethodReply::Kind::notImplemented);
}

TEST(MethodChannel, ExactlyOneReply) {
  Pair p;
  std::unique_ptr<MethodResult> kept;
  p.host.setMethodCallHandler([&](const MethodCall &call, std::unique_ptr<MethodResult> result) {
    if (call.method == "twice") {
      result->success(1);
      result->success(2);
    } else if (call.method == "drop") {
      // Falls out of scope unanswered.
    } else {
      kept = std::move(result);
    }
  });
  auto r = callAndWait(p, "twice");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 1);

  r = callAndWait(p, "drop");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, MethodReply::Kind::notImplemented);

  // An answer given later, outside the handler, still reaches the caller once.
  std::vector<MethodReply> later;
  p.client.invokeMethod("later", {}, [&](const MethodReply &x) { later.push_back(x); });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(later.empty());
  kept->success("late");
  kept.reset();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].value, "late");
}

TEST(MethodChannel, NoHandlerAnswersNotImplemented) {
  Pair p;
  auto r = callAndWait(p, "anything");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, MethodReply::Kind::notImplemented);
}

TEST(MethodChannel, EachSideHearsOnlyTheOther) {
  Pair p;
  int hostCalls = 0, clientCalls = 0;
  p.host.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<MethodResult> r) {
    ++hostCalls;
    r->success();
  });
  p.client.setMethodCallHandler([&](const MethodCall &c, std::unique_ptr<MethodResult> r) {
    ++clientCalls;
    r->success(c.method);
  });
  std::vector<MethodReply> got;
  p.host.invokeMethod("kd", QVariantMap{{"vk", 65}}, [&](const MethodReply &x) { got.push_back(x); });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(hostCalls, 0);
  EXPECT_EQ(clientCalls, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].value, "kd");
}

TEST(MethodChannel, ShutdownAnswersWhatStillWaits) {
  // Sent and not yet delivered; delivered and answered with the answer still queued; delivered
  // and held past the engine's end.
  for (int stage = 0; stage < 3; ++stage) {
    std::vector<MethodReply> replies;
    std::unique_ptr<MethodResult> kept;
    {
      Pair p;
      p.host.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<MethodResult> r) {
        if (stage == 2)
          kept = std::move(r);
        else
          r->success();
      });
      p.client.invokeMethod("x", {}, [&](const MethodReply &r) { replies.push_back(r); });
      if (stage > 0) QCoreApplication::processEvents();
    }
    if (kept) kept->success();  // too late: nobody is there to hear it
    kept.reset();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(replies.size(), 1u) << stage;
    EXPECT_EQ(replies[0].code, "Shut down") << stage;
  }
}

}  // namespace
