/*
 * Simulates a device link in the process: written frames are recorded in m_sent and passed to
 * onWrite, while injected blocks wait in m_pending, sorted by due time, until LerFrame delivers
 * the front one.
 */
#include "LoopbackTransport.h"

#include "Clock.h"
#include "LinkError.h"

#include <algorithm>

LoopbackTransport::LoopbackTransport(Clock &clock) : m_clock(clock)
{
}

void LoopbackTransport::Conectar(const QString &_Value)
{
    // A port outside the list leaves the link down with no error and keeps the previous name.
    if (!ports.isEmpty() && !ports.contains(_Value)) {
        m_conectado = false;
        return;
    }
    m_name = _Value;
    m_conectado = true;
}

void LoopbackTransport::Desconectar()
{
    m_conectado = false;
    if (FEvent_Desconectado)
        FEvent_Desconectado();
}

void LoopbackTransport::EnviaFrame(const HexaString &_Frame)
{
    // A failing write throws before anything is recorded or passed to the peer.
    if (m_failWrite)
        throw LinkError(QStringLiteral("EXCP_USB_W_0001"));
    m_sent << _Frame;
    if (FEvent_BytesEnviados)
        FEvent_BytesEnviados(_Frame);
    if (onWrite)
        onWrite(HexaToBytes(_Frame));
}

bool LoopbackTransport::LerFrame(QString &_Erro)
{
    ++m_reads;
    // onRead runs first, so a peer can inject what is due now and have this same read deliver it.
    if (onRead)
        onRead();
    if (m_failRead) {
        m_failRead = false;
        _Erro = QStringLiteral("EXCP_USB_R_0001");
        return false;
    }
    // A read delivers at most the front block, and only once the clock has reached its due time.
    if (m_pending.empty() || m_pending.front().due > m_clock.nowMs())
        return false;
    const QByteArray bytes = m_pending.front().bytes;
    m_pending.pop_front();
    if (FEvent_BytesRecebidos)
        FEvent_BytesRecebidos(bytes);
    return true;
}

void LoopbackTransport::Inject(const QByteArray &bytes, qint64 delayMs)
{
    const Block block{m_clock.nowMs() + delayMs, bytes};
    // Blocks stay in due order; equal times keep their injection order.
    auto pos = std::upper_bound(m_pending.begin(), m_pending.end(), block.due,
                                [](qint64 due, const Block &b) { return due < b.due; });
    m_pending.insert(pos, block);
}

void LoopbackTransport::InjectHex(const QString &hex, qint64 delayMs)
{
    Inject(HexaToBytes(hex), delayMs);
}

void LoopbackTransport::InjectByteByByte(const QByteArray &bytes)
{
    for (char c : bytes)
        Inject(QByteArray(1, c));
}
