#pragma once

#include "HexaString.h"

class Clock;

// One command awaiting its reply. Times are monotonic milliseconds; -1 means never.
struct TClassSendAndWaitInfo
{
    qint64 FDateTimeSend = -1;
    HexaString FCommand;
    HexaString FSendData;
    qint64 FDateTimeAnswer = -1;
    HexaString FWaitedData;
    int FTimeout = 0;
    TTypeFrameBrisel FFrameConfirmed;
    QString FGuid;

    bool Aswered() const { return !FFrameConfirmed.isEmpty(); }
    qint64 TimeoutElapsed(const Clock &clock) const;
    // Whether a frame whose command-and-data text is cmdData answers this entry.
    bool Aceita(const HexaString &cmdData) const;
};
