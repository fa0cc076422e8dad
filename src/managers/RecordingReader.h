#pragma once

#include "RecordedValue.h"
#include "RecordingFormat.h"
#include "RecordingHeader.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Reads a recording file whole: its header, parameters, values and gaps. A file cut by a
// crash or a power loss opens with every complete record before the cut; a damaged record
// inside the file is skipped up to the next record that checks.
class RecordingReader
{
public:
    // Larger files are refused rather than read into memory (about 10 hours of 30
    // parameters at ten readings a second).
    static constexpr qint64 kMaxBytes = qint64(2) << 30;

    // False with the reason in _Erro when the file cannot be read, is not a recording, is of
    // a newer version or has no complete header.
    bool Abre(const QString &_caminho, QString &_Erro);
    bool Le(const QByteArray &_bytes, QString &_Erro);

    const RecordingHeader &Header() const { return FHeader; }
    // The header's table followed by the parameters first seen later, in file order.
    const std::vector<RecordingHeader::Parameter> &Parametros() const { return FParametros; }
    // Nullptr when the recording has no parameter _id.
    const RecordingHeader::Parameter *Parametro(quint16 _id) const;
    const std::vector<RecordedValue> &Valores() const { return FValores; }
    const std::vector<RecordingFormat::Gap> &Lacunas() const { return FLacunas; }
    // Index into Valores() of the first value written after each gap (same order as Lacunas).
    const std::vector<size_t> &PosicaoLacunas() const { return FPosicaoLacunas; }
    quint16 Versao() const { return FVersao; }
    // The end record was found: the recording was closed normally.
    bool Completa() const { return FCompleta; }
    // Bytes that did not form a checked record (a cut tail, damage).
    qsizetype BytesIgnorados() const { return FIgnorados; }

private:
    void Limpa();

    RecordingHeader FHeader;
    std::vector<RecordingHeader::Parameter> FParametros;
    std::vector<RecordedValue> FValores;
    std::vector<RecordingFormat::Gap> FLacunas;
    std::vector<size_t> FPosicaoLacunas;
    quint16 FVersao = 0;
    bool FCompleta = false;
    qsizetype FIgnorados = 0;
};
