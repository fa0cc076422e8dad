#pragma once

#include "HexaString.h"

class TClass_BriselNucleo;

// The security gateway (command 68): what the scanner reads from the gateway and the ECU,
// and the challenge answer and certificate it forwards in blocks.
class TClass_BriselSgw
{
public:
    explicit TClass_BriselSgw(TClass_BriselNucleo &_nucleo);

    static constexpr int kSgwChunk = 128;

    bool SetAdapter(bool _authenticated);
    QString SolicitaVIN();
    QString SolicitaNrSerieSGW();
    QString SolicitaEcuCanID();
    QString SolicitaCertStoreUUID();
    QString SolicitaNrSerieECU();
    QString SolicitaECUPolicy();
    bool SendChallengeResponse(const QString &_value);
    bool SendDiagCert(const QString &_value);
    QString SolicitaTrackResponse();
    bool CheckON();

private:
    QString Texto(int _sub, const QString &_nome);
    bool EnviaBlocos(int _sub, const QString &_value, const QString &_nome);

    TClass_BriselNucleo &FNucleo;
};
