#pragma once

#include <QString>

#include <vector>

// Kinds and subkinds of a value the scanner asks for. The scanner names them by position in
// the kind table (TfrmEntradaDadosBriselOrva6::FTiposList), not by these values.
enum class TTipoEntradaDadosBriselEnum { ted_None = 0, ted_Texto = 1, ted_Numerico = 2, ted_Data = 3, ted_Hora = 4 };

enum class TSubTipoEntradaDadosBriselEnum {
    sted_None = 0,
    sted_Texto_NoCharEsp = 1,
    sted_Texto_CharEsp = 2,
    sted_Texto_Hexa = 3,
    sted_Num_Int = 4,
    sted_Num_Float = 5,
    sted_Data_DtBR = 6,
    sted_Hora_HHMM = 7,
    sted_Hora_HHMMSS = 8,
};

enum class TTypeOpcaoBtnEntradaDadosBrisel { obNone = 0, obCancelar = 1, obOk = 2 };

// One kind with its subkinds in the scanner's order.
struct TTipoEntradaDadosBrisel
{
    TTipoEntradaDadosBriselEnum FTipo;
    std::vector<TSubTipoEntradaDadosBriselEnum> FSubTipos;

    // The table of kinds, in the scanner's order.
    static std::vector<TTipoEntradaDadosBrisel> Tabela();
    static QString Nome(TTipoEntradaDadosBriselEnum _Tipo);
    static QString Nome(TSubTipoEntradaDadosBriselEnum _SubTipo);
};
