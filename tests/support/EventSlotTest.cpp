// Notifications with several listeners: tokens decide who is called, also while a raise runs.

#include "EventSlot.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

TEST(EventSlotTest, EveryListenerIsCalledInSubscriptionOrderWithTheSameArguments)
{
    // The template arguments are the listener's parameter types; each raise passes its arguments
    // to every listener.
    EventSlot<int, const QString &> slot;
    // The slot converts to false while it has no listener, so a caller can skip building
    // arguments.
    EXPECT_FALSE(slot) << "no listener yet";
    QStringList calls;
    // Each token is kept in a variable: a destroyed token unsubscribes its listener, as the next
    // test shows.
    EventToken a = slot.Subscribe([&](int n, const QString &s) { calls << QStringLiteral("a%1%2").arg(n).arg(s); });
    EventToken b = slot.Subscribe([&](int n, const QString &s) { calls << QStringLiteral("b%1%2").arg(n).arg(s); });
    EXPECT_TRUE(slot);
    EXPECT_EQ(slot.Listeners(), 2);
    if (slot)
        slot(7, QStringLiteral("x"));
    // Listeners ran in the order they subscribed, and each got the same arguments.
    EXPECT_EQ(calls, (QStringList{"a7x", "b7x"}));
}

TEST(EventSlotTest, ADestroyedOrResetTokenIsNeverCalledAgain)
{
    EventSlot<> slot;
    int a = 0, b = 0;
    // Held in std::optional so that the token itself can be destroyed mid-test, while tb is reset
    // through its own Reset().
    std::optional<EventToken> ta(slot.Subscribe([&] { ++a; }));
    EventToken tb = slot.Subscribe([&] { ++b; });
    slot();
    ta.reset();
    slot();
    tb.Reset();
    EXPECT_FALSE(tb.Ativo());
    slot();
    // a ran only in the first raise; b ran in the first two.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(slot) << "nobody listens any more";
}

TEST(EventSlotTest, AMovedTokenKeepsTheSubscriptionAndAnAssignedOneDropsItsOld)
{
    EventSlot<> slot;
    int a = 0, b = 0;
    EventToken first = slot.Subscribe([&] { ++a; });
    EventToken moved = std::move(first);
    // Resetting a moved-from token must not touch the subscription that now belongs to moved; the
    // next raise still reaches a.
    first.Reset(); // the moved-from token owns nothing
    slot();
    EXPECT_EQ(a, 1);
    // Move-assigning a new subscription releases the one the token held before.
    moved = slot.Subscribe([&] { ++b; });
    slot();
    EXPECT_EQ(a, 1) << "assigning over a token unsubscribes what it held";
    EXPECT_EQ(b, 1);
    EXPECT_EQ(slot.Listeners(), 1);
}

