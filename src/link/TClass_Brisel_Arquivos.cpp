// TClass_Brisel: loading a system program and reading files stored on the scanner.
#include "TClass_Brisel.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "TClassSystemDebug.h"

namespace {

// The extension of system 700's program follows the scanner family; empty when the
// scanner takes that program without a name.
QString ExtensaoSistema700(TType_Equipamento _tipo)
{
    switch (_tipo) {
    case TType_Equipamento::BriselV3:
        return QStringLiteral(".app");
    case TType_Equipamento::BriselV4:
    case TType_Equipamento::BriselPad2:
        return QStringLiteral(".V4");
    case TType_Equipamento::BriselV5:
    case TType_Equipamento::BriselPad3:
    case TType_Equipamento::BriselV5X:
    case TType_Equipamento::BriselPad3X:
    case TType_Equipamento::BriselV6:
    case TType_Equipamento::BriselV6S:
        return QStringLiteral(".V6");
    default:
        return {};
    }
}

} // namespace

QString TClass_Brisel::NomeArquivoFLX(quint32 _SistemaID, TType_Equipamento _tipo)
{
    const QString numero = QStringLiteral("%1").arg(_SistemaID, 5, 10, QLatin1Char('0'));
    if (_SistemaID != kSistemaGenerico)
        return numero + QStringLiteral(".FLX");
    const QString extensao = ExtensaoSistema700(_tipo);
    return extensao.isEmpty() ? QString() : numero + extensao;
}

bool TClass_Brisel::CarregarFLX(quint32 _SistemaID)
{
    FSistemaID = _SistemaID;
    const QString nome = NomeArquivoFLX(_SistemaID, _SistemaID == kSistemaGenerico ? GetTipoEquipamento()
                                                                                    : TType_Equipamento::VersaoDesc);
    HexaString dados = HexaFromIntLE(_SistemaID & 0xFFFF, 4);
    if (!nome.isEmpty())
        dados = HexaAppend(dados, TextToHexa(nome));
    dados = HexaAppendByte(dados, 0x00);

    // The ready frame may come in the same read as the acknowledgement: its wait must exist
    // before B3 goes out, or the dispatch after the acknowledgement takes it as unsolicited.
    const QString guidPronto = FSendAndWaitList.AddAndGet(QStringLiteral("00"), 30000);
    QString erro;
    bool result = false;
    if (EnviaAguarda(QStringLiteral("B3"), dados, QStringLiteral("55 B3"), 20000, erro)) {
        if (TClassSendAndWaitInfo *pronto = FSendAndWaitList.GetInfoByGuid(guidPronto))
            if (!pronto->Aswered())
                pronto->FDateTimeSend = FClock.nowMs(); // the 30 s count from the acknowledgement
        if (AguardaComando(guidPronto, erro)) {
            FSplitter.Clear();
            FListaFrames.Clear();
            result = true;
        } else {
            AddDebug(QStringLiteral("Comando 01 00 FF FF não recebido"));
        }
        FRecebeu0x41 = false;
    } else {
        FSendAndWaitList.Del(guidPronto);
    }
    FPidSagenList.clear();
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("CarregarFLX: ") + erro);
    return result;
}

qint64 TClass_Brisel::RequestFileSize(const QString &_FileName)
{
    const HexaString dados = HexaAppendByte(HexaAppend(QStringLiteral("00 00"), TextToHexa(_FileName)), 0x00);
    QString erro;
    qint64 tamanho = 0;
    if (EnviaAguarda(QStringLiteral("C0"), dados, QStringLiteral("C0"), 10000, erro))
        tamanho = qint64(HexaToUInt64(FrameData(FFrameConfirmado)));
    AddDebug(QStringLiteral("RequestFileSize: ") + erro);
    return tamanho;
}

bool TClass_Brisel::RequestFileBytesC4(const QString &_FileName)
{
    FErrorFileC4 = false;
    if (EnviaComando(QStringLiteral("C4"), HexaAppendByte(TextToHexa(_FileName), 0x00))) {
        FWaitingFileC4 = true;
        return true;
    }
    AddDebug(QStringLiteral("Falha ao solicitar arquivo: ") + _FileName);
    return false;
}
