#pragma once

#include "ScreenBase.h"
#include "StepTimer.h"
#include "TClassJsonApp.h"
#include "TfrmAtualizacoesOrva6.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct AppObjects;
class QLabel;

// The start-up screen: a 25 ms step machine that creates the process-wide managers and
// brings folders, configuration, update bookkeeping, dictionary and database up to date
// before the main menu is usable. It reports the end through FEventResultInit(true); every
// failure shows its message and ends the program through FEventQuit once it is closed.
class TfrmInicialOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    static constexpr int kStepIdle = 0;
    static constexpr int kStepCriacao = 1;
    static constexpr int kStepAtualizacaoPrograma = 2;
    static constexpr int kStepBancoDados = 3;
    static constexpr int kStepFim = 4;

    explicit TfrmInicialOrva6(AppObjects &_App, QWidget *_Parent = nullptr);
    ~TfrmInicialOrva6() override;

    // Step 1 on the timer; the caller sets FEventResultInit (and FEventQuit) first.
    void Init();

    std::function<void(bool _Ok)> FEventResultInit;
    // Ends the program after a start-up failure.
    std::function<void()> FEventQuit;

    StepTimer &Timer() { return FTmrControl; }
    const std::optional<TClassJsonApp> &JsonAutoUpdateWin() const { return FJsonAutoUpdateWin; }
    // What the hand-off of an accepted newer program needs; the program's own (ending through
    // FEventQuit) unless a test replaces it.
    void SetProgramUpdate(TfrmAtualizacoesOrva6::ProgramUpdate _Update) { FProgramUpdate = std::move(_Update); }

protected:
    void Back() override {}

private:
    void RunStep(int _Step);
    void Step1();
    void Step2();
    void Step3();
    void Step4();
    void ErroFinaliza(const QString &_Erro, const QString &_Tag);
    // After a failed fetch: the data already here is complete, so start-up can go on.
    bool DadosLocaisCompletos() const;
    // No data of an earlier start: the service-pack file or the dictionary is missing.
    bool PrimeiraInicializacao() const;
    int IdiomaBanco() const;
    void Status(const QString &_Key);

    AppObjects &FApp;
    StepTimer FTmrControl;
    std::optional<TClassJsonApp> FJsonAutoUpdateWin;
    std::optional<TfrmAtualizacoesOrva6::ProgramUpdate> FProgramUpdate;
    QLabel *FStatus = nullptr;
    bool FFinalizando = false;
};
