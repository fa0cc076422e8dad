/*
 * Numbers the database languages, vehicle categories and tables, and gives each table's fixed
 * record size. MnuRecordSize is constexpr, so it can size records at compile time.
 */
#pragma once

// Database language: the same numbering as the application language (TTipoIdioma).
enum class TMnuIdioma : int {
    mnuPT = 0, // Portuguese, Brazil
    mnuES = 1,
    mnuEN = 2,
    mnuIT = 3,
    mnuPTPT = 4, // Portuguese, Portugal
    mnuGR = 5, // German
    mnuFR = 6,
};

// Equals the count of TMnuIdioma values, so valid language indices run from 0 to 6.
inline constexpr int QtdMnuIdiomas = 7;

// Vehicle category. The generic one has no files of its own.
enum class TMontadoraCategoria : int {
    // TClassResultadoBuscaAutomatica maps a stored category of 0 here and any other value to
    // montPesados.
    montOtto = 0,
    montPesados = 1,
    montGenerico = 2,
};

// The tables of the database, one file (per category and/or language) each.
enum class TMnuTipo : int {
    mnuMontadora = 0,
    mnuGrupoModelo = 1,
    mnuModelo = 2,
    mnuAssocModSis = 3,
    mnuSiglaSis = 4,
    mnuAdaptador = 5,
    mnuGrupoAdaptador = 6,
    mnuArquivoAdaptador = 7,
    mnuSistemaRegGrupos = 8,
    mnuInfoSistema = 9,
    mnuMsgUsuario = 10,
    mnuParametros = 11,
    mnuStatusParametros = 12,
    mnuParamPorGrupo = 13,
    mnuVisualGraph = 14,
    mnuAjustes = 15,
    mnuAssocGrupoAjustes = 16,
    mnuAtuadores = 17,
    mnuAssocGrupoAtuadores = 18,
    mnuComandoAjuste = 19,
    mnuComandoAtuador = 20,
    mnuParamPorAjuste = 21,
    mnuParamPorAtuador = 22,
    mnuFalhas = 23,
    mnuFalhasGen = 24,
    mnuMsgAdicFalhas = 25,
    mnuStatusFalhas = 26,
    mnuTitulosFalhas = 27,
    mnuInfoSolicitada = 28,
    mnuTipoInfoECU = 29,
    mnuValoresIA = 30,
    mnuPidsVariaveis = 31,
};

// Record size of a table. Adjustment associations grew a byte in release 115.
constexpr int MnuRecordSize(TMnuTipo _tipo, int _release)
{
    switch (_tipo) {
    case TMnuTipo::mnuMontadora:
    case TMnuTipo::mnuGrupoModelo:
    case TMnuTipo::mnuModelo:
    case TMnuTipo::mnuSiglaSis:
    case TMnuTipo::mnuStatusParametros:
    case TMnuTipo::mnuStatusFalhas:
        // These six tables share 32-byte records.
        return 32;
    case TMnuTipo::mnuAssocModSis:
    case TMnuTipo::mnuParametros:
        // Both tables use 64-byte records.
        return 64;
    case TMnuTipo::mnuAdaptador:
        return 36;
    case TMnuTipo::mnuGrupoAdaptador:
        return 8;
    case TMnuTipo::mnuArquivoAdaptador:
        return 24;
    case TMnuTipo::mnuSistemaRegGrupos:
        return 8;
    case TMnuTipo::mnuInfoSistema:
        return 62;
    case TMnuTipo::mnuMsgUsuario:
        return 252;
    case TMnuTipo::mnuParamPorGrupo:
        // The smallest record after the variable-PID table's 2 bytes.
        return 5;
    case TMnuTipo::mnuVisualGraph:
        return 12;
    case TMnuTipo::mnuAjustes:
    case TMnuTipo::mnuAtuadores:
        return 62;
    case TMnuTipo::mnuAssocGrupoAjustes:
        // Release 115 and later read 15-byte records, and release 114 or earlier reads 14. For
        // example, MnuRecordSize(mnuAssocGrupoAjustes, 114) gives 14.
        return _release > 114 ? 15 : 14;
    case TMnuTipo::mnuAssocGrupoAtuadores:
        return 13;
    case TMnuTipo::mnuComandoAjuste:
    case TMnuTipo::mnuComandoAtuador:
        // Adjustment and actuator commands share one record layout size.
        return 49;
    case TMnuTipo::mnuParamPorAjuste:
    case TMnuTipo::mnuParamPorAtuador:
        // The parameter links of adjustments and actuators share one record size.
        return 8;
    case TMnuTipo::mnuFalhas:
    case TMnuTipo::mnuFalhasGen:
        // Specific and generic fault tables share one record size.
        return 28;
    case TMnuTipo::mnuMsgAdicFalhas:
        return 52;
    case TMnuTipo::mnuTitulosFalhas:
        return 154;
    case TMnuTipo::mnuInfoSolicitada:
        return 63;
    case TMnuTipo::mnuTipoInfoECU:
        return 28;
    case TMnuTipo::mnuValoresIA:
        return 12;
    case TMnuTipo::mnuPidsVariaveis:
        return 2;
    }
    // Reached only for an int cast to TMnuTipo that matches no enumerator. A size of 0 then tells
    // the caller there is no such table.
    return 0;
}
