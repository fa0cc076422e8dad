/*
 * Builds continuous live-data parameters from the system's group or visual-graph definitions and
 * formats their gauge limits. It formats with the mask of whatever format the scanner has set at
 * the time of the call.
 */
#include "TClassParamContinuo.h"

#include <utility>

TClassParamContinuo::TClassParamContinuo(quint16 _id, QString _titulo, QString _unidade)
    : TClassParamBase(_id, std::move(_titulo), std::move(_unidade))
{
}

// The limits are stored as given; nothing requires _inf to be below _sup.
TClassParamContinuo::TClassParamContinuo(quint16 _id, QString _titulo, QString _unidade, double _inf, double _sup)
    : TClassParamBase(_id, std::move(_titulo), std::move(_unidade)), FLimInferior(_inf), FLimSuperior(_sup)
{
}

TClassParamContinuo TClassParamContinuo::CreateVG(quint16 _id, QString _titulo, QString _unidade, double _inf,
                                                  double _sup)
{
    return TClassParamContinuo(_id, std::move(_titulo), std::move(_unidade), _inf, _sup);
}

TClassParamContinuo TClassParamContinuo::FromParamPorGrupo(const TClassParametros_Por_Grupo &_param)
{
    // A group entry brings no scale, so both limits keep their default of 0.
    return TClassParamContinuo(_param.FID_PARAMETRO, _param.FTitulo, _param.FTITULO_UNIDADE);
}

TClassParamContinuo TClassParamContinuo::FromVisualGraph(const TClassVisualGraph &_vg)
{
    return CreateVG(_vg.FID_PARAMETRO, _vg.FTitulo, _vg.FTITULO_UNIDADE, _vg.FLIMITE_INFERIOR, _vg.FLIMITE_SUPERIOR);
}

QString TClassParamContinuo::GetLimInfFormatado(const QLocale &_locale) const
{
    // The mask follows FFormato at call time. With format 0 the mask is "0", so a limit of 12.34
    // shows as "12"; after format 0x82 it shows as "12.34".
    return FormataNumero(FLimInferior, GetFormatMask(FFormato), _locale);
}

QString TClassParamContinuo::GetLimSupFormatado(const QLocale &_locale) const
{
    return FormataNumero(FLimSuperior, GetFormatMask(FFormato), _locale);
}
