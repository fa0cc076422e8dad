/*
 * Asks the scanner whether its AI-diagnosis analysis is offered for a model and system, starts an
 * analysis of one of three kinds, and collects the fault, solution and parameter records that
 * later arrive in 0x66 frames. Both requests go through the core's Comando and read the answer
 * from its confirmed frame. TrataFrame gets the frames no wait took and fills the two lists, which
 * RequestSAGENType empties for kinds 1 and 3 before asking. Progress reaches the owner only
 * through its progress event, when that is set.
 */
#include "TClass_BriselSagen.h"

#include "FrameBrisel.h"
#include "FrameDataReader.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_BriselNucleo.h"

#include <algorithm>

namespace {

// quint8 keeps only the low 8 bits, so 300 goes as 2C.
HexaString byte1(int v)
{
    return HexaFromIntBE(quint8(v), 2);
}

// Two bytes, high first: 513 goes as 02 01.
HexaString word2(int v)
{
    return HexaFromIntBE(quint16(v), 4);
}

void progresso(TClass_Brisel &_eventos, int _total, int _valor)
{
    if (_eventos.Event_ProgressSagenRuning)
        _eventos.Event_ProgressSagenRuning(_total, _valor);
}

} // namespace

TClass_BriselSagen::TClass_BriselSagen(TClass_BriselNucleo &_nucleo, TClass_Brisel &_eventos)
    : FNucleo(_nucleo), FEventos(_eventos)
{
}

bool TClass_BriselSagen::RequestCheckSAGEN(int _modelFlxID, int _modelID, int _systemID)
{
    // A leading 00, then the model program, system and model IDs in two bytes each; the system ID
    // goes before the model ID.
    const HexaString dados =
        QStringList{QStringLiteral("00"), word2(_modelFlxID), word2(_systemID), word2(_modelID)}.join(QLatin1Char(' '));
    QString erro;
    const bool ok = FNucleo.Comando(Cmd::CheckSagen, dados, {}, &erro);
    // Set on every call, so a failed check clears an earlier yes; yes only when byte 1 of the
    // reply data is 01.
    FSagenAvailable = ok && HexaByte(FrameData(FNucleo.FrameConfirmado()), 1) == QLatin1String("01");
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestCheckSAGEN: ") + erro);
    return FSagenAvailable;
}

bool TClass_BriselSagen::RequestSAGENType(int _typeID)
{
    int timeout = 0;
    // Kind 2 empties neither list; any other kind is refused before anything is sent.
    switch (_typeID) {
    case 1:
        FDtcSagenList.clear();
        timeout = 30000;
        break;
    case 2:
        timeout = 120000;
        break;
    case 3:
        FPidSagenList.clear();
        timeout = 120000;
        break;
    default:
        return false;
    }
    const HexaString tipo = byte1(_typeID);
    QString erro;
    const bool ok = FNucleo.Comando({}, Cmd::SagenType.Codigo(), tipo, Cmd::SagenType.Padrao(tipo), timeout, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSAGENType: ") + erro);
    return ok;
}

void TClass_BriselSagen::TrataFrame(const TTypeFrameBrisel &_frame, const QByteArray &_dados)
{
    const FrameDataReader d(_dados);
    const int sub = d.byte(0);
    const int status = d.byte(1);
    const auto invalido = [&] {
        AddDebug(QStringLiteral("Comando inválido: 0x66 0x%1 0x%2")
                     .arg(HexaFromIntBE(quint64(sub), 2), HexaFromIntBE(quint64(status), 2)));
    };
    switch (sub) {
    case 0x01:
        if (status == 0x00) {
            // Records past kMaxRegistros are dropped without notice.
            if (FDtcSagenList.size() < kMaxRegistros)
                FDtcSagenList.push_back(V1_Dtc_SagenClass::FromData(_dados));
        } else if (status == 0x01) {
            const V1_SolutionDtc_SagenClass solucao = V1_SolutionDtc_SagenClass::FromData(_dados);
            // A solution joins the first fault whose index matches; with no match it is dropped.
            for (V1_Dtc_SagenClass &dtc : FDtcSagenList) {
                if (dtc.FCurrentIndex == solucao.FCurrentDtcIndex) {
                    if (dtc.FSolutionList.size() < kMaxRegistros)
                        dtc.FSolutionList.push_back(solucao);
                    break;
                }
            }
        }
        break;
    case 0x02:
        if (status != 0x00) {
            invalido();
        } else if (FrameLen(_frame) == 5) {
            progresso(FEventos, d.byte(2), d.byte(3));
        } else {
            progresso(FEventos, d.word(2), d.word(4));
        }
        break;
    case 0x03:
        if (status != 0x00) {
            invalido();
        } else {
            const V1_ReportSagenClass report = V1_ReportSagenClass::FromData(_dados);
            if (FPidSagenList.size() < kMaxRegistros)
                FPidSagenList.push_back(report);
            progresso(FEventos, report.FTotal, report.FCurrentIndex);
        }
        break;
    default:
        break;
    }
}

int TClass_BriselSagen::QtdPidOutRange() const
{
    return int(std::count_if(FPidSagenList.begin(), FPidSagenList.end(),
                             [](const V1_ReportSagenClass &r) { return r.ForaDaFaixa(); }));
}
