#pragma once

#include "TClassParamSagen.h"

#include <QtGlobal>

#include <vector>

// The AI readings of a live-data reading: a fixed number of readings per parameter with AI
// reference values, averaged once complete.
class TClassParamSagenManager
{
public:
    static constexpr qint32 kMinLeiturasPorParam = 50;

    void Clear() { FPARAMS.clear(); }
    // Logs "Param IA - ClearValues" and empties every parameter's readings.
    void ClearValues();
    // Appends _value to parameter _id until it holds FMinLeiturasPorParam readings (freezing
    // the average at that count); later readings are dropped with a log line.
    void AddValue(quint16 _id, double _value);
    TClassParamSagen *GetParamByID(quint16 _id);
    // Percentage of the readings collected over all parameters; 0 without parameters.
    int GetProgresso() const;
    // Appends a parameter with no readings.
    TClassParamSagen &Add(quint16 _id);
    bool IsEmpty() const { return FPARAMS.empty(); }

    std::vector<TClassParamSagen> FPARAMS;
    qint32 FMinLeiturasPorParam = kMinLeiturasPorParam;
};
