// TClass_Brisel: diagnostic commands (system program, faults, live data, actuator tests,
// adjustments, answers to the scanner's questions).
#include "TClass_Brisel.h"

#include "FrameBrisel.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>

namespace {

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

bool TClass_Brisel::Comando(const QString &_Nome, const HexaString &_Cmd, const HexaString &_Dados,
                            const HexaString &_Padrao, int _Timeout, QString *_Erro)
{
    QString erro;
    const bool ok = EnviaAguarda(_Cmd, _Dados, _Padrao, _Timeout, erro);
    if (!erro.isEmpty() && !_Nome.isEmpty())
        AddDebug(_Nome + QStringLiteral(": ") + erro);
    if (_Erro)
        *_Erro = erro;
    return ok;
}

HexaString TClass_Brisel::DadosModeloID(int _ID) const
{
    return HexaAppend(FModeloFLX, id16(_ID));
}

// ---- system program and start of communication ---------------------------------------

void TClass_Brisel::ProgramarModeloFLX(int _ID)
{
    FModeloFLX = id16(_ID);
    if (!Comando(QStringLiteral("ProgramarModeloFLX"), QStringLiteral("11"), FModeloFLX,
                 QStringLiteral("01 ") + FModeloFLX, 6000))
        throw LinkError(QStringLiteral("Programação modelo cf não respondida."));
}

void TClass_Brisel::ProgramarAdaptador(const QString &_ProgramacaoV3)
{
    // "0X" and the eight bytes of the programming value, least significant first.
    static const QRegularExpression formato(QStringLiteral("^0[Xx][0-9A-Fa-f]{16}$"));
    if (!formato.match(_ProgramacaoV3).hasMatch()) {
        AddDebug(QStringLiteral("ProgramarAdaptador - programação inválida: ") + _ProgramacaoV3);
        throw LinkError(QStringLiteral("Programação adaptador inválida: ") + _ProgramacaoV3);
    }
    HexaString dados;
    for (int i = 0; i < 8; ++i)
        dados = HexaAppend(dados, _ProgramacaoV3.mid(2 + 2 * i, 2).toUpper());
    if (!Comando(QStringLiteral("ProgramarAdaptador"), QStringLiteral("61"), dados, QStringLiteral("55 61"), 10000))
        throw LinkError(QStringLiteral("Programação adaptador não respondida."));
}

void TClass_Brisel::InicioComunicacao()
{
    if (!Comando(QStringLiteral("InicioComunicacao"), QStringLiteral("12"), FModeloFLX, QStringLiteral("55 12"), 10000))
        throw LinkError(QStringLiteral("inicio de comunicação não respondida."));
    if (Event_StartLeitura)
        Event_StartLeitura();
}

// ---- faults -----------------------------------------------------------------------------

bool TClass_Brisel::SolicitaFalhas()
{
    FFalhaRespondida = false;
    return Comando(QStringLiteral("SolicitaFalhas"), QStringLiteral("13"), FModeloFLX, QStringLiteral("55 13"), 5000);
}

bool TClass_Brisel::ApagaFalhas()
{
    return Comando(QStringLiteral("ApagaFalhas"), QStringLiteral("15"), FModeloFLX, QStringLiteral("55 15"), 3000);
}

// ---- live data ----------------------------------------------------------------------------

bool TClass_Brisel::LimpaPIDS()
{
    return Comando(QStringLiteral("LimpaPIDS"), QStringLiteral("36"), FModeloFLX, QStringLiteral("F8"), 3000);
}

bool TClass_Brisel::ConfiguraPID(int _ID)
{
    const bool ok = Comando(QStringLiteral("ConfiguraPID"), QStringLiteral("30"),
                            HexaAppend(DadosModeloID(_ID), QStringLiteral("01")),
                            HexaAppend(HexaAppend(QStringLiteral("30"), FModeloFLX), id16(_ID)), 3000);
    if (!ok)
        AddDebug(QStringLiteral("Falha ao configurar parametro : ") + idText(_ID));
    return ok;
}

void TClass_Brisel::SelecionaTodosPids()
{
    if (!Comando(QStringLiteral("SelecionaTodosPids"), QStringLiteral("35"), FModeloFLX, QStringLiteral("55 35"), 3000))
        throw LinkError(QStringLiteral("Falha ao configurar parametros"));
}

void TClass_Brisel::ComandoIniciaContinuo()
{
    // Marked before sending: the first live-data frame may come right behind the ack.
    FContinuoSolicitado = true;
    QString erro;
    if (EnviaAguarda(QStringLiteral("31"), FModeloFLX, QStringLiteral("55 31"), 20000, erro)) {
        if (Event_EmContinuo)
            Event_EmContinuo();
        return;
    }
    // Unless live data already came (the acknowledgement alone was lost), the scanner
    // never took the start: later 0x35 frames must not switch continuous reading on.
    if (!FEmContinuo)
        FContinuoSolicitado = false;
    AddDebug(erro.isEmpty() ? QStringLiteral("Erro ao iniciar continuo")
                            : QStringLiteral("ComandoIniciaContinuo: ") + erro);
}

bool TClass_Brisel::ComandoFinalizaContinuo()
{
    FContinuoSolicitado = false;
    const bool ok = Comando(QStringLiteral("ComandoFinalizaContinuo"), QStringLiteral("32"), FModeloFLX,
                            QStringLiteral("55 32"), 10000);
    LimpaEstadoContinuo();
    return ok;
}

int TClass_Brisel::QtdPidOutRange() const
{
    return int(std::count_if(FPidSagenList.begin(), FPidSagenList.end(),
                             [](const V1_ReportSagenClass &r) { return r.ForaDaFaixa(); }));
}

// ---- actuator tests ------------------------------------------------------------------------

void TClass_Brisel::ConfiguraAtuador(int _ID)
{
    const HexaString padrao = HexaAppend(HexaAppend(QStringLiteral("02"), FModeloFLX), id16(_ID));
    if (!Comando(QStringLiteral("ConfiguraAtuador"), QStringLiteral("20"), DadosModeloID(_ID), padrao, 3000))
        throw LinkError(QStringLiteral("Falha ao configurar atuador: ") + idText(_ID));
    FEmAtuador = true;
}

bool TClass_Brisel::IniciaAtuador(int _ID)
{
    const bool ok = Comando(QStringLiteral("IniciaAtuador"), QStringLiteral("21"), DadosModeloID(_ID),
                            QStringLiteral("55 21"), 3000);
    if (ok)
        FEmAtuador = true;
    else
        AddDebug(QStringLiteral("Falha ao iniciar atuador: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::IncAtuador(int _ID)
{
    const bool ok =
        Comando(QStringLiteral("IncAtuador"), QStringLiteral("22"), DadosModeloID(_ID), QStringLiteral("55 22"), 10000);
    if (!ok)
        AddDebug(QStringLiteral("Falha ao incrementar atuador: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::DecAtuador(int _ID)
{
    const bool ok =
        Comando(QStringLiteral("DecAtuador"), QStringLiteral("23"), DadosModeloID(_ID), QStringLiteral("55 23"), 3000);
    if (!ok)
        AddDebug(QStringLiteral("Falha ao decrementar atuador: ") + idText(_ID));
    return ok;
}

void TClass_Brisel::FinalizaAtuador(int _ID)
{
    FEmAtuador = false;
    if (!Comando(QStringLiteral("FinalizaAtuador"), QStringLiteral("24"), DadosModeloID(_ID), QStringLiteral("55 24"),
                 20000))
        throw LinkError(QStringLiteral("Falha ao finalizar atuador: ") + idText(_ID));
}

bool TClass_Brisel::PassoAtuador(int _ID)
{
    const bool ok = Comando(QStringLiteral("PassoAtuador"), QStringLiteral("2D"), DadosModeloID(_ID),
                            QStringLiteral("55 2D"), 3000);
    if (!ok)
        AddDebug(QStringLiteral("Falha no passo atuador: ") + idText(_ID));
    return ok;
}

// ---- adjustments ---------------------------------------------------------------------------

void TClass_Brisel::ConfiguraAjuste(int _ID)
{
    const HexaString padrao = HexaAppend(HexaAppend(QStringLiteral("06"), FModeloFLX), id16(_ID));
    if (!Comando(QStringLiteral("ConfiguraAjuste"), QStringLiteral("27"), DadosModeloID(_ID), padrao, 3000))
        throw LinkError(QStringLiteral("Falha ao configurar ajuste: ") + idText(_ID));
    FEmAjuste = true;
}

bool TClass_Brisel::IniciaAjuste(int _ID)
{
    const bool ok = Comando(QStringLiteral("IniciaAjuste"), QStringLiteral("28"), DadosModeloID(_ID),
                            QStringLiteral("55 28"), 3000);
    if (ok)
        FEmAjuste = true;
    else
        AddDebug(QStringLiteral("Falha ao iniciar ajuste: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::IncAjuste(int _ID)
{
    const bool ok =
        Comando(QStringLiteral("IncAjuste"), QStringLiteral("29"), DadosModeloID(_ID), QStringLiteral("55 29"), 3000);
    if (!ok)
        AddDebug(QStringLiteral("Falha ao incrementar ajuste: ") + idText(_ID));
    return ok;
}

bool TClass_Brisel::DecAjuste(int _ID)
{
    const bool ok =
        Comando(QStringLiteral("DecAjuste"), QStringLiteral("2A"), DadosModeloID(_ID), QStringLiteral("55 2A"), 3000);
    if (!ok)
        AddDebug(QStringLiteral("Falha ao decrementar ajuste: ") + idText(_ID));
    return ok;
}

void TClass_Brisel::FinalizaAjuste(int _ID)
{
    FEmAjuste = false;
    if (!Comando(QStringLiteral("FinalizaAjuste"), QStringLiteral("2B"), DadosModeloID(_ID), QStringLiteral("55 2B"),
                 20000))
        throw LinkError(QStringLiteral("Falha ao finalizar ajuste: ") + idText(_ID));
}

bool TClass_Brisel::PassoAjuste(int _ID)
{
    const bool ok =
        Comando(QStringLiteral("PassoAjuste"), QStringLiteral("2E"), DadosModeloID(_ID), QStringLiteral("55 2E"), 3000);
    if (!ok)
        AddDebug(QStringLiteral("Falha no passo ajuste: ") + idText(_ID));
    return ok;
}

// ---- answers to the scanner --------------------------------------------------------------

bool TClass_Brisel::RespondeInfoAdicional(const HexaString &_Comando, const HexaString &_BtnCod)
{
    if (HexaCount(_Comando) != 1 || !HexaValida(_Comando) || !HexaValida(_BtnCod)) {
        AddDebug(QStringLiteral("RespondeInfoAdicional - resposta inválida - COMANDO: ") + _Comando
                 + QStringLiteral(" - BTNCOD: ") + _BtnCod);
        return false;
    }
    const HexaString comando = _Comando.toUpper();
    const HexaString btn = _BtnCod.toUpper();
    if (!Comando(QStringLiteral("RespondeInfoAdicional"), comando, HexaAppend(FModeloFLX, btn),
                 QStringLiteral("55 ") + comando, 4000)) {
        AddDebug(QStringLiteral("*********************** RESPOSTA NÃO RESPONDIDA. - COMANDO: ") + comando
                 + QStringLiteral(" - MODELOFLX + BTNCOD: ") + FModeloFLX + QLatin1Char(' ') + btn);
        return false;
    }
    FUltimaMensagem.clear();
    FAguardandoRespostaUsuario = false;
    // The time the user spent answering does not count against the waits below us.
    FSendAndWaitList.UpdateSendDateTime();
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
    const int tipo = _Tipo & 0xFF;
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
            valor = QString(QChar(c)).toInt(nullptr, 16);
        }
        if (valor < 0)
            recusa(QStringLiteral("caractere '%1' na posição %2").arg(QChar(c)).arg(i + 1));
        bytes = HexaAppendByte(bytes, valor);
    }
    const HexaString dados = HexaAppend(HexaAppendByte(FModeloFLX, int(_Dados.size())), bytes);
    if (!Comando(QStringLiteral("RespondeEntradaDados"), QStringLiteral("56"), dados, QStringLiteral("55 56"), 3000))
        throw LinkError(QStringLiteral("Falha na entrada de dados"));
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
        bytes = HexaAppendByte(bytes, c);
    }
    HexaString dados = HexaAppend(HexaAppendByte(FModeloFLX, int(_Dados.size())), bytes);
    dados = HexaAppendByte(dados, 0);
    if (!Comando(QStringLiteral("RespondeEntradaDadosNew"), QStringLiteral("59"), dados, QStringLiteral("55 59"), 3000))
        throw LinkError(QStringLiteral("Falha na entrada de dados new"));
}
