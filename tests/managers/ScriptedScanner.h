#pragma once

// A diagnosis connection over an in-process link with a manual clock, whose scanner side is
// scripted by command byte: each handler answers the frame's data with whole frames.

#include "FrameBrisel.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "TClassDiagBrisel.h"
#include "TClass_BriselConexao.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class ScriptedScanner
{
public:
    using Handler = std::function<QStringList(const HexaString &_data)>;

    ScriptedScanner()
    {
        auto transport = std::make_unique<LoopbackTransport>(clock);
        link = transport.get();
        link->Conectar(QStringLiteral("loop"));
        link->onWrite = [this](const QByteArray &bytes) { fromPc(HexaFromBytes(bytes)); };
        auto brisel = std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(transport)), clock);
        session = brisel.get();
        diag = std::make_unique<TClassDiagBrisel>(std::move(brisel));
        // The program of model 1 is loaded: the scanner took M "00 01". Forgotten, as the
        // tests script and count from here.
        on(QStringLiteral("11"),
           [](const HexaString &_data) { return QStringList{BuildFrame(QStringLiteral("01"), _data)}; });
        session->ProgramarModeloFLX(1);
        handlers.clear();
        written.clear();
    }

    // The session's last words (the hard reset) go nowhere.
    ~ScriptedScanner()
    {
        link->onWrite = nullptr;
        diag.reset();
    }
    ScriptedScanner(const ScriptedScanner &) = delete;
    ScriptedScanner &operator=(const ScriptedScanner &) = delete;

    // The scanner answers command _cmd (two hex digits) with the frames _handler gives.
    void on(const QString &_cmd, Handler _handler) { handlers[_cmd] = std::move(_handler); }
    // The session goes (back) into continuous reading: the scanner acknowledges its start
    // and sends a live frame. Works from inside a handler too. True once it is.
    bool startContinuous()
    {
        Handler before = handlers.count(QStringLiteral("31")) ? handlers[QStringLiteral("31")] : Handler();
        on(QStringLiteral("31"), [](const HexaString &_data) {
            // One block: the live frame is handled as soon as the start's wait ends.
            return QStringList{HexaAppend(
                ack(QStringLiteral("31")),
                BuildFrame(QStringLiteral("35"), HexaAppend(_data, QStringLiteral("00 10 00 00 00 00 64"))))};
        });
        session->ComandoIniciaContinuo();
        if (before)
            handlers[QStringLiteral("31")] = before;
        else
            handlers.erase(QStringLiteral("31"));
        return session->GetEmContinuo();
    }
    // The acknowledgement "55 XX" of a command.
    static HexaString ack(const QString &_cmd) { return BuildFrame(QStringLiteral("55"), _cmd); }
    void acks(const QStringList &_cmds)
    {
        for (const QString &c : _cmds)
            on(c, [c](const HexaString &) { return QStringList{ack(c)}; });
    }
    // Data of the frames the PC sent with command _cmd, in order.
    QStringList sent(const QString &_cmd) const
    {
        QStringList r;
        for (const QString &f : written)
            if (HexaByte(f, 1) == _cmd)
                r << HexaRange(f, 2, HexaCount(f) - 3);
        return r;
    }
    QStringList commands() const
    {
        QStringList r;
        for (const QString &f : written)
            r << HexaByte(f, 1);
        return r;
    }

    ManualClock clock;
    LoopbackTransport *link = nullptr;
    TClass_Brisel *session = nullptr;
    std::unique_ptr<TClassDiagBrisel> diag;
    std::map<QString, Handler> handlers;
    QStringList written;
    qint64 replyDelayMs = 5;

private:
    void fromPc(const HexaString &_frame)
    {
        written << _frame;
        auto it = handlers.find(HexaByte(_frame, 1));
        if (it == handlers.end())
            return;
        for (const QString &reply : it->second(HexaRange(_frame, 2, HexaCount(_frame) - 3)))
            link->InjectHex(reply, replyDelayMs);
    }
};
