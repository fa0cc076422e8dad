/*
 * Reads who the scanner is. Dados72 yields the data bytes of the information block, and most
 * getters decode fixed offsets of it with FrameDataReader. The block and the serial number (69)
 * come back from the cache while a protocol is active or while the last read is younger than its
 * maximum age. Otherwise they are asked again through FNucleo.EnviaAguarda and read from
 * FrameConfirmado. The remaining getters send their command on every call. GetUCE waits for the
 * 0x14 frame that the spontaneous-frame handler stores in the session state.
 */
#include "TClass_BriselInfo.h"

#include "Clock.h"
#include "EsperaLink.h"
#include "FrameBrisel.h"
#include "FrameDataReader.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_BriselNucleo.h"

#include <algorithm>

namespace {
// Data bytes of a complete information block.
constexpr int kTamanhoDados72 = 26;

// Renders the value through HexaFromIntBE, so a date or time field shows the byte's hexadecimal
// digits, not its decimal value.
QString hex2(int v)
{
    return HexaFromIntBE(quint64(v), 2);
}
} // namespace

TClass_BriselInfo::TClass_BriselInfo(TClass_BriselNucleo &_nucleo, TEstadoSessaoBrisel &_estado,
                                     TClass_Brisel &_eventos)
    : FNucleo(_nucleo), FEstado(_estado), FEventos(_eventos)
{
}

// Three cases. While a protocol is active, the last block is used even when it is old or empty. A
// last block younger than kIdadeMaxDados72Ms is reused: one read at 1000 ms serves calls until
// 5999 ms, and the call at 6000 ms asks again. Otherwise the scanner is asked, and the reply is
// kept only when it has at least 26 data bytes. On failure the last block is used if there is one;
// without one, FDados72 keeps whatever it held before.
QByteArray TClass_BriselInfo::Dados72()
{
    const auto usarUltimos = [this](const QString &motivo) {
        AddDebug(motivo);
        if (!FLastDados72.isEmpty()) {
            AddDebug(motivo + QStringLiteral(" - usando ultimos dados"));
            FDados72 = FLastDados72;
        }
    };
    if (FEstado.FProtocoloAtivo == TTypeStatusProtocolo::protAtivo) {
        FDados72 = FLastDados72; // the scanner is busy with the vehicle
    } else if (!FLastDados72.isEmpty() && FNucleo.GetClock().nowMs() - FLastDados72DT < kIdadeMaxDados72Ms) {
        FDados72 = FLastDados72;
    } else {
        QString erro;
        if (FNucleo.EnviaAguarda(Cmd::Informacao, {}, erro)) {
            if (HexaCount(FrameData(FNucleo.FrameConfirmado())) >= kTamanhoDados72) {
                FDados72 = FNucleo.FrameConfirmado();
                FLastDados72 = FNucleo.FrameConfirmado();
                FLastDados72DT = FNucleo.GetClock().nowMs();
            } else {
                usarUltimos(QStringLiteral("GetInfo72, bytes insuficientes"));
            }
        } else {
            usarUltimos(QStringLiteral("GetInfo72, falha EnviaAguarda"));
        }
        if (!erro.isEmpty())
            AddDebug(QStringLiteral("GetInfo72: ") + erro);
    }
    // Only the data part of the frame is returned, so offset 0 is the first data byte.
    return FDados72.isEmpty() ? QByteArray() : HexaToBytes(FrameData(FDados72));
}

QString TClass_BriselInfo::GetVersaoFirmware()
{
    const FrameDataReader d(Dados72());
    if (!d.has(2))
        return {};
    // Each of the two bytes becomes two decimal digits: bytes 3 and 12 give "0312".
    return QStringLiteral("%1%2").arg(d.byte(0), 2, 10, QLatin1Char('0')).arg(d.byte(1), 2, 10, QLatin1Char('0'));
}

int TClass_BriselInfo::GetTipoEquipamentoOrdinal()
{
    return FrameDataReader(Dados72()).byte(2);
}

