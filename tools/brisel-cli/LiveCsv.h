#pragma once

#include "TClassParamBase.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

class TClassParamContinuo;

// The live-data CSV of the console: a header "time_ms,wall_time" and one column per
// parameter ("ID title [unit]"), then one row per live-data frame with every value as the
// application shows it, numbers with a dot. UTF-8, fields quoted when they hold a comma, a
// quote or a line break; each row is on disk as soon as it is written.
class LiveCsv
{
public:
    // Opens `path` ("-": standard output) for writing; false with `error` set when it cannot.
    bool Open(const QString &path, QString &error);
    void Close();

    // Writes the header for `params`, in their order.
    bool WriteHeader(const std::vector<const TClassParamContinuo *> &params);
    // Writes one row: milliseconds since the reading started, the wall time, the values.
    bool WriteRow(qint64 elapsedMs, const QDateTime &wallTime, const std::vector<const TClassParamContinuo *> &params,
                  const TClassParamBase::TBuscaStatus &findStatus);
    int Rows() const { return m_rows; }
    QString ErrorString() const { return m_file.errorString(); }

    // The pieces, for tests.
    static QString Field(const QString &text);
    static QString ColumnTitle(const TClassParamContinuo &param);
    // The value as the live-data screen shows it without the unit (the header has it): the
    // state text for enumerated parameters, numbers with a dot; empty before the first value.
    static QString Value(const TClassParamContinuo &param, const TClassParamBase::TBuscaStatus &findStatus);
    static QString Line(const QStringList &fields);

private:
    bool Write(const QString &line);

    QFile m_file;
    int m_rows = 0;
};
