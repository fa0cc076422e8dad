/*
 * Helpers that build recording records with fixed sample fields, so each test varies only timing,
 * identifiers and values, and that split exported CSV text back into rows for field-by-field
 * assertions.
 */
#pragma once

#include "RecordedValue.h"
#include "RecordingHeader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <vector>

// Small recordings for the recording, export, replay and recordings-screen tests.
namespace recording_test {

// The stored bytes of a float (least significant first), as a live-data value is kept.
inline QByteArray floatBytes(float _v)
{
    quint32 bits;
    // memcpy copies the float's bit pattern into an integer without numeric conversion; the shifts
    // then emit the lowest byte first whatever the host byte order, so 1.0f (0x3F800000) gives 00
    // 00 80 3F.
    std::memcpy(&bits, &_v, sizeof bits);
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((bits >> (8 * i)) & 0xFF));
    return out;
}

inline RecordedValue value(qint64 _mono, quint16 _id, quint8 _formato, QByteArray _valor, QString _texto,
                           bool _armazenado = true)
{
    RecordedValue v;
    v.monoMs = _mono;
    // Wall time is the same fixed base plus _mono, so differences in wall time match differences
    // in monotonic time exactly.
    v.wallMs = 1797182100000 + _mono; // 2026-12-13T17:15:00Z at mono 0
    v.id = _id;
    v.formato = _formato;
    v.armazenado = _armazenado;
    v.valor = std::move(_valor);
    v.texto = std::move(_texto);
    return v;
}

inline RecordingHeader header(std::vector<RecordingHeader::Parameter> _params, qint64 _inicioMono = 1000)
{
    RecordingHeader h;
    h.fabricante = QStringLiteral("Tarven");
    h.grupoModelo = QStringLiteral("Luma");
    h.modelo = QStringLiteral("Luma 1.6 Flex");
    h.sistema = QStringLiteral("Injeção Eletrônica");
    h.sistemaId = 101;
    h.scanner = QStringLiteral("V6");
    h.scannerSerie = QStringLiteral("123456");
    h.scannerFirmware = QStringLiteral("6.02");
    h.programa = QStringLiteral("0.9.0");
    h.inicioMonoMs = _inicioMono;
    // Uses the same base as value(), so a header and its values lie on one timeline.
    h.inicioWallMs = 1797182100000 + _inicioMono;
    h.modeloFlx = QStringLiteral("00 01");
    h.parametros = std::move(_params);
    return h;
}

// RFC 4180 fields: quoted fields may hold the separator, doubled quotes and line breaks.
inline std::vector<QStringList> parseCsv(const QString &_text, QChar _sep)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < _text.size(); ++i) {
        const QChar c = _text[i];
        // Inside quotes a doubled quote yields one literal quote and a lone quote ends quoting;
        // outside quotes a quote starts quoting even in the middle of a field, and the separator
        // ends a field.
        if (quoted) {
            if (c == u'"' && i + 1 < _text.size() && _text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == _sep) {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < _text.size() && _text[i + 1] == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last row without CRLF is still kept, text ending in CRLF adds no empty row, and empty text
    // gives no rows; a row ending in a separator keeps its empty last field because row is not
    // empty.
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

} // namespace recording_test
