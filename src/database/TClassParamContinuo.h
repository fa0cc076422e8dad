#pragma once

#include "TClassParamBase.h"
#include "TClassParametros_Por_Grupo.h"
#include "TClassVisualGraph.h"

// A parameter of the continuous live-data reading: the base parameter plus the gauge limits
// and whether the parameter must be read (on screen or pinned).
class TClassParamContinuo : public TClassParamBase
{
public:
    // Without gauge limits (both 0).
    TClassParamContinuo(quint16 _id, QString _titulo, QString _unidade);
    TClassParamContinuo(quint16 _id, QString _titulo, QString _unidade, double _inf, double _sup);

    static TClassParamContinuo CreateVG(quint16 _id, QString _titulo, QString _unidade, double _inf, double _sup);
    // From the system's definitions: a group entry has no limits, a visual-graph entry
    // brings its gauge scale.
    static TClassParamContinuo FromParamPorGrupo(const TClassParametros_Por_Grupo &_param);
    static TClassParamContinuo FromVisualGraph(const TClassVisualGraph &_vg);

    // The gauge limits with the mask of the current format.
    QString GetLimInfFormatado(const QLocale &_locale = QLocale()) const;
    QString GetLimSupFormatado(const QLocale &_locale = QLocale()) const;

    double FLimInferior = 0.0;
    double FLimSuperior = 0.0;
    bool FVisible = false;
    bool FFixado = false;
};
