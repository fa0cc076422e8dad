#pragma once

#include "RecordedValue.h"
#include "RecordingHeader.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <functional>

class QIODevice;
class RecordingReader;

// A recording as CSV: a row per time step (the values that arrived in the same millisecond),
// a column per parameter in the recording's order, after two time columns.
//
// A cell holds the parameter's last known value: a parameter missing from a step keeps the
// value it had (frames do not carry every parameter every time), and a cell is empty before
// the parameter's first value and after a gap where values were lost, until the next value.
// Numbers carry the decimals of their format; other values the text the screen showed,
// without the unit (the column title has it).
//
// Data form: comma between fields, dot as decimal separator, UTF-8, times as milliseconds
// since the start and ISO 8601 UTC. Spreadsheet form: the decimal separator of the given
// locale and ';' between fields when that separator is ',', UTF-8 with a byte-order mark (so
// spreadsheets take it as UTF-8), local wall-clock time, and text cells that a spreadsheet
// would take for a formula (= + - @) prefixed with an apostrophe. Fields are quoted when they
// hold the separator, a quote, a line break or edge blanks; lines end with CR LF.
class RecordingCsvExport
{
public:
    enum class Forma { Dados, Planilha };
    // Called now and then with the share done (0 to 100); false cancels.
    using Progresso = std::function<bool(int)>;

    static QChar SeparadorCampos(Forma _forma, const QLocale &_locale);
    static QChar SeparadorDecimal(Forma _forma, const QLocale &_locale);

    // The column title of a parameter: "Title (unit)", or the title alone.
    static QString TituloColuna(const RecordingHeader::Parameter &_param);
    // The text of one value in its cell, before quoting.
    static QString Celula(const RecordedValue &_valor, const RecordingHeader::Parameter *_param, Forma _forma,
                          const QLocale &_locale);

    // Writes the CSV of _gravacao to _saida. False with _Erro when writing failed or the
    // progress callback cancelled.
    static bool Escreve(const RecordingReader &_gravacao, QIODevice &_saida, Forma _forma, const QLocale &_locale,
                        QString &_Erro, const Progresso &_progresso = {});
    // To a file, replaced only once complete.
    static bool Exporta(const RecordingReader &_gravacao, const QString &_caminho, Forma _forma,
                        const QLocale &_locale, QString &_Erro, const Progresso &_progresso = {});
    static QByteArray Texto(const RecordingReader &_gravacao, Forma _forma, const QLocale &_locale = QLocale());
};
