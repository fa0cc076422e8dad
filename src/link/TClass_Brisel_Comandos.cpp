// TClass_Brisel: diagnostic commands (system program, faults, live data, actuator tests,
// adjustments, answers to the scanner's questions).
#include "TClass_Brisel.h"

#include "FrameBrisel.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <QRegularExpression>

#include <cctype>

namespace {

// Two bytes, high first: ID 300 goes as 01 2C.
HexaString id16(int id)
{
    return HexaFromIntBE(quint16(id), 4);
}

QString idText(int id)
{
    return QString::number(id);
}

// Data bytes left for a command's own fields once M and a count byte are in.
constexpr int kMaxCaracteresEntrada = 254 - 3;

} // namespace

// The current model followed by the ID: with the model from ProgramarModeloFLX(5) and ID 300 this
// gives 00 05 01 2C.
HexaString TClass_Brisel::DadosModeloID(int _ID) const
{
    return HexaAppend(FEstado.FModeloFLX, id16(_ID));
}

// ---- system program and start of communication ---------------------------------------

void TClass_Brisel::ProgramarModeloFLX(int _ID)
{
    // Stored before sending and kept even when the command then fails; the commands below send the
    // model from here. It goes both as data and as the pattern's variable, so the reply must carry
    // the same model.
    FEstado.FModeloFLX = id16(_ID);
    if (!FNucleo->Comando(Cmd::ProgramarModeloFLX, FEstado.FModeloFLX, FEstado.FModeloFLX))
        throw LinkError(QString::fromUtf8(Cmd::ProgramarModeloFLX.erro));
}

void TClass_Brisel::ProgramarAdaptador(const QString &_ProgramacaoV3)
{
    // "0X" and the eight bytes of the programming value, least significant first.
    static const QRegularExpression formato(QStringLiteral("^0[Xx][0-9A-Fa-f]{16}$"));
    // Exactly 0X or 0x followed by sixteen hex digits; anything else throws before a byte is sent.
    if (!formato.match(_ProgramacaoV3).hasMatch()) {
        AddDebug(QStringLiteral("ProgramarAdaptador - programação inválida: ") + _ProgramacaoV3);
        throw LinkError(QStringLiteral("Programação adaptador inválida: ") + _ProgramacaoV3);
    }
    HexaString dados;
    // The eight pairs go in the order written, upper-cased: 0x0102030405060708 gives 01 02 03 04
    // 05 06 07 08.
    for (int i = 0; i < 8; ++i)
        dados = HexaAppend(dados, _ProgramacaoV3.mid(2 + 2 * i, 2).toUpper());
    if (!FNucleo->Comando(Cmd::ProgramarAdaptador, dados))
        throw LinkError(QString::fromUtf8(Cmd::ProgramarAdaptador.erro));
}

void TClass_Brisel::InicioComunicacao()
{
    // The start-reading event fires only after the scanner confirmed the start.
    if (!FNucleo->Comando(Cmd::InicioComunicacao, FEstado.FModeloFLX))
        throw LinkError(QString::fromUtf8(Cmd::InicioComunicacao.erro));
    if (Event_StartLeitura)
        Event_StartLeitura();
}

// ---- faults -----------------------------------------------------------------------------

bool TClass_Brisel::SolicitaFalhas()
{
    // Reset before the request, whether or not the request then succeeds.
    FEstado.FFalhaRespondida = false;
    return FNucleo->Comando(Cmd::SolicitaFalhas, FEstado.FModeloFLX);
}

bool TClass_Brisel::ApagaFalhas()
{
    return FNucleo->Comando(Cmd::ApagaFalhas, FEstado.FModeloFLX);
}

// ---- live data ----------------------------------------------------------------------------

bool TClass_Brisel::LimpaPIDS()
{
    return FNucleo->Comando(Cmd::LimpaPIDS, FEstado.FModeloFLX);
}

