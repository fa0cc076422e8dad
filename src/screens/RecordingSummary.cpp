/*
 * Builds what the recordings list shows of one file, in two passes over it. LeCabecalho reads only
 * the preamble and the first record and hands them to RecordingReader, which gives the header and
 * its parameters. Conta takes a readable result of LeCabecalho, reopens the file and walks every
 * record block by block, counting values and any parameters added after the header, keeping the
 * latest monotonic time and noting the end record. On a read failure or a stop request Conta gives
 * back its input unchanged, so a caller never sees a half-counted summary.
 */
#include "RecordingSummary.h"

#include "RecordingFormat.h"
#include "RecordingReader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <set>

namespace {

// The longest one encoded record can be: its kind-and-length header, the largest payload and the
// check.
constexpr qsizetype kMaxRegistro =
    RecordingFormat::kTamanhoCabecalhoRegistro + RecordingFormat::kMaxPayload + RecordingFormat::kTamanhoCheck;
// Read in blocks: a long recording is never held whole.
constexpr qint64 kBloco = qint64(4) << 20;

} // namespace

RecordingSummary RecordingSummary::LeCabecalho(const QString &_caminho)
{
    RecordingSummary s;
    s.caminho = _caminho;
    const QFileInfo info(_caminho);
    s.modificadoMs = info.lastModified().toMSecsSinceEpoch();
    QFile file(_caminho);
    if (!file.open(QIODevice::ReadOnly)) {
        s.erro = file.errorString();
        return s;
    }
    // The player and the export read the whole file: refuse here what they would refuse.
    if (file.size() > RecordingReader::kMaxBytes) {
        s.erro = QStringLiteral("recording too large (%1 bytes)").arg(file.size());
        return s;
    }
    // The preamble and the first record's kind and length, then that record and its check.
    QByteArray inicio = file.read(RecordingFormat::kTamanhoPreambulo + RecordingFormat::kTamanhoCabecalhoRegistro);
    // A file shorter than this keeps a short inicio, and leitor.Le below reports why it cannot be
    // read.
    if (inicio.size() == RecordingFormat::kTamanhoPreambulo + RecordingFormat::kTamanhoCabecalhoRegistro) {
        // The length sits one byte after the preamble, little-endian; capping it at kMaxPayload
        // keeps a damaged length from asking for more than one largest record.
        const quint32 tamanho = qFromLittleEndian<quint32>(inicio.constData() + RecordingFormat::kTamanhoPreambulo + 1);
        inicio += file.read(qint64(std::min<quint32>(tamanho, RecordingFormat::kMaxPayload))
                            + RecordingFormat::kTamanhoCheck);
    }
    if (file.error() != QFileDevice::NoError) {
        s.erro = file.errorString();
        return s;
    }
    RecordingReader leitor;
    // Le writes the reason into s.erro; legivel stays false.
    if (!leitor.Le(inicio, s.erro))
        return s;
    s.legivel = true;
    s.header = leitor.Header();
    // Only the header's parameters for now; Conta adds those found later in the file.
    s.qtdParametros = qint64(leitor.Parametros().size());
    return s;
}

RecordingSummary RecordingSummary::Conta(const RecordingSummary &_cabecalho, const std::function<bool()> &_parar)
{
    // Starting from a copy keeps the path, header and modification time of the header pass.
    RecordingSummary s = _cabecalho;
    if (!s.legivel)
        return s;
    QFile file(s.caminho);
    if (!file.open(QIODevice::ReadOnly))
        return _cabecalho;

    std::set<quint16> parametros;
    for (const auto &p : s.header.parametros)
        parametros.insert(p.id);
    qint64 valores = 0;
    qint64 novosParametros = 0;
    std::optional<qint64> ultimoMono;
    bool completa = false;
    // Keeps the largest time seen so far; on the first call value_or(_mono) makes it just _mono.
    auto ate = [&ultimoMono](qint64 _mono) { ultimoMono = std::max(ultimoMono.value_or(_mono), _mono); };

    QByteArray buffer = file.read(RecordingFormat::kTamanhoPreambulo);
    if (buffer.size() < RecordingFormat::kTamanhoPreambulo)
        return _cabecalho;
    // The preamble was checked by the header pass; clearing makes pos count from the first record.
    buffer.clear();
    qsizetype pos = 0;
    bool fim = false;
    qint64 registros = 0;
    for (;;) {
        // Keep at least one record of the largest size ahead, so that a record that does not
        // decode is damage and not the edge of the block.
        if (!fim && buffer.size() - pos < kMaxRegistro) {
            // The undecoded tail is kept and the next block appended, e.g. pos 4194000 in a
            // 4194304-byte buffer keeps 304 bytes ahead of the new block.
            buffer = buffer.sliced(pos) + file.read(kBloco);
            pos = 0;
            if (file.error() != QFileDevice::NoError)
                return _cabecalho;
            // Once the last block is in, the loop only drains what is buffered.
            fim = file.atEnd();
            if (_parar && _parar())
                return _cabecalho;
        }
        if (pos >= buffer.size())
            break;
        qsizetype tamanho = 0;
        const auto r = RecordingFormat::DecodeAt(buffer, pos, tamanho);
        // No record decodes here: try the next byte, which is how a cut or damaged record is
        // skipped.
        if (!r) {
            ++pos;
            continue;
        }
        pos += tamanho;
        // Besides each block read, the stop request is asked every 65536 records, when the low 16
        // bits of the count are zero.
        if ((++registros & 0xFFFF) == 0 && _parar && _parar())
            return _cabecalho;
        switch (r->kind) {
        case RecordingFormat::Kind::Value:
            if (const auto v = RecordingFormat::DecodeValue(r->payload)) {
                ++valores;
                ate(v->monoMs);
            }
            break;
        case RecordingFormat::Kind::Parameter:
            // insert(...).second is false for an id already in the header or in an earlier record,
            // so duplicates are not counted.
            if (const auto p = RecordingHeader::ParameterFromJson(r->payload.toByteArray());
                p && parametros.insert(p->id).second)
                ++novosParametros;
            break;
        case RecordingFormat::Kind::Gap:
            if (const auto g = RecordingFormat::DecodeGap(r->payload))
                ate(g->ateMonoMs);
            break;
        case RecordingFormat::Kind::End:
            completa = true;
            break;
        case RecordingFormat::Kind::Header:
            break;
        }
    }
    s.contado = true;
    s.qtdValores = valores;
    s.qtdParametros = qint64(s.header.parametros.size()) + novosParametros;
    // No value or gap gives 0, and a last time before the start is clamped to 0; e.g. start 1000
    // and last value 61000 give 60000 ms.
    s.duracaoMs = ultimoMono ? std::max<qint64>(0, *ultimoMono - s.header.inicioMonoMs) : 0;
    s.completa = completa;
    return s;
}
