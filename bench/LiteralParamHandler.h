#pragma once

#include "HexaString.h"
#include "TClassParamContinuo.h"
#include "TClassParamSagenManager.h"

#include <memory>
#include <vector>

// The live-data frame handler written as the text says, for the benchmark: every field read
// with the byte-text helpers, every entry's parameter found by walking the list in order.
// The reference the live-data manager's handler is measured and checked against.
class LiteralParamHandler
{
public:
    TClassParamContinuo *AddParam(TClassParamContinuo _param);
    TClassParamContinuo *GetParamByID(quint16 _id) const;
    void TrataDadosPids(const HexaString &_dados);

    std::vector<std::unique_ptr<TClassParamContinuo>> FParamList;
    TClassParamSagenManager FParamIAManager;
    bool FValorAlterado = false;
};
