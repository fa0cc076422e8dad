/*
 * Keeps the AI parameters in a vector searched linearly by ID. AddValue fills each parameter up to
 * FMinLeiturasPorParam readings and freezes its mean on the last one, and GetProgresso measures
 * how far all parameters are filled.
 */
#include "TClassParamSagenManager.h"

#include "TClassSystemDebug.h"

void TClassParamSagenManager::ClearValues()
{
    AddDebug(QStringLiteral("Param IA - ClearValues"));
    for (TClassParamSagen &p : FPARAMS)
        p.ClearValues();
}

void TClassParamSagenManager::AddValue(quint16 _id, double _value)
{
    TClassParamSagen *p = GetParamByID(_id);
    if (!p) {
        AddDebug(QStringLiteral("Param IA não encontrado: ") + QString::number(_id));
        return;
    }
    // Compared as qint64 so the unsigned size and the signed count mix correctly. A count of 0 or
    // less stores nothing.
    if (qint64(p->FVALUES.size()) < FMinLeiturasPorParam) {
        p->FVALUES.push_back(_value);
        // The mean is frozen once, exactly when the count is reached, e.g. on the 50th reading.
        if (qint64(p->FVALUES.size()) == FMinLeiturasPorParam)
            p->FreezeIAValue();
        return;
    }
    AddDebug(QStringLiteral("valor do param ignorado por já ter ultrapassado total de leituras: ")
             + QString::number(_id));
}

TClassParamSagen *TClassParamSagenManager::GetParamByID(quint16 _id)
{
    for (TClassParamSagen &p : FPARAMS)
        if (p.FID == _id)
            return &p;
    return nullptr;
}

int TClassParamSagenManager::GetProgresso() const
{
    // Without parameters (or with a count of 0 per parameter) there is nothing to collect.
    const qint64 esperado = qint64(FPARAMS.size()) * qint64(FMinLeiturasPorParam);
    if (esperado <= 0)
        return 0;
    qint64 total = 0;
    for (const TClassParamSagen &p : FPARAMS)
        total += qint64(p.FVALUES.size());
    // Example: 2 parameters of 50 readings each expect 100; with 30 and 50 collected, 80 * 100 /
    // 100 gives 80. Integer division truncates.
    return int(total * 100 / esperado);
}

// Duplicate IDs are not checked, and GetParamByID finds the first one. Growing the vector can
// invalidate pointers and references returned earlier.
TClassParamSagen &TClassParamSagenManager::Add(quint16 _id)
{
    FPARAMS.emplace_back(_id);
    return FPARAMS.back();
}
