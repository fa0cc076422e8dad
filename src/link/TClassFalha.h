#pragma once

#include "HexaString.h"

#include <QString>

// The forms in which the scanner reports a fault; the numeric values are stable.
enum class TTipoFalha {
    tfOldConhecido = 0, // old form, known list (0x36)
    tfGenerico = 1, // generic OBD form (0x32)
    tfOldReservado = 2, // old form, reserved code (0x34)
    tfNew = 3, // new form (0x16)
    tfNewMsgAdicExt = 4, // new form with a two-byte additional message (0x17)
};

// The form's name as the fault log lines write it ("tfNew").
QString TTipoFalhaNome(TTipoFalha _tipo);

// The digits of a byte text without blanks and without leading zeros: the form in which the
// database keeps the code of a new-form fault. All zeros (or nothing) give an empty text.
QString HexaCompacta(const HexaString &_hexa);

// One raw fault as the scanner reported it, before it is described from the database.
// Fields come from frames as received: any of them may be empty when a frame was short, and
// every reader below then answers as for zero bytes.
class TClassFalha
{
public:
    // The fault's number as the database's scanner IDs count it: old known form, the low
    // seven bits of the fault byte on pages of 128; every other form, the first fault byte on
    // pages of 256. 0 for a fault without bytes.
    quint64 GetID() const;
    // Old known form: 0 when bit 7 of the fault byte is set, else 1. Generic: the high nibble
    // of the status byte. Others: the status byte(s).
    int GetStatusID() const;
    // Generic form only: bit 0 of the status byte marks a code the database does not list.
    bool GetCodReservado() const;
    // Generic form only: the code letter chosen by bits 1-3 of the status byte, then the
    // fault byte and the message byte ("P0301"); empty for every other form.
    QString GetCodPCBU() const;
    // FFalhaHexa without blanks and leading zeros.
    QString GetCodHexaCompacto() const { return HexaCompacta(FFalhaHexa); }
    // The additional-message number; two bytes are read most significant first.
    quint32 GetMsgAdicionalNumero() const { return quint32(HexaToInt(FMsgAdicionalID)); }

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
