// TClass_Brisel: finding the scanner on the serial ports.
#include "TClass_Brisel.h"

#include "TClassSystemDebug.h"

bool TClass_Brisel::ProbeScanner(QString &_Erro)
{
    return FConexao->Conectado()
        && EnviaAguarda(QStringLiteral("80"), HexaString(), QStringLiteral("55 80"), kTimeoutProbeMs, _Erro);
}

bool TClass_Brisel::LocalizarBriselNaUSB(const QString &_Porta)
{
    if (GetConectado())
        Desconectar();
    if (_Porta.isEmpty())
        return false;
    QString erro;
    FConexao->Conectar(_Porta, TTypeConexao::tcUSB);
    const bool achou = ProbeScanner(erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("LocalizarUSBBrisel: ") + erro);
    if (achou) {
        OnConectado();
        return true;
    }
    if (GetConectado())
        Desconectar();
    return false;
}

bool TClass_Brisel::LocalizarBriselEmTodasPortasUSB()
{
    if (GetConectado())
        Desconectar();
    const QStringList portas = FConexao->GetUsbPortList();
    for (const QString &porta : portas) {
        QString erro;
        FConexao->Conectar(porta, TTypeConexao::tcUSB);
        const bool achou = ProbeScanner(erro);
        if (!erro.isEmpty())
            AddDebug(QStringLiteral("LocalizarUSBBrisel: ") + erro);
        if (achou) {
            OnConectado();
            return true;
        }
        if (GetConectado())
            Desconectar();
    }
    if (Event_ConnectionError)
        Event_ConnectionError();
    return false;
}