bool TClass_Brisel::ConfiguraPID(int _ID)
{
    // Data is model, ID and 01; the reply must echo model and ID.
    const bool ok =
        FNucleo->Comando(Cmd::ConfiguraPID, HexaAppend(DadosModeloID(_ID), QStringLiteral("01")), DadosModeloID(_ID));
    if (!ok)
        AddDebug(QStringLiteral("Falha ao configurar parametro : ") + idText(_ID));
    return ok;
}

void TClass_Brisel::SelecionaTodosPids()
{
    if (!FNucleo->Comando(Cmd::SelecionaTodosPids, FEstado.FModeloFLX))
        throw LinkError(QString::fromUtf8(Cmd::SelecionaTodosPids.erro));
}

void TClass_Brisel::ComandoIniciaContinuo()
{
    // Marked before sending: the first live-data frame may come right behind the ack.
    FEstado.FContinuoSolicitado = true;
    QString erro;
    // The wait uses the command's own reply pattern and time-out; success raises the
    // continuous-reading event when one is set.
    if (FNucleo->EnviaAguarda(Cmd::IniciaContinuo, FEstado.FModeloFLX, erro)) {
        if (Event_EmContinuo)
            Event_EmContinuo();
        return;
    }
    // Unless live data already came (the acknowledgement alone was lost), the scanner
    // never took the start: later 0x35 frames must not switch continuous reading on.
    if (!FEstado.FEmContinuo)
        FEstado.FContinuoSolicitado = false;
    AddDebug(erro.isEmpty() ? QStringLiteral("Erro ao iniciar continuo")
                            : QStringLiteral("ComandoIniciaContinuo: ") + erro);
}

bool TClass_Brisel::ComandoFinalizaContinuo()
{
    // The request flag is cleared before sending and the live-data state after it, so both end off
    // even when the finish command fails.
    FEstado.FContinuoSolicitado = false;
    const bool ok = FNucleo->Comando(Cmd::FinalizaContinuo, FEstado.FModeloFLX);
    FEstado.LimpaContinuo();
    return ok;
}

int TClass_Brisel::QtdPidOutRange() const
{
    return FSagen->QtdPidOutRange();
}

// ---- actuator tests ------------------------------------------------------------------------

void TClass_Brisel::ConfiguraAtuador(int _ID)
{
    // Failure throws with the ID appended to the command's error text; the actuator flag is set
    // only after success.
    if (!FNucleo->Comando(Cmd::ConfiguraAtuador, DadosModeloID(_ID), DadosModeloID(_ID)))
        throw LinkError(QString::fromUtf8(Cmd::ConfiguraAtuador.erro) + idText(_ID));
    FEstado.FEmAtuador = true;
}

