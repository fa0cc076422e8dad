// TClass_Brisel: who the scanner is (information block 72, serial number, CAN FD,
// program package, diagnosis count, ECU code) and the caches that spare it during a
// diagnosis.
#include "TClass_Brisel.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "FrameDataReader.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <algorithm>

namespace {
// Data bytes of a complete information block.
constexpr int kTamanhoDados72 = 26;

// Writes the value as two hex digits, so a byte 0x25 is printed as "25".
QString hex2(int v)
{
    return HexaFromIntBE(quint64(v), 2);
}
} // namespace

// Returns the data bytes of the information block. While the protocol is active it never asks the
// scanner and reuses the last block, even an empty one. A block younger than kIdadeMaxDados72Ms is
// also reused. Otherwise it asks again and falls back to the last good block on failure.
QByteArray TClass_Brisel::Dados72()
{
    // If no earlier block exists, FDados72 is left untouched.
    const auto usarUltimos = [this](const QString &motivo) {
        AddDebug(motivo);
        if (!FLastDados72.isEmpty()) {
            AddDebug(motivo + QStringLiteral(" - usando ultimos dados"));
            FDados72 = FLastDados72;
        }
    };
    if (FProtocoloAtivo == TTypeStatusProtocolo::protAtivo) {
        FDados72 = FLastDados72; // the scanner is busy with the vehicle
    } else if (!FLastDados72.isEmpty() && FClock.nowMs() - FLastDados72DT < kIdadeMaxDados72Ms) {
        FDados72 = FLastDados72;
    } else {
        QString erro;
        if (EnviaAguarda(Cmd::Informacao.Codigo(), {}, Cmd::Informacao.Padrao(), Cmd::Informacao.timeoutMs, erro)) {
            // A block with fewer than 26 bytes is not cached, so a truncated answer never replaces
            // a complete one.
            if (HexaCount(FrameData(FFrameConfirmado)) >= kTamanhoDados72) {
                FDados72 = FFrameConfirmado;
                FLastDados72 = FFrameConfirmado;
                // This timestamp is what the age test above measures against.
                FLastDados72DT = FClock.nowMs();
            } else {
                usarUltimos(QStringLiteral("GetInfo72, bytes insuficientes"));
            }
        } else {
            usarUltimos(QStringLiteral("GetInfo72, falha EnviaAguarda"));
        }
        if (!erro.isEmpty())
            AddDebug(QStringLiteral("GetInfo72: ") + erro);
    }
    // Only the data part of the frame is returned, as raw bytes.
    return FDados72.isEmpty() ? QByteArray() : HexaToBytes(FrameData(FDados72));
}

QString TClass_Brisel::GetVersaoFirmware()
{
    const FrameDataReader d(Dados72());
    if (!d.has(2))
        return {};
    // Bytes 0 and 1 are written as two decimal digits each, so 3 and 12 give "0312".
    return QStringLiteral("%1%2").arg(d.byte(0), 2, 10, QLatin1Char('0')).arg(d.byte(1), 2, 10, QLatin1Char('0'));
}

int TClass_Brisel::GetTipoEquipamentoOrdinal()
{
    return FrameDataReader(Dados72()).byte(2);
}

TType_Equipamento TClass_Brisel::GetTipoEquipamento()
{
    const int ordinal = GetTipoEquipamentoOrdinal();
    // Ordinals above BriselV6S all map to VersaoDesc; lower ones are cast directly.
    return ordinal <= int(TType_Equipamento::BriselV6S) ? TType_Equipamento(ordinal) : TType_Equipamento::VersaoDesc;
}

QString TClass_Brisel::GetTipoEquipamentoLabel()
{
    return TipoEquipamentoLabel(GetTipoEquipamentoOrdinal());
}

TFamiliaEquipamento TClass_Brisel::GetFamilia()
{
    return FamiliaEquipamento(GetTipoEquipamentoOrdinal());
}

int TClass_Brisel::GetVersaoServicePack()
{
    // A word starting at offset 3, covering bytes 3 and 4.
    return FrameDataReader(Dados72()).word(3);
}

QString TClass_Brisel::GetIdioma()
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

QString TClass_Brisel::GetUUID()
{
    const FrameDataReader d(Dados72());
    if (!d.has(16))
        return {};
    // Bytes 8 to 15 are reversed, then shown as 16 upper-case hex digits in four groups. For
    // example, bytes 01 to 08 give "0807-0605-0403-0201".
    QByteArray id = d.bytes().mid(8, 8);
    std::reverse(id.begin(), id.end());
    const QString digits = QString::fromLatin1(id.toHex().toUpper());
    return QStringList{digits.mid(0, 4), digits.mid(4, 4), digits.mid(8, 4), digits.mid(12, 4)}.join(QLatin1Char('-'));
}

QString TClass_Brisel::GetDataUltAtualizacao()
{
    const FrameDataReader d(Dados72());
    if (!d.has(19))
        return {};
    // Bytes 18, 17 and 16, in that order, each as two hex digits.
    return hex2(d.byte(18)) + QLatin1Char('/') + hex2(d.byte(17)) + QLatin1Char('/') + hex2(d.byte(16));
}

