#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One live value as a recording keeps it.
struct RecordedValue
{
    // Monotonic milliseconds (the recording's clock; only differences mean anything) and the
    // wall-clock time in milliseconds since 1970 UTC, both taken when the value arrived.
    qint64 monoMs = 0;
    qint64 wallMs = 0;
    quint16 id = 0;
    quint8 formato = 0;
    // Stored into the parameter, or a repetition the live-data filter only counted.
    bool armazenado = true;
    // The entry's value bytes in stored order (least significant first, text in wire order).
    QByteArray valor;
    // The value as the screen showed it, unit included.
    QString texto;

    bool operator==(const RecordedValue &) const = default;
};
