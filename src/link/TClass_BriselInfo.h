#pragma once

#include "HexaString.h"
#include "TEstadoSessaoBrisel.h"
#include "TTypeListaFrame.h"
#include "TType_Equipamento.h"

class TClass_Brisel;
class TClass_BriselNucleo;

// Who the scanner is: its information block (72) and serial number (69), kept for a few
// seconds and never asked while a protocol is active, so that a diagnosis is not disturbed;
// also CAN FD, the program package, the diagnosis count and the ECU code.
class TClass_BriselInfo
{
public:
    TClass_BriselInfo(TClass_BriselNucleo &_nucleo, TEstadoSessaoBrisel &_estado, TClass_Brisel &_eventos);

    static constexpr qint64 kIdadeMaxDados72Ms = 5000;
    static constexpr qint64 kIdadeMaxDados69Ms = 10000;

    QString GetVersaoFirmware();
    int GetTipoEquipamentoOrdinal();
    TType_Equipamento GetTipoEquipamento();
    QString GetTipoEquipamentoLabel();
    TFamiliaEquipamento GetFamilia();
    int GetVersaoServicePack();
    QString GetIdioma();
    QString GetUUID();
    QString GetDataUltAtualizacao();
    QString GetDataHoraV4();
    quint32 GetNrSerie();
    bool GetCanFD_OK();
    bool GetCheckC4CommandApplicable();
    bool GetCheckC6CommandApplicable();
    QString GetVersaoFLX();
    int GetQtdDiagnosticos();
    void GetUCE();

    // Forgets the block in use (a new connection or a reset); the cache stays.
    void LimpaDados72() { FDados72.clear(); }

private:
    // Refreshes FDados72; its data, or empty when there is no information block.
    QByteArray Dados72();
    // Whether the firmware of the scanner's family offers C4 (false) or C6 (true).
    bool FirmwareAplicavel(bool _c6);

    TClass_BriselNucleo &FNucleo;
    TEstadoSessaoBrisel &FEstado;
    TClass_Brisel &FEventos;
    TTypeFrameBrisel FDados72;
    TTypeFrameBrisel FLastDados72;
    qint64 FLastDados72DT = -1;
    HexaString FLastDados69;
    qint64 FLastDados69DT = -1;
};
