#pragma once

#include "RecordingHeader.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// What the recordings list shows of one file. Reading it comes in two steps so that a list
// of many long recordings shows at once: the header alone (a few kilobytes), then a pass over
// every record that counts the values and finds the duration without keeping them in memory.
struct RecordingSummary
{
    QString caminho;
    // The file's last change, for ordering files whose header cannot be read.
    qint64 modificadoMs = 0;
    // The header was read; otherwise _erro says why the file cannot be used.
    bool legivel = false;
    QString erro;
    RecordingHeader header;
    // Counted: the values, parameters and duration below are known.
    bool contado = false;
    qint64 qtdValores = 0;
    qint64 qtdParametros = 0;
    // From the start to the last value (or lost value) of the recording.
    qint64 duracaoMs = 0;
    // The end record was found (a crash or power cut leaves a recording without it).
    bool completa = false;

    // The start for ordering: the recording's start, or the file's last change.
    qint64 InstanteMs() const { return legivel ? header.inicioWallMs : modificadoMs; }

    // The header of _caminho, reading only its first record.
    static RecordingSummary LeCabecalho(const QString &_caminho);
    // Counts every record of a readable _cabecalho's file, as RecordingReader would read them
    // (a cut or damaged record is skipped). Gives back _cabecalho uncounted when the file
    // fails or _parar answers true (asked now and then).
    static RecordingSummary Conta(const RecordingSummary &_cabecalho, const std::function<bool()> &_parar = {});
};
