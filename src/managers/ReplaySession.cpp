/*
 * Builds a playback: a loopback transport is connected, and the replay scanner is attached to its
 * far end. The transport is then handed to the session's connection, which owns it.
 */
#include "ReplaySession.h"

#include "LoopbackTransport.h"
#include "TClass_BriselConexao.h"

ReplaySession::ReplaySession(const RecordingReader &_gravacao, Clock &_clock)
{
    auto transport = std::make_unique<LoopbackTransport>(_clock);
    transport->Conectar(QStringLiteral("replay"));
    FScanner = std::make_unique<ReplayScanner>(*transport, _clock, _gravacao);
    FSessao = std::make_unique<TClass_Brisel>(
        std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(transport)), _clock);
}

// The scanner goes first: the session's transport outlives it.
ReplaySession::~ReplaySession()
{
    FScanner.reset();
}
