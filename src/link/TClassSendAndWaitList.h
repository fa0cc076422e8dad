#pragma once

#include "TClassSendAndWaitInfo.h"

#include <memory>
#include <vector>

class Clock;

// The commands awaiting a reply, in registration order. Entries are looked up by GUID
// each time: a reset may clear the list under a wait that still holds a GUID.
class TClassSendAndWaitList
{
public:
    explicit TClassSendAndWaitList(Clock &clock) : m_clock(clock) {}

    // The new entry's GUID; empty (and nothing added) when the same command with the
    // same data is already pending.
    QString Add(const HexaString &_command, const HexaString &_sendData, const HexaString &_waited, int _timeout);
    // An entry with only a pattern; refused when a pending entry would accept the
    // pattern itself as a reply.
    QString AddAndGet(const HexaString &_data, int _timeout);
    void Del(const QString &_guid);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }

    HexaString FirstWaited() const;
    TClassSendAndWaitInfo *GetInfoByGuid(const QString &_guid) const;
    TClassSendAndWaitInfo *GetInfoByCommandAndData(const HexaString &_command, const HexaString &_data) const;
    // The oldest entry that the frame answers, or null.
    TClassSendAndWaitInfo *GetInfoByWaitedData(const TTypeFrameBrisel &_frame) const;
    void UpdateSendDateTime();

private:
    void LogDuplicado(const TClassSendAndWaitInfo &pending) const;

    Clock &m_clock;
    std::vector<std::unique_ptr<TClassSendAndWaitInfo>> m_items;
};
