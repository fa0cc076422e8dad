/*
 * Collects what one diagnosis did, for its report: the selected vehicle, the report data typed by
 * the technician, each fault reading and erase with its time, the latest live values and each test
 * run. Every note takes its time from the clock function given at construction, so a caller can
 * supply fixed times instead of the system's. An erase is tied to the reading before it by
 * counting readings, not by comparing times.
 */
#include "DiagnosisJournal.h"

#include "TClassMenu.h"
#include "TClassParamManager.h"
#include "TListaFalhasDTB.h"

// An empty function falls back to the system clock, so FNow can be called for every note.
DiagnosisJournal::DiagnosisJournal(std::function<QDateTime()> _Now)
    : FNow(_Now ? std::move(_Now) : [] { return QDateTime::currentDateTime(); })
{
    FStarted = FNow();
}

void DiagnosisJournal::Start(const TClassMenu &_Menu)
{
    // The start time is renewed on each call, but a vehicle field is overwritten only when its
    // level is selected; a field set by an earlier Start stays when that level has no selection
    // now.
    FStarted = FNow();
    if (const TClassMontadora *m = _Menu.MontadoraSelecionada())
        FVehicle.make = m->FNome;
    if (const TClassGrupoModelo *g = _Menu.GrupoSelecionado())
        FVehicle.modelGroup = g->FNome;
    if (const TClassModelo *m = _Menu.ModeloSelecionado()) {
        FVehicle.model = m->FNome;
        FVehicle.modelId = int(m->FID);
    }
    if (const TClassAssocSistema *s = _Menu.SistemaSelecionado()) {
        FVehicle.system = s->FNome;
    }
}

void DiagnosisJournal::SetReportData(const QString &_Plate, const QString &_Year, const QString &_Odometer,
                                     const QString &_Vin)
{
    // Blank or whitespace-only values are ignored and kept values are trimmed, so a second call
    // with an empty plate keeps the plate given before.
    const auto guarda = [](QString &_Campo, const QString &_Valor) {
        if (!_Valor.trimmed().isEmpty())
            _Campo = _Valor.trimmed();
    };
    guarda(FVehicle.plate, _Plate);
    guarda(FVehicle.year, _Year);
    guarda(FVehicle.odometer, _Odometer);
    guarda(FVehicle.vin, _Vin);
}

void DiagnosisJournal::FaultsRead(const TListaFalhasDTB &_Faults)
{
    FaultReading leitura;
    leitura.when = FNow();
    for (const auto &f : _Faults.Lista())
        leitura.faults.push_back({f->FFalhaPC, f->GetDescMsgAdic(), f->FStatusDesc});
    FReadings.push_back(std::move(leitura));
}

void DiagnosisJournal::FaultsErased(bool _Confirmed)
{
    Erase e;
    e.when = FNow();
    e.confirmed = _Confirmed;
    // What was there to erase: the last reading, unless an erase already came after it (by
    // count: two notes can share a time).
    if (FReadings.size() > FLeiturasAoApagar)
        e.faults = FReadings.back().faults;
    // Example: two readings, then an erase (2 > 0, so the second reading's faults are copied and
    // the count becomes 2), then another erase (2 is not > 2, so it records no faults).
    FLeiturasAoApagar = FReadings.size();
    FErases.push_back(std::move(e));
}

void DiagnosisJournal::LiveValues(const TClassParamManager &_Manager)
{
    std::vector<LiveValue> valores;
    for (int i = 0; i < _Manager.GetParamCount(); ++i) {
        const TClassParamContinuo *p = _Manager.GetParamByIndex(i);
        if (!p || p->ValueHex().isEmpty())
            continue;
        valores.push_back({p->FTitulo, _Manager.TextoValor(*p), p->FTituloUnidade});
    }
    // A poll that found no read values leaves the previous live values in place rather than
    // clearing them.
    if (!valores.empty())
        FLive = std::move(valores);
}

void DiagnosisJournal::TestRan(const QString &_Title, bool _Adjustment, Outcome _Outcome)
{
    FTests.push_back({FNow(), _Title, _Adjustment, _Outcome});
}

bool DiagnosisJournal::NothingDone() const
{
    return FReadings.empty() && FErases.empty() && FLive.empty() && FTests.empty();
}

QString DiagnosisJournal::VehicleName() const
{
    QStringList partes;
    for (const QString &p : {FVehicle.make, FVehicle.model})
        if (!p.trimmed().isEmpty())
            partes << p.trimmed();
    return partes.join(QLatin1Char(' '));
}
