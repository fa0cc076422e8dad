#pragma once

#include "HexaString.h"
#include "TTypeListaFrame.h"
#include "V1_Dtc_SagenClass.h"
#include "V1_ReportSagenClass.h"

#include <vector>

class TClass_Brisel;
class TClass_BriselNucleo;

// The AI-diagnosis exchange (command 66): whether the scanner offers it, the analysis asked
// for, and the fault and parameter records the scanner sends back in 0x66 frames.
class TClass_BriselSagen
{
public:
    TClass_BriselSagen(TClass_BriselNucleo &_nucleo, TClass_Brisel &_eventos);

    bool RequestCheckSAGEN(int _modelFlxID, int _modelID, int _systemID);
    bool RequestSAGENType(int _typeID);
    // A 0x66 frame the scanner sent on its own.
    void TrataFrame(const TTypeFrameBrisel &_frame, const QByteArray &_dados);
    int QtdPidOutRange() const;
    void LimpaPids() { FPidSagenList.clear(); }

    bool Available() const { return FSagenAvailable; }
    const std::vector<V1_Dtc_SagenClass> &DtcList() const { return FDtcSagenList; }
    const std::vector<V1_ReportSagenClass> &PidList() const { return FPidSagenList; }

    // What the scanner may send more of in one analysis than a real one ever does.
    static constexpr size_t kMaxRegistros = 1024;

private:
    TClass_BriselNucleo &FNucleo;
    TClass_Brisel &FEventos;
    bool FSagenAvailable = false;
    std::vector<V1_Dtc_SagenClass> FDtcSagenList;
    std::vector<V1_ReportSagenClass> FPidSagenList;
};
