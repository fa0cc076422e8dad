/*
 * Opens the AI wait screen for one fault, reading the language index at each call (0 when no
 * reader was given), and hands the screen to ScreenHost.
 */
#include "CloudWorkshopAssistant.h"

#include "ScreenHost.h"
#include "TfrmWaitTuvora.h"

CloudWorkshopAssistant::CloudWorkshopAssistant(AiService &_Ai, TClassConnectionManager &_Conexao,
                                               std::function<int()> _Idioma)
    : FAi(_Ai), FConexao(_Conexao), FIdioma(std::move(_Idioma))
{
}

void CloudWorkshopAssistant::ExplicaFalha(int _IndiceFalha)
{
    auto tela = std::make_unique<TfrmWaitTuvora>(FAi, FConexao, FIdioma ? FIdioma() : 0);
    tela->Prepare(_IndiceFalha);
    ScreenHost::Instance().Open(std::move(tela));
}
