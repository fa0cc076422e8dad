#include "TClass_BriselArquivos.h"

#include "Clock.h"
#include "Crc64We.h"
#include "EsperaLink.h"
#include "FrameBrisel.h"
#include "TClassSystemDebug.h"
#include "TClass_BriselNucleo.h"

#include <limits>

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

// The scanner's refusal of a partial read.
const HexaString kRecusaBF = QStringLiteral("11 BF FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00 F7 38");

constexpr quint8 kCmdPecaArquivo = 0xC4;

// How far `bytes` from `from` are whole checked frames (of command `cmd` only, when given).
// `inteiro`: they end exactly on a frame's end, with no partial frame behind.
qsizetype FramesInteiros(const QByteArray &bytes, qsizetype from, int cmd, bool &inteiro)
{
    qsizetype at = from;
    inteiro = true;
    while (at < bytes.size()) {
        const qsizetype total = qsizetype(quint8(bytes[at])) + 3;
        if (bytes.size() - at < 2 || (cmd >= 0 && quint8(bytes[at + 1]) != cmd)) {
            inteiro = false;
            break;
        }
        if (bytes.size() - at < total || !FrameBytesValid(QByteArrayView(bytes).sliced(at, total))) {
            inteiro = false;
            break;
        }
        at += total;
    }
    return at - from;
}

// A frame that may still be arriving: what is there fits the start of a frame.
bool ComecoDeFrame(const QByteArray &bytes, qsizetype from)
{
    return bytes.size() - from < qsizetype(quint8(bytes[from])) + 3;
}

} // namespace

TClass_BriselArquivos::TClass_BriselArquivos(TClass_BriselNucleo &_nucleo, TEstadoSessaoBrisel &_estado)
    : FNucleo(_nucleo), FEstado(_estado)
{
}

void TClass_BriselArquivos::FrameInvalido()
{
    if (FWaitingFileC4)
        FErrorFileC4 = true;
}

QString TClass_BriselArquivos::NomeArquivoFLX(quint32 _SistemaID, TType_Equipamento _tipo)
{
    const QString numero = QStringLiteral("%1").arg(_SistemaID, 5, 10, QLatin1Char('0'));
    if (_SistemaID != kSistemaGenerico)
        return numero + QStringLiteral(".FLX");
    const QString extensao = ExtensaoSistema700(_tipo);
    return extensao.isEmpty() ? QString() : numero + extensao;
}

bool TClass_BriselArquivos::CarregarFLX(quint32 _SistemaID, TType_Equipamento _tipo)
{
    FSistemaID = _SistemaID;
    const QString nome = NomeArquivoFLX(_SistemaID, _tipo);
    HexaString dados = HexaFromIntLE(_SistemaID & 0xFFFF, 4);
    if (!nome.isEmpty())
        dados = HexaAppend(dados, TextToHexa(nome));
    dados = HexaAppendByte(dados, 0x00);

    // The ready frame may come in the same read as the acknowledgement: its wait must exist
    // before B3 goes out, or the dispatch after the acknowledgement takes it as unsolicited.
    TClassSendAndWaitList &lista = FNucleo.SendAndWaitList();
    const QString guidPronto = lista.AddAndGet(Cmd::ProgramaPronto.Padrao(), Cmd::ProgramaPronto.timeoutMs);
    QString erro;
    bool result = false;
    if (FNucleo.EnviaAguarda(Cmd::CarregaPrograma, dados, erro)) {
        if (TClassSendAndWaitInfo *pronto = lista.GetInfoByGuid(guidPronto))
            if (!pronto->Aswered())
                pronto->FDateTimeSend = FNucleo.GetClock().nowMs(); // the 30 s count from the acknowledgement
        if (FNucleo.AguardaComando(guidPronto, erro)) {
            FNucleo.LimpaRecepcao();
            result = true;
        } else {
            AddDebug(QStringLiteral("Comando 01 00 FF FF não recebido"));
        }
        FEstado.FRecebeu0x41 = false;
    } else {
        lista.Del(guidPronto);
    }
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("CarregarFLX: ") + erro);
    return result;
}

qint64 TClass_BriselArquivos::RequestFileSize(const QString &_FileName)
{
    const HexaString dados = HexaAppendByte(HexaAppend(QStringLiteral("00 00"), TextToHexa(_FileName)), 0x00);
    QString erro;
    qint64 tamanho = 0;
    if (FNucleo.EnviaAguarda(Cmd::TamanhoArquivo, dados, erro)) {
        const quint64 valor = HexaToUInt64(FrameData(FNucleo.FrameConfirmado()));
        // A size beyond the result's range would come out negative and size a buffer with it.
        if (valor <= quint64(std::numeric_limits<qint64>::max()))
            tamanho = qint64(valor);
        else
            erro = QStringLiteral("Tamanho inválido: ") + QString::number(valor);
    }
    AddDebug(QStringLiteral("RequestFileSize: ") + erro);
    return tamanho;
}

bool TClass_BriselArquivos::RequestFileBytesC4(const QString &_FileName)
{
    FErrorFileC4 = false;
    if (FNucleo.EnviaComando(Cmd::Arquivo.Codigo(), HexaAppendByte(TextToHexa(_FileName), 0x00))) {
        FWaitingFileC4 = true;
        return true;
    }
    AddDebug(QStringLiteral("Falha ao solicitar arquivo: ") + _FileName);
    return false;
}

