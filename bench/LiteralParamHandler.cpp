/*
 * Turns live-data frames into updates of a list of parameters the list owns. TrataDadosPids walks
 * the frame's fixed-size entries and finds each entry's parameter with GetParamByID's linear
 * search. It then updates that parameter's format, its stored value and the shared FValorAlterado
 * flag, and also passes the values of IDs tracked by FParamIAManager to that manager. Parameters
 * must be added with AddParam before frames arrive; entries with unknown IDs are skipped.
 */
#include "LiteralParamHandler.h"

#include "TClassSystemDebug.h"

TClassParamContinuo *LiteralParamHandler::AddParam(TClassParamContinuo _param)
{
    // Each parameter is held through a unique_ptr, so the returned pointer stays valid when the
    // vector reallocates.
    FParamList.push_back(std::make_unique<TClassParamContinuo>(std::move(_param)));
    return FParamList.back().get();
}

TClassParamContinuo *LiteralParamHandler::GetParamByID(quint16 _id) const
{
    // If two parameters share an ID, the one added first is returned.
    for (const auto &p : FParamList)
        if (p->FID == _id)
            return p.get();
    return nullptr;
}

void LiteralParamHandler::TrataDadosPids(const HexaString &_dados)
{
    // After two header bytes come 7 bytes per entry (2 of ID, 1 of format, 4 of value). A 212-byte
    // frame gives (212 − 2) / 7 = 30 entries, and integer division drops a trailing partial entry.
    const int entradas = (HexaCount(_dados) - 2) / 7;
    for (int k = 0; k < entradas; ++k) {
        const int inicio = 2 + 7 * k;
        const quint16 id = quint16(HexaToInt(HexaRange(_dados, inicio, inicio + 1)));
        TClassParamContinuo *p = GetParamByID(id);
        if (!p)
            continue;
        const quint8 formato = quint8(HexaToInt(HexaByte(_dados, inicio + 2)));
        if (p->FFormato == 0 || p->FFormato != formato) {
            AddDebug(QStringLiteral("********** Formato alterado de: ") + QString::number(p->FFormato)
                     + QStringLiteral(" para: ") + QString::number(formato));
            p->FFormato = formato;
        }
        const HexaString valor = TClassParamBase::ValorDaEntrada(formato, HexaRange(_dados, inicio + 3, inicio + 6));
        if (FParamIAManager.GetParamByID(id))
            FParamIAManager.AddValue(id, double(HexaToSingle(valor)));
        // Once FCountEqual is above 2, an unchanged value is stored again and the flag is still
        // raised.
        if (valor != p->ValueHex() || p->FCountEqual > 2) {
            p->SetValueHex(valor);
            FValorAlterado = true;
        } else {
            ++p->FCountEqual;
        }
    }
}
