#pragma once

#include "EventSlot.h"
#include "FaultReportSender.h"
#include "ScreenBase.h"
#include "StepTimer.h"
#include "TClassInfoUCE.h"
#include "TfrmRelatorioInfoOrva6.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class Clock;
class DiagnosisJournal;
class DiagnosisSteps;
class QLabel;
class QPushButton;
class ScreenList;
class TClassConnectionManager;
class TClassMenu;
class TClass_FalhasManager;
class TListaFalhasDTB;
class WorkshopAssistant;

// The action button highlighted on the fault screen.
enum class TTypeOpcaoFalhas { ouNone = 0, ouRelatorio = 1, ouKestParts = 2, ouTuvora = 3 };

// The faults of the loaded system, five per page: code, description with the additional
// message, and the state, each line in the colour of its state. From here the technician
// sends a fault report, opens the parts shop for these faults or asks the workshop assistant
// about one of them.
//
// The reading belongs to the diagnosis menu's one fault manager: the screen asks it for the
// faults and listens to its list-ready event while open; it never frees it. Pages turn and the
// screen closes on its step timer.
class TfrmFalhasOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    static constexpr int FQtdLinhas = 5;
    static constexpr int FQtdItensPorPagina = 5;
    enum Passo { psProcessa = 0, psProxima = 1, psAnterior = 2, psFecha = 3 };

    TfrmFalhasOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, TClass_FalhasManager &_Falhas,
                    int _Sistema, Clock &_Clock, QWidget *_Parent = nullptr);
    ~TfrmFalhasOrva6() override;

    // Keeps the ECU lines and asks the fault manager for the faults; the screen fills itself
    // when the list is ready.
    void Prepare(const std::vector<TClassInfoUCE> &_InfoUCE);

    // The diagnosis menu's opener of the fault option: opens this screen over the menu with
    // its ECU lines and runs _Fechou once it has closed.
    static std::function<void(std::function<void()> _Fechou)> Abridor(TClassConnectionManager &_Conexao,
                                                                      TClassMenu &_Menu, DiagnosisSteps &_Steps,
                                                                      Clock &_Clock,
                                                                      std::shared_ptr<FaultReportSender> _Relatorio = {},
                                                                      std::shared_ptr<WorkshopAssistant> _Assistente = {});

    // The parts shop for this scanner, system, model and faults: each value Base64 in its own
    // path segment, lists joined with "&" ("-1" for no faults).
    static QString UrlKestParts(const QString &_Site, int _Idioma, const QString &_Serie,
                                const QString &_Identificador, int _Sistema, int _Modelo,
                                const TListaFalhasDTB &_Falhas);
    // "003/012 - Código: P0300": position and total with three digits at least.
    static QString TextoLinha(int _Indice, int _Total, const QString &_Codigo);
    // The colour of a line by the fault's state number, and of the no-fault line.
    static QColor CorStatus(quint32 _StatusID);
    static QColor CorSistemaOk();

    // Where the report and the workshop assistant go (the defaults say they are not available
    // in this version).
    void SetRelatorio(std::shared_ptr<FaultReportSender> _Relatorio) { FRelatorio = std::move(_Relatorio); }
    void SetAssistente(std::shared_ptr<WorkshopAssistant> _Assistente) { FAssistente = std::move(_Assistente); }
    // What opens a web page (the default browser; tests record it).
    void SetAbreUrl(std::function<bool(const QString &)> _Abre) { FAbreUrl = std::move(_Abre); }
    // Where the readings and the report data are noted (the diagnosis menu's journal).
    void SetDiario(std::weak_ptr<DiagnosisJournal> _Diario) { FDiario = std::move(_Diario); }
    // The year the report data count from (the calendar's by default).
    void SetAnoAtual(int _Ano) { FAnoAtual = _Ano; }

    void acnNextPage();
    void acnPrevPage();
    void acnKestParts();
    void acnRelatorio();
    void acnTuvora();

    int Page() const { return FPage; }
    int PageCount() const { return FPageCount; }
    TTypeOpcaoFalhas OpcaoEscolhida() const { return FOpcaoEscolhida; }
    ScreenList *Lista() const { return FLista; }
    QLabel *Subtitulo() const { return FSubtitulo; }
    QLabel *Pagina() const { return FPagina; }
    QPushButton *BotaoAnterior() const { return FPrev; }
    QPushButton *BotaoProxima() const { return FNext; }
    QPushButton *BotaoRelatorio() const { return FBtnRelatorio; }
    QPushButton *BotaoKestParts() const { return FBtnKestParts; }
    QPushButton *BotaoTuvora() const { return FBtnTuvora; }
    TfrmRelatorioInfoOrva6 *RelatorioInfo() const { return FRelatorioInfo; }
    const std::vector<TClassInfoUCE> &InfoUCE() const { return FInfoUCE; }
    StepTimer &TmrControl() { return FTmrControl; }
    // The address the parts shop opens now, or empty when no scanner is known.
    QString EnderecoKestParts() const;

protected:
    void Back() override;
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void MoveRow(int _Delta) override;
    // Page Up (-1) turns forward and Page Down (+1) back.
    void TurnPage(int _Delta) override { _Delta < 0 ? acnNextPage() : acnPrevPage(); }
    void LookChanged() override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;
    // Tab and Shift+Tab walk the three action buttons in their order, so that the workshop
    // assistant, which Left and Right do not reach, is there for the keyboard too.
    bool focusNextPrevChild(bool _Next) override;
    void hideEvent(QHideEvent *_Event) override;

private:
    void tmrControlTimer(int _Passo);
    void ListaPronta();
    void ShowPage(int _Page);
    void Destaca(TTypeOpcaoFalhas _Opcao);
    void GeraRelatorio(const FaultReportSender::Dados &_Dados);
    void AbreRelatorioInfo();

    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    TClass_FalhasManager &FFalhas;
    TListaFalhasDTB &FListaFalhasDTB;
    int FSistema;
    std::vector<TClassInfoUCE> FInfoUCE;
    int FPage = 0;
    int FPageCount = -1;
    int FAnoAtual = 0;
    TTypeOpcaoFalhas FOpcaoEscolhida = TTypeOpcaoFalhas::ouNone;
    StepTimer FTmrControl;
    EventToken FTokenLista;
    std::shared_ptr<FaultReportSender> FRelatorio;
    std::shared_ptr<WorkshopAssistant> FAssistente;
    std::function<bool(const QString &)> FAbreUrl;
    std::weak_ptr<DiagnosisJournal> FDiario;
    QPointer<TfrmRelatorioInfoOrva6> FRelatorioInfo;

    QLabel *FSubtitulo = nullptr;
    QLabel *FPagina = nullptr;
    ScreenList *FLista = nullptr;
    QPushButton *FPrev = nullptr;
    QPushButton *FNext = nullptr;
    QPushButton *FBtnRelatorio = nullptr;
    QPushButton *FBtnTuvora = nullptr;
    QPushButton *FBtnKestParts = nullptr;
};