bool TClass_Brisel::IniciaAtuador(int _ID)
{
    // Unlike ConfiguraAtuador, a failure here is logged and returned, not thrown.
    const bool ok = FNucleo->Comando(Cmd::IniciaAtuador, DadosModeloID(_ID));
    if (ok)
        FEstado.FEmAtuador = true;
    else
        AddDebug(QStringLiteral("Falha ao iniciar atuador: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::IncAtuador(int _ID)
{
    const bool ok = FNucleo->Comando(Cmd::IncAtuador, DadosModeloID(_ID));
    if (!ok)
        AddDebug(QStringLiteral("Falha ao incrementar atuador: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::DecAtuador(int _ID)
{
    const bool ok = FNucleo->Comando(Cmd::DecAtuador, DadosModeloID(_ID));
    if (!ok)
        AddDebug(QStringLiteral("Falha ao decrementar atuador: ") + idText(_ID));
    return ok;
}

void TClass_Brisel::FinalizaAtuador(int _ID)
{
    // Cleared first, so the flag is off even when the finish command throws.
    FEstado.FEmAtuador = false;
    if (!FNucleo->Comando(Cmd::FinalizaAtuador, DadosModeloID(_ID)))
        throw LinkError(QString::fromUtf8(Cmd::FinalizaAtuador.erro) + idText(_ID));
}

bool TClass_Brisel::PassoAtuador(int _ID)
{
    const bool ok = FNucleo->Comando(Cmd::PassoAtuador, DadosModeloID(_ID));
    if (!ok)
        AddDebug(QStringLiteral("Falha no passo atuador: ") + idText(_ID));
    return ok;
}

// ---- adjustments ---------------------------------------------------------------------------

void TClass_Brisel::ConfiguraAjuste(int _ID)
{
    // As for the actuator: failure throws with the ID appended, and the adjustment flag is set
    // only after success.
    if (!FNucleo->Comando(Cmd::ConfiguraAjuste, DadosModeloID(_ID), DadosModeloID(_ID)))
        throw LinkError(QString::fromUtf8(Cmd::ConfiguraAjuste.erro) + idText(_ID));
    FEstado.FEmAjuste = true;
}

bool TClass_Brisel::IniciaAjuste(int _ID)
{
    const bool ok = FNucleo->Comando(Cmd::IniciaAjuste, DadosModeloID(_ID));
    if (ok)
        FEstado.FEmAjuste = true;
    else
        AddDebug(QStringLiteral("Falha ao iniciar ajuste: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::IncAjuste(int _ID)
{
    const bool ok = FNucleo->Comando(Cmd::IncAjuste, DadosModeloID(_ID));
    if (!ok)
        AddDebug(QStringLiteral("Falha ao incrementar ajuste: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::DecAjuste(int _ID)
{
    const bool ok = FNucleo->Comando(Cmd::DecAjuste, DadosModeloID(_ID));
    if (!ok)
        AddDebug(QStringLiteral("Falha ao decrementar ajuste: ") + idText(_ID));
    return ok;
}

void TClass_Brisel::FinalizaAjuste(int _ID)
{
    // Cleared first, so the flag ends off even when this throws.
    FEstado.FEmAjuste = false;
    if (!FNucleo->Comando(Cmd::FinalizaAjuste, DadosModeloID(_ID)))
        throw LinkError(QString::fromUtf8(Cmd::FinalizaAjuste.erro) + idText(_ID));
}

bool TClass_Brisel::PassoAjuste(int _ID)
{
    const bool ok = FNucleo->Comando(Cmd::PassoAjuste, DadosModeloID(_ID));
    if (!ok)
        AddDebug(QStringLiteral("Falha no passo ajuste: ") + idText(_ID));
    return ok;
}

// ---- answers to the scanner --------------------------------------------------------------

bool TClass_Brisel::RespondeInfoAdicional(const HexaString &_Comando, const HexaString &_BtnCod)
{
    // The command must be exactly one byte that HexaValida accepts; the button code may be any
    // length HexaValida accepts.
    if (HexaCount(_Comando) != 1 || !HexaValida(_Comando) || !HexaValida(_BtnCod)) {
        AddDebug(QStringLiteral("RespondeInfoAdicional - resposta inválida - COMANDO: ") + _Comando
                 + QStringLiteral(" - BTNCOD: ") + _BtnCod);
        return false;
    }
    // The same upper-cased command goes out and builds the reply pattern: 3a waits for 55 3A for
    // up to 4 s.
    const HexaString comando = _Comando.toUpper();
    const HexaString btn = _BtnCod.toUpper();
    if (!FNucleo->Comando(QStringLiteral("RespondeInfoAdicional"), comando, HexaAppend(FEstado.FModeloFLX, btn),
                          QStringLiteral("55 ") + comando, 4000)) {
        AddDebug(QStringLiteral("*********************** RESPOSTA NÃO RESPONDIDA. - COMANDO: ") + comando
                 + QStringLiteral(" - MODELOFLX + BTNCOD: ") + FEstado.FModeloFLX + QLatin1Char(' ') + btn);
        return false;
    }
    // The pending message and the waiting-for-user flag are cleared only after the scanner
    // confirmed the answer.
    FEstado.FUltimaMensagem.clear();
    FEstado.FAguardandoRespostaUsuario = false;
    // The time the user spent answering does not count against the waits below us.
    FNucleo->SendAndWaitList().UpdateSendDateTime();
    return true;
}

void TClass_Brisel::RespondeEntradaDados(const QString &_Dados, int _Tipo)
{
    AddDebug(QStringLiteral("RespondeEntradaDados, Dados: ") + _Dados + QStringLiteral(" Tipo: ")
             + QString::number(_Tipo));
    const auto recusa = [&](const QString &motivo) {
        AddDebug(QStringLiteral("RespondeEntradaDados - ") + motivo);
        throw LinkError(QStringLiteral("Entrada de dados inválida: ") + motivo);
    };
    // An adjustment's newer data-entry field carries the subkind in its high byte: the
    // encoding follows the kind in the low byte. A negative kind (an unset field less one)
    // means nothing.
    if (_Tipo < 0 || _Tipo > 0xFFFF)
        recusa(QStringLiteral("tipo %1 fora de 0..65535").arg(_Tipo));
    // Only the low byte picks the encoding: 0x0302 is kind 2.
    const int tipo = _Tipo & 0xFF;
    // At most 251 characters, checked before any is encoded.
    if (_Dados.size() > kMaxCaracteresEntrada)
        recusa(QStringLiteral("mais de %1 caracteres").arg(kMaxCaracteresEntrada));
    HexaString bytes;
    for (qsizetype i = 0; i < _Dados.size(); ++i) {
        const char16_t c = _Dados.at(i).unicode();
        int valor = -1;
        if (tipo == 2) {
            // The decimal digits of the code, read as two hex digits: 53 goes as 0x53.
            if (c >= 10 && c <= 99)
                valor = (c / 10) * 16 + c % 10;
        } else if (c < 128 && std::isxdigit(int(c))) {
            // One byte holding the hex digit's value: 'a' or 'A' goes as 0A.
            valor = QString(QChar(c)).toInt(nullptr, 16);
        }
        // A character the kind does not accept throws, naming its position counted from 1.
        if (valor < 0)
            recusa(QStringLiteral("caractere '%1' na posição %2").arg(QChar(c)).arg(i + 1));
        bytes = HexaAppendByte(bytes, valor);
    }
    // Model, the character count in one byte, then one byte per character: the text 12 of kind 1
    // sends the model, 02, 01, 02.
    const HexaString dados = HexaAppend(HexaAppendByte(FEstado.FModeloFLX, int(_Dados.size())), bytes);
    // Failure throws with the command's own error text.
    if (!FNucleo->Comando(Cmd::RespondeEntradaDados, dados))
        throw LinkError(QString::fromUtf8(Cmd::RespondeEntradaDados.erro));
}

void TClass_Brisel::RespondeEntradaDadosNew(const QString &_Dados)
{
    AddDebug(QStringLiteral("RespondeEntradaDadosNEW, Dados: ") + _Dados);
    const auto recusa = [&](const QString &motivo) {
        AddDebug(QStringLiteral("RespondeEntradaDadosNEW - ") + motivo);
        throw LinkError(QStringLiteral("Entrada de dados inválida: ") + motivo);
    };
    // M, N, the characters and the closing 00 must fit in one frame.
    if (_Dados.size() > kMaxCaracteresEntrada - 1)
        recusa(QStringLiteral("mais de %1 caracteres").arg(kMaxCaracteresEntrada - 1));
    HexaString bytes;
    for (qsizetype i = 0; i < _Dados.size(); ++i) {
        const char16_t c = _Dados.at(i).unicode();
        // One byte per character; a zero would end the text early.
        if (c == 0 || c > 255)
            recusa(QStringLiteral("caractere de código %1 na posição %2").arg(int(c)).arg(i + 1));
        // The character code itself, so 'A' goes as 41.
        bytes = HexaAppendByte(bytes, c);
    }
    HexaString dados = HexaAppend(HexaAppendByte(FEstado.FModeloFLX, int(_Dados.size())), bytes);
    // The closing 00 is not counted in the count byte.
    dados = HexaAppendByte(dados, 0);
    if (!FNucleo->Comando(Cmd::RespondeEntradaDadosNew, dados))
        throw LinkError(QString::fromUtf8(Cmd::RespondeEntradaDadosNew.erro));
}
