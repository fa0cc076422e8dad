#pragma once

#include <QtGlobal>

#include <vector>

// The AI readings of one parameter during a live-data reading.
class TClassParamSagen
{
public:
    TClassParamSagen() = default;
    explicit TClassParamSagen(quint16 _id) : FID(_id) {}

    void ClearValues() { FVALUES.clear(); }
    // FLAST_IA_VALUE := the mean of the readings (unchanged when there are none).
    void FreezeIAValue();
    // The smallest and largest reading rounded to one decimal (ties to even); a reading that
    // does not compare (NaN) replaces the running value.
    double GetMIN_VALUE() const;
    double GetMAX_VALUE() const;
    void SetID(quint16 _id) { FID = _id; }

    std::vector<double> FVALUES;
    double FLAST_IA_VALUE = 0.0;
    quint16 FID = 0;
};
