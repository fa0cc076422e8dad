#pragma once

#include "RecordedValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// The bytes of a recording file (docs/recording-format.md): a 12-byte preamble (magic and
// version), then records, each self-delimiting and checked on its own, so that a file cut
// anywhere still reads up to its last complete record.
//
// A record: kind (1 byte), payload length (u32), payload, check (u32: the low 32 bits of the
// CRC-64/WE of kind, length and payload). Numbers little-endian.
class RecordingFormat
{
public:
    static constexpr char kMagic[8] = {'O', 'R', 'V', 'A', '6', 'R', 'E', 'C'};
    static constexpr quint16 kVersao = 1;
    static constexpr int kTamanhoPreambulo = 12;
    // Kind, length; the check follows the payload.
    static constexpr int kTamanhoCabecalhoRegistro = 5;
    static constexpr int kTamanhoCheck = 4;
    // A length above this is damage, not a record: nothing the writer makes comes close.
    static constexpr quint32 kMaxPayload = 1u << 20;
    // Longest value and text a value record carries; longer ones are cut when written.
    static constexpr int kMaxBytesValor = 255;
    static constexpr int kMaxBytesTexto = 4096;

    enum class Kind : quint8 {
        Header = 'H',    // JSON of RecordingHeader; the first record
        Parameter = 'P', // JSON of one parameter first seen after the start
        Value = 'V',     // one RecordedValue
        Gap = 'G',       // values lost because the disk did not keep up
        End = 'E',       // the recording was closed normally
    };

    // Values lost between two times (monotonic ms) of the recording.
    struct Gap
    {
        qint64 desdeMonoMs = 0;
        qint64 ateMonoMs = 0;
        quint32 perdidos = 0;
        bool operator==(const Gap &) const = default;
    };

    // A decoded record; the payload points into the bytes it was decoded from.
    struct Record
    {
        Kind kind;
        QByteArrayView payload;
    };

    static QByteArray Preambulo();
    // The version of a file that starts with _bytes; nothing when it is not a recording.
    static std::optional<quint16> VersaoDoPreambulo(QByteArrayView _bytes);

    static QByteArray Encode(Kind _kind, QByteArrayView _payload);
    static QByteArray EncodeValue(const RecordedValue &_value);
    static QByteArray EncodeGap(const Gap &_gap);
    // Appends the whole value record to _out (the writer's hot path: no temporary payload).
    static void AppendValue(QByteArray &_out, const RecordedValue &_value);

    // The record at _pos of _bytes when a whole, checked one lies there; _size gets its
    // length in bytes.
    static std::optional<Record> DecodeAt(QByteArrayView _bytes, qsizetype _pos, qsizetype &_size);
    static std::optional<RecordedValue> DecodeValue(QByteArrayView _payload);
    static std::optional<Gap> DecodeGap(QByteArrayView _payload);

    static quint32 Check(QByteArrayView _bytes);
};
