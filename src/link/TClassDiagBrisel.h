#pragma once

#include "HexaString.h"
#include "TClassFalha.h"
#include "TClass_Brisel.h"
#include "TTypeConexao.h"

#include <memory>
#include <vector>

class Clock;

// One diagnosis connection: owns the scanner session and turns the scanner's fault frames
// into raw fault records, kept until the next fault request or clear.
class TClassDiagBrisel
{
public:
    explicit TClassDiagBrisel(std::unique_ptr<TClass_Brisel> _brisel);
    ~TClassDiagBrisel();
    TClassDiagBrisel(const TClassDiagBrisel &) = delete;
    TClassDiagBrisel &operator=(const TClassDiagBrisel &) = delete;

    TClass_Brisel &Brisel() { return *FBrisel; }
    const std::vector<TClassFalha> &ListaFalhas() const { return FListaFalhas; }
    void LimpaFalhas() { FListaFalhas.clear(); }

    // Empty the fault list, then ask the scanner.
    bool SolicitaFalhas();
    bool ApagaFalhas();

    // Diagnostic text from the scanner session, forwarded.
    EventSlot<const QString &> Event_DebugStatus;

    // One fault frame (command byte and data) into records at the end of the list. Counts
    // and lengths come from the scanner: a record whose bytes the frame does not hold is
    // dropped and logged, never read past the data.
    void DecodificaFalhas(quint8 _Comando, const HexaString &_Value);

private:
    void Init();
    void Adiciona(const TClassFalha &_falha);

    std::vector<TClassFalha> FListaFalhas;
    EventToken FFalhas;
    EventToken FDebugStatus;
    std::unique_ptr<TClass_Brisel> FBrisel; // last: freed first, the list it reports into lives on
};