TType_Equipamento TClass_BriselInfo::GetTipoEquipamento()
{
    const int ordinal = GetTipoEquipamentoOrdinal();
    // Any ordinal above BriselV6S is reported as VersaoDesc.
    return ordinal <= int(TType_Equipamento::BriselV6S) ? TType_Equipamento(ordinal) : TType_Equipamento::VersaoDesc;
}

QString TClass_BriselInfo::GetTipoEquipamentoLabel()
{
    return TipoEquipamentoLabel(GetTipoEquipamentoOrdinal());
}

TFamiliaEquipamento TClass_BriselInfo::GetFamilia()
{
    return FamiliaEquipamento(GetTipoEquipamentoOrdinal());
}

int TClass_BriselInfo::GetVersaoServicePack()
{
    return FrameDataReader(Dados72()).word(3);
}

QString TClass_BriselInfo::GetIdioma()
{
    const FrameDataReader d(Dados72());
    if (!d.has(6))
        return {};
    switch (d.byte(5)) {
    case 0:
        return QStringLiteral("PT");
    case 1:
        return QStringLiteral("ES");
    case 2:
        return QStringLiteral("EN");
    default:
        return {};
    }
}

// Bytes 8 to 15 are reversed, then written as 16 upper-case hex digits in four groups of four.
// Bytes 01 02 … 08 give "0807-0605-0403-0201".
QString TClass_BriselInfo::GetUUID()
{
    const FrameDataReader d(Dados72());
    if (!d.has(16))
        return {};
    QByteArray id = d.bytes().mid(8, 8);
    std::reverse(id.begin(), id.end());
    const QString digits = QString::fromLatin1(id.toHex().toUpper());
    return QStringList{digits.mid(0, 4), digits.mid(4, 4), digits.mid(8, 4), digits.mid(12, 4)}.join(QLatin1Char('-'));
}

QString TClass_BriselInfo::GetDataUltAtualizacao()
{
    const FrameDataReader d(Dados72());
    if (!d.has(19))
        return {};
    // Bytes 18, 17 and 16 are written in that order, separated by slashes.
    return hex2(d.byte(18)) + QLatin1Char('/') + hex2(d.byte(17)) + QLatin1Char('/') + hex2(d.byte(16));
}

QString TClass_BriselInfo::GetDataHoraV4()
{
    const FrameDataReader d(Dados72());
    if (!d.has(26))
        return {};
    // The date comes from bytes 22, 21 and 20 and the time from bytes 23, 24 and 25. All 26 bytes
    // must be present.
    return hex2(d.byte(22)) + QLatin1Char('/') + hex2(d.byte(21)) + QLatin1Char('/') + hex2(d.byte(20))
           + QLatin1Char(' ') + hex2(d.byte(23)) + QLatin1Char(':') + hex2(d.byte(24)) + QLatin1Char(':')
           + hex2(d.byte(25));
}

// Uses the same cache rules as Dados72, with a 10000 ms age limit. A new value is kept only with
// more than 3 data bytes. On failure, the last value is used only when it has exactly 4 bytes;
// otherwise the result is 0.
quint32 TClass_BriselInfo::GetNrSerie()
{
    if (FEstado.FProtocoloAtivo == TTypeStatusProtocolo::protAtivo)
        return quint32(HexaToInt(FLastDados69));
    if (!FLastDados69.isEmpty() && FNucleo.GetClock().nowMs() - FLastDados69DT < kIdadeMaxDados69Ms)
        return quint32(HexaToInt(FLastDados69));

    const auto ultimo = [this](const QString &motivo) -> quint32 {
        AddDebug(motivo);
        if (HexaCount(FLastDados69) == 4) {
            AddDebug(motivo + QStringLiteral(" - usando ultimo resultado"));
            return quint32(HexaToInt(FLastDados69));
        }
        return 0;
    };
    quint32 result = 0;
    QString erro;
    if (FNucleo.EnviaAguarda(Cmd::NrSerie, {}, erro)) {
        const HexaString data = FrameData(FNucleo.FrameConfirmado());
        if (HexaCount(data) > 3) {
            result = quint32(HexaToInt(data));
            FLastDados69 = data;
            FLastDados69DT = FNucleo.GetClock().nowMs();
        } else {
            result = ultimo(QStringLiteral("GetNrSerie, bytes insuficientes"));
        }
    } else {
        result = ultimo(QStringLiteral("GetNrSerie, falha ao obter nr de série"));
    }
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("GetNrSerie: ") + erro);
    return result;
}

