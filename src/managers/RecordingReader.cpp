/*
 * Loads a whole recording into memory and splits it into header, parameter table, values and gaps.
 * Abre reads the file and hands its bytes to Le. Le checks the preamble version and needs a header
 * record right after the preamble. It then decodes records one after another, stepping byte by
 * byte past anything that does not decode. Both entry points start from Limpa, so a failed read
 * leaves an empty reader rather than a mix of two recordings.
 */
#include "RecordingReader.h"

#include <QFile>

// Assigning a fresh object resets every field, counters and the completion flag included, without
// listing them.
void RecordingReader::Limpa()
{
    *this = RecordingReader();
}

bool RecordingReader::Abre(const QString &_caminho, QString &_Erro)
{
    Limpa();
    QFile file(_caminho);
    if (!file.open(QIODevice::ReadOnly)) {
        _Erro = file.errorString();
        return false;
    }
    // Checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxBytes) {
        _Erro = QStringLiteral("recording too large (%1 bytes)").arg(file.size());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        _Erro = file.errorString();
        return false;
    }
    return Le(bytes, _Erro);
}

const RecordingHeader::Parameter *RecordingReader::Parametro(quint16 _id) const
{
    for (const auto &p : FParametros)
        if (p.id == _id)
            return &p;
    return nullptr;
}

bool RecordingReader::Le(const QByteArray &_bytes, QString &_Erro)
{
    Limpa();
    const auto versao = RecordingFormat::VersaoDoPreambulo(_bytes);
    if (!versao) {
        _Erro = QStringLiteral("not a recording");
        return false;
    }
    if (*versao > RecordingFormat::kVersao) {
        _Erro = QStringLiteral("recording format version %1 is newer than this program reads (%2)")
                    .arg(*versao)
                    .arg(RecordingFormat::kVersao);
        return false;
    }
    FVersao = *versao;

    const QByteArrayView bytes(_bytes);
    qsizetype pos = RecordingFormat::kTamanhoPreambulo;
    qsizetype size = 0;
    // Only the first record may be the header; any other kind there, or a header whose JSON does
    // not parse, fails the read.
    const auto primeiro = RecordingFormat::DecodeAt(bytes, pos, size);
    std::optional<RecordingHeader> header;
    if (primeiro && primeiro->kind == RecordingFormat::Kind::Header)
        header = RecordingHeader::FromJson(primeiro->payload.toByteArray());
    if (!header) {
        _Erro = QStringLiteral("recording without a complete header");
        return false;
    }
    FHeader = *header;
    FParametros = FHeader.parametros;
    pos += size;
    // About 40 bytes a value.
    FValores.reserve(size_t((bytes.size() - pos) / 40));

    while (pos < bytes.size()) {
        const auto r = RecordingFormat::DecodeAt(bytes, pos, size);
        if (!r) {
            // Damage or a cut: look for the next byte where a checked record starts.
            ++FIgnorados;
            // Each position that does not decode counts as one ignored byte, so a cut tail of 30
            // bytes adds 30.
            ++pos;
            continue;
        }
        pos += size;
        switch (r->kind) {
        case RecordingFormat::Kind::Value:
            if (auto v = RecordingFormat::DecodeValue(r->payload))
                FValores.push_back(std::move(*v));
            break;
        case RecordingFormat::Kind::Parameter:
            // The first definition of an id wins: a parameter already in the header table or seen
            // earlier is not added again.
            if (auto p = RecordingHeader::ParameterFromJson(r->payload.toByteArray()); p && !Parametro(p->id))
                FParametros.push_back(*p);
            break;
        case RecordingFormat::Kind::Gap:
            if (auto g = RecordingFormat::DecodeGap(r->payload)) {
                FLacunas.push_back(*g);
                // The current count of values is the index the next value will take, so a gap
                // before any value maps to 0.
                FPosicaoLacunas.push_back(FValores.size());
            }
            break;
        case RecordingFormat::Kind::End:
            FCompleta = true;
            break;
        case RecordingFormat::Kind::Header:
            break;
        }
    }
    return true;
}
