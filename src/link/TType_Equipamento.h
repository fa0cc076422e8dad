#pragma once

#include <QString>

// Scanner models, by the ordinal the scanner reports.
enum class TType_Equipamento : quint8 {
    VersaoDesc,
    VersaoDesc2,
    VersaoDesc3,
    BriselV2,
    BriselV3,
    Marvane2,
    BriselTelvo,
    BriselPad,
    BriselV4,
    BriselPad2,
    BriselV5,
    BriselPad3,
    BriselV5X,
    BriselPad3X,
    BriselV6,
    BriselV6S,
};

enum class TFamiliaEquipamento { Nenhuma, V3, V4, V5, V6 };

// Label and family of a reported ordinal; an unknown ordinal is "Desconhecido", no family.
QString TipoEquipamentoLabel(int _ordinal);
TFamiliaEquipamento FamiliaEquipamento(int _ordinal);
// Whether this program works with the model, and with its firmware version (the scanner's
// four digits as a number).
bool TipoEquipamentoAceito(int _ordinal);
bool FirmwareEquipamentoAceito(int _ordinal, int _firmware);
// Whether the model's firmware offers the file read C4 (_c6 false) or C6 (true).
bool ComandoArquivoAplicavel(int _ordinal, int _firmware, bool _c6);
// "V3".."V6", or "none".
QString FamiliaEquipamentoNome(TFamiliaEquipamento _familia);
// The enumeration name ("BriselV6"), or the ordinal as text when unknown.
QString TipoEquipamentoNome(int _ordinal);