bool TClass_BriselInfo::GetCanFD_OK()
{
    QString erro;
    if (!FNucleo.EnviaAguarda(Cmd::CanFD, {}, erro))
        return false;
    // A failed request gives false. Otherwise only a first data byte of 01 counts as CAN FD
    // support.
    return HexaByte(FrameData(FNucleo.FrameConfirmado()), 0) == QLatin1String("01");
}

bool TClass_BriselInfo::FirmwareAplicavel(bool _c6)
{
    // The firmware string becomes a number, so "0312" is 312. An empty version gives 0, because
    // toInt fails to 0.
    return ComandoArquivoAplicavel(GetTipoEquipamentoOrdinal(), GetVersaoFirmware().toInt(), _c6);
}

bool TClass_BriselInfo::GetCheckC4CommandApplicable()
{
    return FirmwareAplicavel(false);
}

bool TClass_BriselInfo::GetCheckC6CommandApplicable()
{
    return FirmwareAplicavel(true);
}

QString TClass_BriselInfo::GetVersaoFLX()
{
    QString erro;
    const bool ok = FNucleo.EnviaAguarda(Cmd::VersaoFLX, {}, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("GetVersaoFLX: ") + erro);
    return ok ? HexaToText(FrameData(FNucleo.FrameConfirmado())) : QString();
}

int TClass_BriselInfo::GetQtdDiagnosticos()
{
    QString erro;
    const bool ok = FNucleo.EnviaAguarda(Cmd::QtdDiagnosticos, {}, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("GetQtdDiagnosticos: ") + erro);
    return ok ? int(quint32(HexaToInt(FrameData(FNucleo.FrameConfirmado())))) : 0;
}

// A code already known is raised again at once, with no request sent. Otherwise the request is
// sent, and the connection is read for up to 3000 ms. Each read dispatches the queued frames, and
// the 0x14 handler fills FDadosUCE. The loop ends when the code arrives, on time-out, on cancel or
// on a read error. A read that throws reports a lost link, but the loop keeps going.
void TClass_BriselInfo::GetUCE()
{
    if (!FEstado.FDadosUCE.isEmpty()) {
        if (FEventos.Event_CodigoUCELido)
            FEventos.Event_CodigoUCELido(HexaToText(FEstado.FDadosUCE));
        return;
    }
    QString erro;
    FNucleo.EnviaAguarda(Cmd::CodigoUCE, FEstado.FModeloFLX, erro);
    // The code itself comes in a 0x14 frame of its own.
    const qint64 start = FNucleo.GetClock().nowMs();
    EsperaLink espera(FNucleo.GetClock());
    while (FEstado.FDadosUCE.isEmpty() && FNucleo.GetClock().nowMs() - start <= 3000 && !FNucleo.Cancelado()) {
        QString erroLeitura;
        try {
            FNucleo.LerConexao(erroLeitura);
        } catch (const std::exception &) {
            AddDebug(QStringLiteral("LerCodUCE"));
            FNucleo.RaisePerdaComunicacao();
        }
        if (!erroLeitura.isEmpty())
            break;
        if (FEstado.FDadosUCE.isEmpty())
            espera.Dormir(3000 - (FNucleo.GetClock().nowMs() - start) + 1);
    }
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("GetUCE: ") + erro);
}
