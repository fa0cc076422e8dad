/*
 * Tests the list of commands waiting for a reply: how a received frame is matched to a pending
 * entry, the refusal of duplicates, and the clock that measures each entry's wait. A one-byte
 * pattern is compared with the command byte only. A longer pattern may match anywhere in the
 * command and data bytes, and "|" separates alternatives. Every case uses a manual clock, so
 * elapsed times are exact.
 */
#include "DebugCapture.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "TClassSendAndWaitList.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(SendAndWaitList, ReplyMatching)
{
    struct Case
    {
        const char *pattern;
        const char *frame;
        bool matches;
    } cases[] = {
        {"72", "03 72 01 02 FF 8A", true}, // one byte: the command byte
        {"72", "03 55 72 02 FF 36", false}, // one byte never searches the data
        {"00", "01 00 FF FF", true}, // the ready frame
        {"55 15", "02 55 15 FF 94", true},
        {"55 15", "02 55 16 FF 93", false},
        {"30 01 2C 00 05", "06 30 01 2C 00 05 09 FF 97", true}, // substring of command and data
        {"01 2C 00 05", "06 30 01 2C 00 05 09 FF 97", true},
        {"2C 00 06", "06 30 01 2C 00 05 09 FF 97", false},
        {"55 32|55 31", "02 55 31 FF 78", true}, // alternatives
        {"55 32|55 80", "02 55 31 FF 78", false},
        {"55 74", "02 55 74 FF 35", true},
    };
    ManualClock clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.frame);
        // A fresh list per case keeps an entry from one row from answering another row's frame.
        TClassSendAndWaitList list(clock);
        const QString guid = list.Add("AA", "", c.pattern, 1000);
        TClassSendAndWaitInfo *hit = list.GetInfoByWaitedData(c.frame);
        EXPECT_EQ(hit != nullptr, c.matches);
        if (hit) {
            EXPECT_EQ(hit->FGuid, guid);
        }
    }
}

TEST(SendAndWaitList, OldestMatchingEntryWins)
{
    ManualClock clock;
    TClassSendAndWaitList list(clock);
    list.Add("72", "", "72", 1000);
    const QString first = list.Add("15", "01", "55 15", 1000);
    list.Add("15", "02", "55 15", 1000);
    // Both 55 15 entries match this frame; the one added first is returned.
    EXPECT_EQ(list.GetInfoByWaitedData("02 55 15 FF 94")->FGuid, first);
    // FirstWaited gives the pattern of the oldest entry, not of the latest match.
    EXPECT_EQ(list.FirstWaited(), "72");
}

TEST(SendAndWaitList, DuplicatesAreRefusedAndLogged)
{
    ManualClock clock;
    DebugCapture log;
    TClassSendAndWaitList list(clock);
    const QString guid = list.Add("15", "01 2C", "55 15", 1000);
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                    .match(guid)
                    .hasMatch());
    // The same command, data and pattern return an empty GUID; changing only the data is accepted.
    EXPECT_TRUE(list.Add("15", "01 2C", "55 15", 1000).isEmpty());
    EXPECT_FALSE(list.Add("15", "01 2D", "55 15", 1000).isEmpty());
    EXPECT_EQ(list.Count(), 2);
    // The log names the GUID of the entry already pending and the count as it stood before the
    // refused add.
    EXPECT_TRUE(log.contains("Comando ignorado por duplicidade GUID: " + guid + " - Waited: 55 15 - Count: 1"));

    // A pattern-only entry is refused when a pending entry would take the pattern itself
    // for a reply; with nothing pending it is always accepted.
    TClassSendAndWaitList files(clock);
    EXPECT_FALSE(files.AddAndGet("00", 1000).isEmpty());
    EXPECT_FALSE(files.AddAndGet("55 B3", 1000).isEmpty());
    // Read as a frame, this pattern has command 55 and data B3, which the pending "55 B3" entry
    // would accept as its reply. "02 55 B4" escapes because its command and data are 55 B4, and
    // "00" escapes because it checks only the command byte, 55.
    EXPECT_TRUE(files.AddAndGet("02 55 B3", 1000).isEmpty()); // LEN 02, CMD 55, data B3
    EXPECT_FALSE(files.AddAndGet("02 55 B4", 1000).isEmpty());
}

TEST(SendAndWaitList, ElapsedFollowsTheClockAndUpdateSendDateTime)
{
    ManualClock clock;
    DebugCapture log;
    TClassSendAndWaitList list(clock);
    const QString guid = list.Add("13", "00 01", "55 13", 1000);
    clock.advance(700);
    EXPECT_EQ(list.GetInfoByGuid(guid)->TimeoutElapsed(clock), 700);
    // UpdateSendDateTime moves each entry's send time to now, which restarts its elapsed count at
    // 0.
    list.UpdateSendDateTime();
    EXPECT_EQ(list.GetInfoByGuid(guid)->TimeoutElapsed(clock), 0);
    EXPECT_TRUE(log.contains("Atualizando DateTimeSend do comando: 13 waited: 55 13"));
    // An entry that was never sent reports no elapsed time rather than time counted from zero.
    EXPECT_EQ(TClassSendAndWaitInfo().TimeoutElapsed(clock), 0); // never sent
    list.Del(guid);
    EXPECT_EQ(list.GetInfoByGuid(guid), nullptr);
    EXPECT_EQ(list.GetInfoByGuid(""), nullptr);
}
