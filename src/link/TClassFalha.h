#pragma once

#include "HexaString.h"

#include <QString>

// The forms in which the scanner reports a fault; the numeric values are stable.
enum class TTipoFalha {
    tfOldConhecido = 0,  // old form, known list (0x36)
    tfGenerico = 1,      // generic OBD form (0x32)
    tfOldReservado = 2,  // old form, reserved code (0x34)
    tfNew = 3,           // new form (0x16)
    tfNewMsgAdicExt = 4, // new form with a two-byte additional message (0x17)
};

// One raw fault as the scanner reported it, before it is described from the database.
class TClassFalha
{
public:
    quint64 FID = 0;
    QString FCodPC;
    HexaString FStatusID;
    HexaString FMsgAdicionalID;
    TTipoFalha FTipoFalha = TTipoFalha::tfNew;
    quint32 FPaginaFalha = 0;
    HexaString FFalhaHexa;

    void SetCodPC(const QString &_value) { FCodPC = _value; }
    void SetFalhaHexa(const HexaString &_value) { FFalhaHexa = _value; }
    void SetID(quint64 _value) { FID = _value; }
    void SetMsgAdicionalID(const HexaString &_value) { FMsgAdicionalID = _value; }
    void SetPaginaFalha(quint32 _value) { FPaginaFalha = _value; }
    void SetStatus(const HexaString &_value) { FStatusID = _value; }
    void SetTipoFalha(TTipoFalha _value) { FTipoFalha = _value; }
};