QString TClass_Brisel::GetDataHoraV4()
{
    const FrameDataReader d(Dados72());
    if (!d.has(26))
        return {};
    // Needs the full 26-byte block: bytes 22/21/20 are followed by 23:24:25.
    return hex2(d.byte(22)) + QLatin1Char('/') + hex2(d.byte(21)) + QLatin1Char('/') + hex2(d.byte(20))
           + QLatin1Char(' ') + hex2(d.byte(23)) + QLatin1Char(':') + hex2(d.byte(24)) + QLatin1Char(':')
           + hex2(d.byte(25));
}

// Uses the same caching as Dados72, with FLastDados69. While the protocol is active the cache is
// used whatever its age. A fresh answer needs more than 3 data bytes. The fallback applies only if
// the cached value is exactly 4 bytes; otherwise the result is 0.
quint32 TClass_Brisel::GetNrSerie()
{
    if (FProtocoloAtivo == TTypeStatusProtocolo::protAtivo)
        return quint32(HexaToInt(FLastDados69));
    if (!FLastDados69.isEmpty() && FClock.nowMs() - FLastDados69DT < kIdadeMaxDados69Ms)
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
    if (EnviaAguarda(Cmd::NrSerie.Codigo(), {}, Cmd::NrSerie.Padrao(), Cmd::NrSerie.timeoutMs, erro)) {
        const HexaString data = FrameData(FFrameConfirmado);
        if (HexaCount(data) > 3) {
            result = quint32(HexaToInt(data));
            FLastDados69 = data;
            FLastDados69DT = FClock.nowMs();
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

bool TClass_Brisel::GetCanFD_OK()
{
    QString erro;
    if (!EnviaAguarda(Cmd::CanFD.Codigo(), {}, Cmd::CanFD.Padrao(), Cmd::CanFD.timeoutMs, erro))
        return false;
    // True only when the request succeeds and the first data byte is 01.
    return HexaByte(FrameData(FFrameConfirmado), 0) == QLatin1String("01");
}

bool TClass_Brisel::FirmwareAplicavel(bool _c6)
{
    // The firmware text becomes a number here, so "0312" becomes 312. When no block is available
    // the text is empty and becomes 0.
    return ComandoArquivoAplicavel(GetTipoEquipamentoOrdinal(), GetVersaoFirmware().toInt(), _c6);
}

bool TClass_Brisel::GetCheckC4CommandApplicable()
{
    // The C4 and C6 checks differ only in the flag given to ComandoArquivoAplicavel.
    return FirmwareAplicavel(false);
}

bool TClass_Brisel::GetCheckC6CommandApplicable()
{
    return FirmwareAplicavel(true);
}

QString TClass_Brisel::GetVersaoFLX()
{
    QString erro;
    const bool ok = EnviaAguarda(Cmd::VersaoFLX.Codigo(), {}, Cmd::VersaoFLX.Padrao(), Cmd::VersaoFLX.timeoutMs, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("GetVersaoFLX: ") + erro);
    // Returns an empty string when the request fails.
    return ok ? HexaToText(FrameData(FFrameConfirmado)) : QString();
}

int TClass_Brisel::GetQtdDiagnosticos()
{
    QString erro;
    const bool ok = EnviaAguarda(Cmd::QtdDiagnosticos.Codigo(), {}, Cmd::QtdDiagnosticos.Padrao(),
                                 Cmd::QtdDiagnosticos.timeoutMs, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("GetQtdDiagnosticos: ") + erro);
    // Returns 0 when the request fails.
    return ok ? int(quint32(HexaToInt(FrameData(FFrameConfirmado)))) : 0;
}

// The code is delivered only through Event_CodigoUCELido. A code already cached is reported at
// once without contacting the scanner. Otherwise the request is sent with FModeloFLX, and the
// reply is awaited in the 0x14 frame handler, which fills FDadosUCE.
void TClass_Brisel::GetUCE()
{
    if (!FDadosUCE.isEmpty()) {
        if (Event_CodigoUCELido)
            Event_CodigoUCELido(HexaToText(FDadosUCE));
        return;
    }
    QString erro;
    EnviaAguarda(Cmd::CodigoUCE.Codigo(), FModeloFLX, Cmd::CodigoUCE.Padrao(), Cmd::CodigoUCE.timeoutMs, erro);
    // The code itself comes in a 0x14 frame of its own.
    const qint64 start = FClock.nowMs();
    EsperaLink espera(FClock);
    // The wait ends when the code arrives, after 3000 ms, or on cancel.
    while (FDadosUCE.isEmpty() && FClock.nowMs() - start <= 3000 && !GetCancelado()) {
        QString erroLeitura;
        try {
            LerConexao(erroLeitura);
        } catch (const std::exception &) {
            AddDebug(QStringLiteral("LerCodUCE"));
            // An exception while reading is reported as a loss of communication, and the loop goes
            // on.
            RaisePerdaComunicacao();
        }
        // A read error ends the wait without the code.
        if (!erroLeitura.isEmpty())
            break;
        if (FDadosUCE.isEmpty())
            espera.Dormir(3000 - (FClock.nowMs() - start) + 1);
    }
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("GetUCE: ") + erro);
}
