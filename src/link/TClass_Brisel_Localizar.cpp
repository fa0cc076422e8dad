// TClass_Brisel: finding the scanner on the serial ports.
#include "TClass_Brisel.h"

#include "TClassSystemDebug.h"

bool TClass_Brisel::ProbeScanner(const QString &_Porta)
{
    QString erro;
    FConexao->Conectar(_Porta, TTypeConexao::tcUSB);
    const bool achou =
        FConexao->Conectado()
        && EnviaAguarda(Cmd::ConexaoAtiva.Codigo(), HexaString(), Cmd::ConexaoAtiva.Padrao(), kTimeoutProbeMs, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("LocalizarUSBBrisel: ") + erro);
    // The probe was the whole attempt: no connected notification will ever end it.
    FConexao->FimConnecting();
    if (achou) {
        OnConectado();
        return true;
    }
    if (GetConectado())
        Desconectar();
    return false;
}

bool TClass_Brisel::LocalizarBriselNaUSB(const QString &_Porta)
{
    if (GetConectado())
        Desconectar();
    return !_Porta.isEmpty() && ProbeScanner(_Porta);
}

bool TClass_Brisel::LocalizarBriselEmTodasPortasUSB()
{
    if (GetConectado())
        Desconectar();
    const QStringList portas = FConexao->GetUsbPortList();
    for (const QString &porta : portas) {
        if (GetCancelado())
            return false; // the person gave up: no "not found" either
        if (ProbeScanner(porta))
            return true;
    }
    if (GetCancelado())
        return false;
    if (Event_ConnectionError)
        Event_ConnectionError();
    return false;
}
