#pragma once

#include "WorkshopAssistant.h"

#include <functional>

class AiService;
class TClassConnectionManager;

// The workshop assistant through the maker's AI service: the wait screen over the fault
// screen, then the result screen.
class CloudWorkshopAssistant : public WorkshopAssistant
{
public:
    // _Idioma: the language index of the request key at the time of asking.
    CloudWorkshopAssistant(AiService &_Ai, TClassConnectionManager &_Conexao, std::function<int()> _Idioma);

    void ExplicaFalha(int _IndiceFalha) override;

private:
    AiService &FAi;
    TClassConnectionManager &FConexao;
    std::function<int()> FIdioma;
};
