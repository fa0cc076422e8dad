#pragma once

// Value types of the text-entry dialog.
enum class TTipoValor {
    tvHexa = 0,
    tvTexto = 1,
    tvPlaca = 2,
    tvCnpj = 3,
    tvAno = 4,
    tvEmail = 5,
    tvNumeral = 6,
    tvPass = 7
};

// The highlighted button of an entry dialog.
enum class TTypeOpcaoBtnEntradaDados { obNone = 0, obCancelar = 1, obOk = 2 };
