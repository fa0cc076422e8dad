#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// What a recording says about itself before its values: the vehicle, the system, the scanner,
// when it started, and the table of its parameters.
struct RecordingHeader
{
    // One parameter of the recording.
    struct Parameter
    {
        quint16 id = 0;
        QString titulo;
        QString unidade;
        double limInferior = 0.0;
        double limSuperior = 0.0;

        bool operator==(const Parameter &) const = default;
    };

    QString fabricante;
    QString grupoModelo;
    QString modelo;
    QString sistema;
    quint32 sistemaId = 0;
    QString scanner;
    QString scannerSerie;
    QString scannerFirmware;
    QString programa;
    // The start: wall clock (ms since 1970 UTC) and the monotonic clock of the recording.
    qint64 inicioWallMs = 0;
    qint64 inicioMonoMs = 0;
    // The scanner program's M (two bytes as hex text) when known; a replay answers with it.
    QString modeloFlx;
    std::vector<Parameter> parametros;

    // JSON text (UTF-8) and back; nothing when the text is not a header object.
    QByteArray ToJson() const;
    static std::optional<RecordingHeader> FromJson(const QByteArray &_json);
    static QByteArray ParameterToJson(const Parameter &_param);
    static std::optional<Parameter> ParameterFromJson(const QByteArray &_json);

    bool operator==(const RecordingHeader &) const = default;
};
