#pragma once

#include "DiagnosisSteps.h"
#include "EventSlot.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TClassConnectionManager;
class TClass_Brisel;
class TClassMenu;
class TListaFalhasDTB;
class V1_ReportSagenClass;

// The AI options of the diagnosis menu on the menu's step timer: the scanner's own analysis
// (66 02 then 66 03 under a progress dialog), its parameter report, and the request key of
// the cloud text built from the faults and the out-of-range parameters (reading the faults
// and running the analysis first when there are none yet). The supervision stays paused from
// the start of such a flow until it ends, whichever way it ends; the screens themselves are
// opened by the menu through the hooks.
class AiAnalysisSteps
{
public:
    enum TControlStateAfterSagen { adOpenIAPids = 0, adCheckDTC = 1 };
    // The steps of the menu's step timer that belong here.
    enum Passo {
        psDepoisAnalise = 2,
        psRelatorioPids = 3,
        psRequisicao = 4,
        psAssistente = 5,
        psAnalise = 6,
        psVerificaPids = 10,
        psVerificaFalhas = 11,
        psLeFalhas = 12,
    };
    static bool EhPasso(int _Passo);
    static constexpr int kPausaEntreAnalisesMs = 1000;
    // Out-of-range parameters the request key carries at most.
    static constexpr int kMaxPidsChave = 5;

    // _Vai arms the menu's step timer with a step.
    AiAnalysisSteps(DiagnosisSteps &_Steps, TClassConnectionManager &_Conexao, TClassMenu &_Menu,
                    std::function<void(int)> _Vai);
    ~AiAnalysisSteps();
    AiAnalysisSteps(const AiAnalysisSteps &) = delete;
    AiAnalysisSteps &operator=(const AiAnalysisSteps &) = delete;

    // Runs the analysis (an injection system asks for the engine conditions first); then
    // opens the parameter report.
    void ExecutaAnalise();
    // The last analysis' report; without one, offers to run it.
    void UltimaAnalise();
    // The cloud text of the faults and out-of-range parameters, read first when missing.
    void Assistente();
    // The menu closes: whatever runs here stops.
    void Cancela();
    void Passo(int _Passo);

    bool Ocupado() const { return FOcupado; }
    const QString &GetParamChatGPT() const { return FParamChatGPT; }

    // The request key: language, serial, system, model, the faults' title numbers and codes,
    // and the first out-of-range parameters of the report, each Base64 in its own segment.
    static QString MontaChave(int _Idioma, quint32 _Serie, int _Sistema, int _Modelo, const TListaFalhasDTB &_Falhas,
                              const std::vector<V1_ReportSagenClass> &_Pids);

    // Hooks given by the menu: open the parameter report and the cloud-text screen (each
    // pauses the supervision for as long as its screen is open).
    std::function<void()> FAbreRelatorioPids;
    std::function<void()> FAbreAssistente;
    // Whether the internet answers; may answer later (off the UI thread). Unassigned: offline.
    std::function<void(std::function<void(bool _Online)>)> FVerificaInternet;
    // The database language index of the request key (0 in homologation). Unassigned: the
    // dictionary's language.
    std::function<int()> FIdioma;

private:
    void PedeAnalise();
    void Analise();
    // RequestSAGENType(_Tipo) after _PausaMs; false when the flow ended here (refused, closing
    // or gone).
    bool PedeTipo(TClass_Brisel &_B, int _Tipo, int _PausaMs);
    // A confirmation: OK goes on with _Sim; Cancel, or a menu closing meanwhile, ends the flow
    // with "operacaoCancelada".
    void Pergunta(const QString &_Titulo, const QString &_Texto, std::function<void()> _Sim);
    void FalhaAnalise(const QString &_Log);
    void Progresso(int _Total, int _Valor);
    void LeFalhas();
    void Requisicao();
    void AbreTela(const std::function<void()> &_Abre);
    void Termina(bool _EscondeStatus = true);
    void Informa(const QString &_Key);
    bool Fechando() const;

    DiagnosisSteps &FSteps;
    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    std::function<void(int)> FVai;
    TControlStateAfterSagen FAfterSagen = adOpenIAPids;
    QString FParamChatGPT;
    bool FOcupado = false;
    bool FLendoFalhas = false;
    qint64 FMaxProgresso = -1;
    std::unique_ptr<DiagnosisSteps::Pausa> FPausa;
    EventToken FTokenProgresso;
    EventToken FTokenFalhas;
    std::shared_ptr<bool> FVivo = std::make_shared<bool>(true);
};
