#pragma once

#include "TClassInfoUCE.h"

#include <QObject>
#include <QString>

#include <vector>

class TListaFalhasDTB;

// Builds the fault report of a reading (vehicle data, faults, ECU lines, the scanner's AI
// values) and sends it to the report portal, telling the technician the outcome. This build
// has no report portal client: the base says the function is not available yet; the portal's
// client replaces it by overriding GeraRelatorio.
class FaultReportSender
{
public:
    // What the technician typed for the report (each may be empty).
    struct Dados
    {
        QString FPlaca;
        QString FAno;
        QString FOdometer;
        QString FVin;

        bool Vazio() const { return FPlaca.isEmpty() && FAno.isEmpty() && FOdometer.isEmpty() && FVin.isEmpty(); }
    };

    virtual ~FaultReportSender() = default;

    // _Tela: the screen that asked; once it has closed the outcome is no longer shown.
    virtual void GeraRelatorio(const Dados &_Dados, const TListaFalhasDTB &_Falhas,
                               const std::vector<TClassInfoUCE> &_InfoUCE, QObject *_Tela);
};
