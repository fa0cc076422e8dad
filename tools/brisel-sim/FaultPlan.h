#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>

// Faults the simulator puts into what it sends. Every frame it sends counts as a reply:
// acknowledgements, answers, the frames that follow them and frames sent on request.
// Counted rules apply to the next N replies and then stop.
struct FaultPlan
{
    // Send nothing for the next `drop` replies; with dropCommand, only replies to that
    // command count (frames sent on request answer no command).
    int drop = 0;
    std::optional<quint8> dropCommand;
    // Every reply leaves this much later.
    int delayMs = 0;
    // The next N replies go out twice.
    int duplicate = 0;
    // The next N replies carry a wrong checksum (its low byte inverted).
    int corrupt = 0;
    // Bytes written in front of every reply.
    QByteArray stray;
    // Every byte is its own write.
    bool split = false;
    // Bytes leave one at a time at the link's speed: 10 bits per byte at 57600 baud.
    bool pace = false;
    // All the frames that answer one command go out in one write.
    bool coalesce = false;
    // After this many replies the link closes in place of the next one.
    std::optional<int> closeAfter;

    // Streamed file reads (C4), by piece number from 0 in address order: pieces that never
    // go, pieces that go twice, each pair of pieces sent second first, pauses after pieces
    // (piece -> milliseconds, as a scanner reading a slow card) and a stream that stops after
    // N pieces. They hold for every streamed read.
    std::set<int> pieceLose;
    std::set<int> pieceDuplicate;
    bool pieceReorder = false;
    std::map<int, int> piecePauses;
    std::optional<int> pieceStopAfter;
    // Partial reads (BF): the next N are refused, the next N carry a wrong CRC.
    int partRefuse = 0;
    int partBadCrc = 0;

    static constexpr int kBaud = 57600;
    static constexpr int kBitsPerByte = 10;

    // Adds one rule written as on the command line ("drop=2", "drop=1:72", "delay=40",
    // "duplicate=1", "corrupt=1", "stray=13 00", "split", "pace", "coalesce",
    // "close-after=3", "c4-lose=0,3", "c4-lose-first", "c4-duplicate=2", "c4-reorder",
    // "c4-pause=3:2000", "c4-stop=5", "bf-refuse=1", "bf-bad-crc=1"). Throws ConfigError.
    void Apply(const QString &rule);
    static QString Help();

    bool operator==(const FaultPlan &) const = default;
};