bool TClass_BriselArquivos::RequestFileBytesBF(const QString &_FileName, quint32 _PosInicial, quint32 _QtdBytes)
{
    // Until the part is complete the received bytes stay raw: they are file bytes, not frames.
    FNucleo.SetLeituraBruta(true);
    FNucleo.LimpaRecepcao();
    FErrorFileBF = false;
    FPartialFileBytesReceived.clear();
    const qint64 inicio = FNucleo.GetClock().nowMs();

    const HexaString dados = HexaAppendByte(
        HexaAppend(HexaAppend(HexaFromIntLE(_PosInicial, 8), HexaFromIntLE(_QtdBytes, 8)), TextToHexa(_FileName)),
        0x00);
    const qsizetype esperado = qsizetype(_QtdBytes) + kTamanhoTrailerBF;
    bool result = false;
    auto falha = [&](const QString &_mensagem) {
        AddDebug(_mensagem);
        result = false;
        FNucleo.Splitter().Clear();
        FErrorFileBF = true;
    };

    // Pieces of a streamed read may still be on their way when the part is asked: whole
    // pieces in front of the answer and whole frames behind it are set aside and handed to the
    // frame dispatch afterwards, so that they neither spoil the answer nor get lost.
    QByteArray aparte;
    auto separaPecas = [&] {
        const QByteArray bytes = FNucleo.Splitter().Bytes();
        bool inteiro = false;
        const qsizetype n = FramesInteiros(bytes, 0, kCmdPecaArquivo, inteiro);
        if (n == 0)
            return;
        aparte += bytes.first(n);
        FNucleo.Splitter().Clear();
        FNucleo.Splitter().Append(QByteArrayView(bytes).sliced(n));
    };

    if (FNucleo.EnviaComando(Cmd::ParteArquivo.Codigo(), dados)) {
        EsperaLink espera(FNucleo.GetClock());
        for (;;) {
            separaPecas();
            if (FNucleo.GetClock().nowMs() - inicio > kTimeoutFileBFMs) {
                falha(QStringLiteral("RequestFileBytesBF - Erro: Timeout"));
                break;
            }
            if (!FNucleo.Conectado()) {
                falha(QStringLiteral("RequestFileBytesBF - Erro: Perdeu conexão"));
                break;
            }
            if (FNucleo.Cancelado()) {
                falha(QStringLiteral("RequestFileBytesBF - Erro: cancelado"));
                break;
            }
            const qsizetype recebido = FNucleo.Splitter().Size();
            if (recebido == kTamanhoTrailerBF && FNucleo.Splitter().Text() == kRecusaBF) {
                falha(QStringLiteral("RequestFileBytesBF - Erro: erro no pedido"));
                break;
            }
            if (recebido == esperado) {
                AddDebug(QStringLiteral("RequestFileBytesBF - dados recebidos"));
                result = true;
                break;
            }
            if (recebido > esperado) {
                const QByteArray bytes = FNucleo.Splitter().Bytes();
                bool inteiro = false;
                const qsizetype n = FramesInteiros(bytes, esperado, -1, inteiro);
                // Behind the answer only frames may follow, the last one perhaps still arriving.
                if (inteiro || ComecoDeFrame(bytes, esperado + n)) {
                    AddDebug(QStringLiteral("RequestFileBytesBF - dados recebidos"));
                    result = true;
                } else {
                    falha(QStringLiteral("RequestFileBytesBF - Erro: chegou mais bytes que o solicitado"));
                }
                break;
            }
            QString erro;
            FNucleo.LerConexao(erro);
            if (FNucleo.Splitter().Size() == recebido)
                espera.Dormir(kTimeoutFileBFMs - (FNucleo.GetClock().nowMs() - inicio) + 1);
        }
    }

    if (result) {
        // The trailer's bytes 10 to 17 carry the CRC-64/WE of the part, most significant first.
        const QByteArray recebido = FNucleo.Splitter().Bytes();
        const QByteArray arquivo = recebido.left(_QtdBytes);
        aparte += recebido.mid(esperado);
        const QString crcTrailer = HexaNoBlanks(HexaFromBytes(recebido.mid(qsizetype(_QtdBytes) + 10, 8)));
        const QString calculado =
            QStringLiteral("%1")
                .arg(Crc64We::Compute(arquivo.constData(), std::size_t(arquivo.size())), 16, 16, QLatin1Char('0'))
                .toUpper();
        if (crcTrailer == calculado) {
            FPartialFileBytesReceived = HexaFromBytes(arquivo);
        } else {
            AddDebug(QStringLiteral("GetParteFromBuffer - crc não confere - CRC: ") + crcTrailer
                     + QStringLiteral(" - Calculado: ") + calculado);
            falha(QStringLiteral("RequestFileBytesBF - Erro: crc não confere"));
        }
        FNucleo.Splitter().Clear();
    }

    FNucleo.SetLeituraBruta(false);
    if (!aparte.isEmpty())
        FNucleo.OnBytesRecebidos(aparte);
    if (!result)
        AddDebug(QStringLiteral("Falha ao solicitar parte do arquivo: ") + _FileName + QStringLiteral(" - Pos: ")
                 + QString::number(_PosInicial) + QStringLiteral(" - QtdBytes: ") + QString::number(_QtdBytes));
    return result;
}
