/*
 * Keeps the waits for scanner replies and matches received frames against them. Add registers a
 * command with its data and its reply pattern, and AddAndGet registers a pattern alone. Both stamp
 * the send time from the clock and return a new braced GUID, which the waiter uses to find its
 * entry again; an empty GUID means the entry was refused as a duplicate. GetInfoByWaitedData walks
 * the entries in registration order, so a frame goes to the oldest unanswered entry whose pattern
 * it satisfies. UpdateSendDateTime restarts every entry's timeout.
 */
#include "TClassSendAndWaitList.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "TClassSystemDebug.h"

#include <QUuid>

qint64 TClassSendAndWaitInfo::TimeoutElapsed(const Clock &clock) const
{
    // An entry that was never stamped counts as zero elapsed time.
    if (FDateTimeSend < 0)
        return 0;
    return clock.nowMs() - FDateTimeSend;
}

bool TClassSendAndWaitInfo::Aceita(const HexaString &cmdData) const
{
    // An entry without a pattern accepts no frame.
    if (FWaitedData.isEmpty())
        return false;
    // One byte: the reply's command byte. Longer: a text found anywhere in the
    // command-and-data text; "|" separates alternatives.
    if (FWaitedData.size() == 2)
        return cmdData.left(2) == FWaitedData;
    const auto alternatives = QStringView(FWaitedData).split(QLatin1Char('|'));
    for (QStringView alt : alternatives) {
        const QStringView trimmed = alt.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A two-character alternative such as "7F" compares only the command byte, while a longer
        // one such as "62 01" matches wherever that text occurs in cmdData. Blank alternatives,
        // for example from a trailing "|", are skipped.
        if (trimmed.size() == 2 ? cmdData.left(2) == trimmed : cmdData.contains(trimmed))
            return true;
    }
    return false;
}

void TClassSendAndWaitList::LogDuplicado(const TClassSendAndWaitInfo &pending) const
{
    AddDebug(QStringLiteral("Comando ignorado por duplicidade GUID: ") + pending.FGuid + QStringLiteral(" - Waited: ")
             + pending.FWaitedData + QStringLiteral(" - Count: ") + QString::number(Count()));
}

QString TClassSendAndWaitList::Add(const HexaString &_command, const HexaString &_sendData, const HexaString &_waited,
                                   int _timeout)
{
    // A pending entry with the same non-empty command and the same data makes this call log and
    // return an empty GUID, and nothing is added. Entries made by AddAndGet have no command, so
    // they never block this check.
    if (const TClassSendAndWaitInfo *pending = GetInfoByCommandAndData(_command, _sendData)) {
        LogDuplicado(*pending);
        return {};
    }
    auto info = std::make_unique<TClassSendAndWaitInfo>();
    info->FCommand = _command;
    info->FSendData = _sendData;
    info->FWaitedData = _waited;
    info->FTimeout = _timeout;
    info->FDateTimeSend = m_clock.nowMs();
    info->FGuid = QUuid::createUuid().toString(QUuid::WithBraces);
    m_items.push_back(std::move(info));
    return m_items.back()->FGuid;
}

QString TClassSendAndWaitList::AddAndGet(const HexaString &_data, int _timeout)
{
    // The pattern read as if it were a received frame: its first byte as the length.
    if (HexaCount(_data) >= 2) {
        // An unanswered entry that would accept this pattern as its reply stands for an equal wait
        // already registered, so the new one is refused and logged. Patterns shorter than two
        // bytes skip this check.
        if (const TClassSendAndWaitInfo *pending = GetInfoByWaitedData(_data)) {
            LogDuplicado(*pending);
            return {};
        }
    }
    auto info = std::make_unique<TClassSendAndWaitInfo>();
    info->FWaitedData = _data;
    info->FTimeout = _timeout;
    info->FDateTimeSend = m_clock.nowMs();
    info->FGuid = QUuid::createUuid().toString(QUuid::WithBraces);
    m_items.push_back(std::move(info));
    return m_items.back()->FGuid;
}

void TClassSendAndWaitList::Del(const QString &_guid)
{
    // Every entry with this GUID is removed; an unknown GUID changes nothing.
    std::erase_if(m_items, [&](const auto &i) { return i->FGuid == _guid; });
}

HexaString TClassSendAndWaitList::FirstWaited() const
{
    // An empty list gives an empty pattern.
    return m_items.empty() ? HexaString() : m_items.front()->FWaitedData;
}

TClassSendAndWaitInfo *TClassSendAndWaitList::GetInfoByGuid(const QString &_guid) const
{
    // The empty GUID returned by a refused Add finds nothing.
    if (_guid.isEmpty())
        return nullptr;
    for (const auto &i : m_items) {
        if (i->FGuid == _guid)
            return i.get();
    }
    return nullptr;
}

TClassSendAndWaitInfo *TClassSendAndWaitList::GetInfoByCommandAndData(const HexaString &_command,
                                                                      const HexaString &_data) const
{
    for (const auto &i : m_items) {
        if (!i->FCommand.isEmpty() && i->FCommand == _command && i->FSendData == _data)
            return i.get();
    }
    return nullptr;
}

TClassSendAndWaitInfo *TClassSendAndWaitList::GetInfoByWaitedData(const TTypeFrameBrisel &_frame) const
{
    const HexaString cmdData = FrameCmdData(_frame);
    for (const auto &i : m_items) {
        // An answered entry keeps its first reply until its waiter takes it.
        if (!i->Aswered() && i->Aceita(cmdData))
            return i.get();
    }
    return nullptr;
}

void TClassSendAndWaitList::UpdateSendDateTime()
{
    for (const auto &i : m_items) {
        // Each entry's send time moves to now, so its timeout counts again from this call.
        i->FDateTimeSend = m_clock.nowMs();
        AddDebug(QStringLiteral("Atualizando DateTimeSend do comando: ") + i->FCommand + QStringLiteral(" waited: ")
                 + i->FWaitedData);
    }
}
