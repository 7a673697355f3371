// The waits that end with their objects: a coroutine waiting on a signal is resumed whether the
// signal comes or its sender or owner goes first, so its frame is always freed, and it never
// goes on past a wait whose objects went.
#include "cobase/while_alive.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <tuple>

#include "testing/wait_for.h"

class Sender : public QObject {
  Q_OBJECT
 signals:
  void ping();
  void text(const QString &value);
  void pair(int n, const QString &value);
};

namespace {

/// Lives in a waiting coroutine's frame: its end shows the frame was freed.
struct FrameProbe {
  bool *freed;
  ~FrameProbe() { *freed = true; }
};

/// How a wait ended, and whether the frame of the coroutine that waited went.
struct Outcome {
  QString ended;  // "" while it waits, else "value: ..." or "disposed"
  bool freed = false;
};

/// Starts `wait` (one of the waits below, made inside the coroutine) and records its end.
QCoro::Task<> record(Outcome &out, std::function<QCoro::Task<QString>()> wait) {
  FrameProbe probe{&out.freed};
  try {
    const QString value = co_await wait();
    out.ended = "value: " + value;
  } catch (const DisposedError &) {
    out.ended = "disposed";
  }
}

TEST(WhileAlive, ASignalHandsBackItsArguments) {
  Sender sender;
  QObject owner;
  Outcome none, one, two;
  auto a = record(none, [&]() -> QCoro::Task<QString> {
    co_await whileAlive(&owner, &sender, &Sender::ping);
    co_return "ping";
  });
  auto b = record(one, [&]() -> QCoro::Task<QString> {
    const QString text = co_await whileAlive(&owner, &sender, &Sender::text);
    co_return text;
  });
  auto c = record(two, [&]() -> QCoro::Task<QString> {
    const auto [n, text] = co_await whileAlive(&sender, &Sender::pair);
    co_return QString::number(n) + text;
  });
  emit sender.ping();
  emit sender.text("hello");
  emit sender.pair(2, "x");
  // From the event loop, never inside the emit.
  EXPECT_EQ(none.ended, "");
  ASSERT_TRUE(waitFor([&] { return none.freed && one.freed && two.freed; }));
  EXPECT_EQ(none.ended, "value: ping");
  EXPECT_EQ(one.ended, "value: hello");
  EXPECT_EQ(two.ended, "value: 2x");
}

// What goes when, and how the wait on `text` ends.
struct GoneCase {
  const char *name;
  bool withOwner;      // the wait names an owner besides the sender
  bool ownerIsSender;  // ... which is the sender itself
  bool signalFirst;    // the sender signals before the object goes
  bool senderGoes;     // the sender goes (else the owner)
  const char *ended;
};

class WhileAliveGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(WhileAliveGone, TheWaitEndsAndItsFrameIsFreed) {
  const GoneCase &c = GetParam();
  auto sender = std::make_unique<Sender>();
  auto owner = std::make_unique<QObject>();
  const QObject *named = !c.withOwner ? nullptr : c.ownerIsSender ? sender.get() : owner.get();
  Outcome out;
  auto waiting = record(out, [&, s = sender.get()]() -> QCoro::Task<QString> {
    if (named) co_return co_await whileAlive(named, s, &Sender::text);
    co_return co_await whileAlive(s, &Sender::text);
  });
  if (c.signalFirst) emit sender->text("came");
  if (c.senderGoes)
    sender.reset();
  else
    owner.reset();
  ASSERT_TRUE(waitFor([&] { return out.freed; })) << c.name;
  EXPECT_EQ(out.ended, c.ended) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhileAliveGone,
    ::testing::Values(
        GoneCase{"sender before its signal", true, false, false, true, "disposed"},
        GoneCase{"sender before its signal, no owner", false, false, false, true, "disposed"},
        GoneCase{"owner before the signal", true, false, false, false, "disposed"},
        GoneCase{"owner after the signal, before going on", true, false, true, false, "disposed"},
        GoneCase{"owner, the sender, after its signal", true, true, true, true, "disposed"},
        GoneCase{"sender after its signal, no owner", false, false, true, true, "value: came"},
        GoneCase{"sender after its signal, another owner", true, false, true, true, "value: came"}),
    [](const ::testing::TestParamInfo<GoneCase> &info) { return std::to_string(info.index); });

TEST(WhileAlive, ATaskWaitEndsDisposedWhenItsOwnerWent) {
  Sender sender;
  auto owner = std::make_unique<QObject>();
  Outcome out;
  auto waiting = record(out, [&]() -> QCoro::Task<QString> {
    QCoro::Task<QString> inner = whileAlive(&sender, &Sender::text);
    const QString text = co_await whileAlive(owner.get(), std::move(inner));
    co_return text;
  });
  owner.reset();
  emit sender.text("late");
  ASSERT_TRUE(waitFor([&] { return out.freed; }));
  EXPECT_EQ(out.ended, "disposed");
}

TEST(WhileAlive, AnAlreadyGoneSenderEndsTheWaitAtOnce) {
  Outcome out;
  auto waiting = record(out, []() -> QCoro::Task<QString> {
    Sender *none = nullptr;
    const QString text = co_await whileAlive(none, &Sender::text);
    co_return text;
  });
  EXPECT_TRUE(out.freed);
  EXPECT_EQ(out.ended, "disposed");
}

}  // namespace

#include "while_alive_test.moc"