// Listeners that change the subscriptions while they are being called: who runs in this
// raise and who in the next.
TEST(EventSlotTest, ListenersChangingSubscriptionsDuringARaise)
{
    struct Case
    {
        const char *name;
        // Index of the listener whose token the first listener resets (-1: none), and
        // whether it subscribes a new listener.
        int resets;
        bool adds;
        QStringList firstRaise;
        QStringList secondRaise;
    };
    // Traced: resetting itself, listener 0 still lets 1 and 2 run in this raise and is gone from
    // the next. Resetting 2 or 1 skips that listener in the same raise, because it has not run
    // yet. A listener added during a raise first runs in the next raise.
    const Case cases[] = {
        {"itself", 0, false, {"0", "1", "2"}, {"1", "2"}},
        {"a later one", 2, false, {"0", "1"}, {"0", "1"}},
        {"the middle one", 1, false, {"0", "2"}, {"0", "2"}},
        {"adds a listener", -1, true, {"0", "1", "2"}, {"0", "1", "2", "new"}},
        {"itself and adds", 0, true, {"0", "1", "2"}, {"1", "2", "new"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EventSlot<> slot;
        QStringList calls;
        // Declared before any subscription so the first listener can capture them by reference;
        // default tokens hold no subscription.
        EventToken tokens[3];
        EventToken added;
        tokens[0] = slot.Subscribe([&] {
            calls << QStringLiteral("0");
            if (c.resets >= 0)
                tokens[c.resets].Reset();
            // Without this check the second raise would reassign added, which unsubscribes the
            // listener added in the first raise.
            if (c.adds && !added.Ativo())
                added = slot.Subscribe([&] { calls << QStringLiteral("new"); });
        });
        tokens[1] = slot.Subscribe([&] { calls << QStringLiteral("1"); });
        tokens[2] = slot.Subscribe([&] { calls << QStringLiteral("2"); });
        slot();
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        slot();
        EXPECT_EQ(calls, c.secondRaise);
    }
}

TEST(EventSlotTest, ALaterListenerUnsubscribingAnEarlierOneStopsItFromTheNextRaise)
{
    EventSlot<> slot;
    QStringList calls;
    EventToken first, second;
    first = slot.Subscribe([&] { calls << QStringLiteral("first"); });
    second = slot.Subscribe([&] {
        calls << QStringLiteral("second");
        first.Reset();
    });
    slot();
    slot();
    // first already ran when second reset its token, so it is missing only from the second raise.
    EXPECT_EQ(calls, (QStringList{"first", "second", "second"}));
}

TEST(EventSlotTest, ANestedRaiseCallsEveryoneAndUnsubscribingInsideItHolds)
{
    EventSlot<int> slot;
    QStringList calls;
    EventToken outer, inner;
    outer = slot.Subscribe([&](int depth) {
        calls << QStringLiteral("outer%1").arg(depth);
        if (depth == 0)
            slot(1);
    });
    inner = slot.Subscribe([&](int depth) {
        calls << QStringLiteral("inner%1").arg(depth);
        if (depth == 1)
            inner.Reset();
    });
    slot(0);
    // Traced: outer0 raises slot(1), which calls outer1 and then inner1, and inner1 resets itself.
    // Back in the outer raise inner is now unsubscribed, so inner0 never runs.
    EXPECT_EQ(calls, (QStringList{"outer0", "outer1", "inner1"})) << "inner left during the nested raise";
    calls.clear();
    slot(0);
    EXPECT_EQ(calls, (QStringList{"outer0", "outer1"}));
}

TEST(EventSlotTest, ASlotDestroyedBeforeItsTokensLeavesThemHarmless)
{
    int calls = 0;
    EventToken token;
    {
        EventSlot<> slot;
        token = slot.Subscribe([&] { ++calls; });
        slot();
        EXPECT_TRUE(token.Ativo());
    }
    // Destroying the slot ends its subscriptions, and the token reports this.
    EXPECT_FALSE(token.Ativo());
    token.Reset(); // and destroying it later does nothing either
    EXPECT_EQ(calls, 1);
}

TEST(EventSlotTest, AListenerMayDestroyTheSlotsOwnerWhileItIsBeingRaised)
{
    struct Owner
    {
        EventSlot<> Event_X;
    };
    auto owner = std::make_unique<Owner>();
    QStringList calls;
    EventToken a = owner->Event_X.Subscribe([&] {
        calls << QStringLiteral("a");
        // Destroys the slot while it is still raising.
        owner.reset();
    });
    EventToken b = owner->Event_X.Subscribe([&] { calls << QStringLiteral("b"); });
    owner->Event_X();
    EXPECT_EQ(owner, nullptr);
    // b still ran in the raise during which the slot was destroyed.
    EXPECT_EQ(calls, (QStringList{"a", "b"})) << "the raise that was running ends normally";
    // Destroying the slot ended a's subscription.
    EXPECT_FALSE(a.Ativo());
}

TEST(EventSlotTest, ForwardRaisesTheTargetWhileBothLive)
{
    EventSlot<const QString &> source;
    QStringList got;
    EventToken forward;
    {
        EventSlot<const QString &> target;
        EventToken listener = target.Subscribe([&](const QString &s) { got << s; });
        // Forward subscribes the target as a listener of the source and returns the token for that
        // link.
        forward = source.Forward(target);
        source(QStringLiteral("one"));
        forward.Reset(); // the target's owner lets go before the target dies
    }
    source(QStringLiteral("two"));
    // After the reset, "two" never reached the target.
    EXPECT_EQ(got, (QStringList{"one"}));
}

TEST(EventSlotTest, AnEmptyHandlerSubscribesNothing)
{
    EventSlot<> slot;
    // A null handler makes no subscription and gives an inactive token.
    EventToken token = slot.Subscribe(nullptr);
    EXPECT_FALSE(token.Ativo());
    EXPECT_FALSE(slot);
}
