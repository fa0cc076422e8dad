/*
 * Encodes and decodes the records of a recording file. Writers lay out little-endian numbers with
 * put and close each record with Check over its kind, length and payload. Readers call DecodeAt,
 * which checks one record in place and returns a view of its payload, then DecodeValue or
 * DecodeGap, which read that payload through a Cursor. The payload view points into the caller's
 * bytes, so those must outlive it.
 */
#include "RecordingFormat.h"

#include "Crc64We.h"

#include <cstring>

namespace {

template <typename T>
void put(QByteArray &_out, T _v)
{
    using U = std::make_unsigned_t<T>;
    // Casting to the unsigned type first makes the shifts well defined for negative values, which
    // come out in two's complement.
    const U u = U(_v);
    for (size_t i = 0; i < sizeof(T); ++i)
        _out.append(char((u >> (8 * i)) & 0xFF));
}

// Reads little-endian numbers and byte runs; any read past the end sets failed.
class Cursor
{
public:
    explicit Cursor(QByteArrayView _bytes) : m_bytes(_bytes) {}

    template <typename T>
    T get()
    {
        using U = std::make_unsigned_t<T>;
        if (m_pos + qsizetype(sizeof(T)) > m_bytes.size()) {
            // A failed read leaves the position unchanged and returns zero. Later reads go on from
            // there, and only ok() reveals the failure.
            m_failed = true;
            return T{};
        }
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u |= U(quint8(m_bytes[m_pos + qsizetype(i)])) << (8 * i);
        m_pos += qsizetype(sizeof(T));
        return T(u);
    }
    QByteArrayView bytes(qsizetype _n)
    {
        if (_n < 0 || m_pos + _n > m_bytes.size()) {
            m_failed = true;
            return {};
        }
        const QByteArrayView v = m_bytes.sliced(m_pos, _n);
        m_pos += _n;
        return v;
    }
    bool ok() const { return !m_failed; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// The longest payload a record of kind _k can have; 0 for an unknown kind. Tight limits
// keep the search for the next record after damage from checking long false runs.
qint64 maxPayload(quint8 _k)
{
    using K = RecordingFormat::Kind;
    switch (K(_k)) {
    case K::Header:
        return RecordingFormat::kMaxPayload;
    case K::Parameter:
        return 1 << 16;
    case K::Value:
        // The fixed fields take 21 bytes, including the value length byte. Then come up to 255
        // value bytes, the 2-byte text length and up to 4096 text bytes: 4374 in all.
        return 8 + 8 + 2 + 1 + 1 + 1 + RecordingFormat::kMaxBytesValor + 2 + RecordingFormat::kMaxBytesTexto;
    case K::Gap:
        return 8 + 8 + 4;
    case K::End:
        return 0;
    }
    // An unknown kind yields -1, below any u32 length, so DecodeAt refuses it whatever its length.
    return -1;
}

} // namespace

quint32 RecordingFormat::Check(QByteArrayView _bytes)
{
    return quint32(Crc64We::Compute(_bytes.data(), size_t(_bytes.size())) & 0xFFFFFFFFu);
}

QByteArray RecordingFormat::Preambulo()
{
    QByteArray out(kMagic, sizeof kMagic);
    put<quint16>(out, kVersao);
    // Magic (8 bytes), version and a zero u16 make up the 12 bytes of kTamanhoPreambulo.
    put<quint16>(out, 0);
    return out;
}

std::optional<quint16> RecordingFormat::VersaoDoPreambulo(QByteArrayView _bytes)
{
    if (_bytes.size() < kTamanhoPreambulo || std::memcmp(_bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    // The size check guarantees 4 bytes after the magic, so this read cannot fail.
    Cursor c(_bytes.sliced(sizeof kMagic));
    return c.get<quint16>();
}

QByteArray RecordingFormat::Encode(Kind _kind, QByteArrayView _payload)
{
    QByteArray out;
    out.reserve(kTamanhoCabecalhoRegistro + _payload.size() + kTamanhoCheck);
    out.append(char(_kind));
    put<quint32>(out, quint32(_payload.size()));
    out.append(_payload);
    // At this point out holds kind, length and payload, exactly what the check covers.
    put<quint32>(out, Check(out));
    return out;
}

void RecordingFormat::AppendValue(QByteArray &_out, const RecordedValue &_v)
{
    const QByteArray valor = _v.valor.left(kMaxBytesValor);
    QByteArray texto = _v.texto.toUtf8();
    if (texto.size() > kMaxBytesTexto) {
        // Cut on a character boundary: a continuation byte never starts the cut-off part.
        qsizetype n = kMaxBytesTexto;
        // A UTF-8 continuation byte has 10 in its top two bits. Backing up until the byte at n is
        // not one drops the whole character that would have been split.
        while (n > 0 && (quint8(texto[n]) & 0xC0) == 0x80)
            --n;
        texto.truncate(n);
    }
    const quint32 payload = quint32(8 + 8 + 2 + 1 + 1 + 1 + valor.size() + 2 + texto.size());
    const qsizetype inicio = _out.size();
    _out.append(char(Kind::Value));
    put<quint32>(_out, payload);
    put<qint64>(_out, _v.monoMs);
    put<qint64>(_out, _v.wallMs);
    put<quint16>(_out, _v.id);
    put<quint8>(_out, _v.formato);
    put<quint8>(_out, _v.armazenado ? 1 : 0);
    put<quint8>(_out, quint8(valor.size()));
    _out.append(valor);
    put<quint16>(_out, quint16(texto.size()));
    _out.append(texto);
    // The check covers only this record, from its kind byte on, not whatever _out held before.
    put<quint32>(_out, Check(QByteArrayView(_out).sliced(inicio)));
}

QByteArray RecordingFormat::EncodeValue(const RecordedValue &_value)
{
    QByteArray out;
    AppendValue(out, _value);
    return out;
}

QByteArray RecordingFormat::EncodeGap(const Gap &_gap)
{
    QByteArray payload;
    put<qint64>(payload, _gap.desdeMonoMs);
    put<qint64>(payload, _gap.ateMonoMs);
    put<quint32>(payload, _gap.perdidos);
    return Encode(Kind::Gap, payload);
}

std::optional<RecordingFormat::Record> RecordingFormat::DecodeAt(QByteArrayView _bytes, qsizetype _pos,
                                                                 qsizetype &_size)
{
    // Fewer than 9 bytes (header and check) cannot hold even an empty record.
    if (_pos < 0 || _bytes.size() - _pos < kTamanhoCabecalhoRegistro + kTamanhoCheck)
        return std::nullopt;
    const quint8 kind = quint8(_bytes[_pos]);
    Cursor head(_bytes.sliced(_pos + 1, 4));
    const quint32 length = head.get<quint32>();
    // The length is bounded by kind before the total is computed, so a damaged length never asks
    // for bytes far beyond the record.
    if (qint64(length) > maxPayload(kind))
        return std::nullopt;
    const qsizetype total = kTamanhoCabecalhoRegistro + qsizetype(length) + kTamanhoCheck;
    if (_bytes.size() - _pos < total)
        return std::nullopt;
    const QByteArrayView coberto = _bytes.sliced(_pos, total - kTamanhoCheck);
    Cursor tail(_bytes.sliced(_pos + total - kTamanhoCheck, kTamanhoCheck));
    if (tail.get<quint32>() != Check(coberto))
        return std::nullopt;
    _size = total;
    return Record{Kind(kind), coberto.sliced(kTamanhoCabecalhoRegistro)};
}

std::optional<RecordedValue> RecordingFormat::DecodeValue(QByteArrayView _payload)
{
    Cursor c(_payload);
    RecordedValue v;
    v.monoMs = c.get<qint64>();
    v.wallMs = c.get<qint64>();
    v.id = c.get<quint16>();
    v.formato = c.get<quint8>();
    v.armazenado = (c.get<quint8>() & 1) != 0;
    // Each length prefix is read before its bytes; a length past the payload's end makes the
    // cursor fail and the decode return nothing.
    v.valor = c.bytes(c.get<quint8>()).toByteArray();
    v.texto = QString::fromUtf8(c.bytes(c.get<quint16>()));
    // Bytes left after the text also reject the payload.
    if (!c.ok() || !c.atEnd())
        return std::nullopt;
    return v;
}

std::optional<RecordingFormat::Gap> RecordingFormat::DecodeGap(QByteArrayView _payload)
{
    Cursor c(_payload);
    Gap g;
    g.desdeMonoMs = c.get<qint64>();
    g.ateMonoMs = c.get<qint64>();
    g.perdidos = c.get<quint32>();
    if (!c.ok() || !c.atEnd())
        return std::nullopt;
    return g;
}
