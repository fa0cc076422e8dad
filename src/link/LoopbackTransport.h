#pragma once

#include "Transport.h"

#include <QList>

#include <deque>

class Clock;

// An in-process link for tests and the in-process simulator. Bytes written go to the
// peer callback; bytes the peer injects arrive one block per read, each once the clock
// reaches its due time.
class LoopbackTransport : public Transport
{
public:
    explicit LoopbackTransport(Clock &clock);

    void Conectar(const QString &_Value) override;
    void Desconectar() override;
    void EnviaFrame(const HexaString &_Frame) override;
    bool LerFrame(QString &_Erro) override;
    bool Conectado() const override { return m_conectado; }
    QString DeviceName() const override { return m_name; }
    QStringList PortList() override { return ports; }

    // Port names this link pretends to have; when set, only they can be opened.
    QStringList ports;

    // Peer side.
    std::function<void(const QByteArray &)> onWrite;
    // Every read, before it looks for due bytes: a peer that sends on its own time
    // (live data, timed messages) produces what is due now.
    std::function<void()> onRead;
    void Inject(const QByteArray &bytes, qint64 delayMs = 0);
    void InjectHex(const QString &hex, qint64 delayMs = 0);
    // Every byte of `bytes` as its own block.
    void InjectByteByByte(const QByteArray &bytes);
    int PendingBlocks() const { return int(m_pending.size()); }
    // Frames written so far, as text.
    const QList<HexaString> &Sent() const { return m_sent; }
    void ClearSent() { m_sent.clear(); }

    // Failure injection.
    void FailNextRead() { m_failRead = true; }
    void FailWrites(bool fail) { m_failWrite = fail; }
    int Reads() const { return m_reads; }

private:
    struct Block
    {
        qint64 due;
        QByteArray bytes;
    };
    Clock &m_clock;
    bool m_conectado = false;
    QString m_name;
    std::deque<Block> m_pending;
    QList<HexaString> m_sent;
    bool m_failRead = false;
    bool m_failWrite = false;
    int m_reads = 0;
};
