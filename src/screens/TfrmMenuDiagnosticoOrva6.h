#pragma once

#include "DiagnosisSteps.h"
#include "ScreenBase.h"
#include "TMnuTipo.h"

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QPushButton;
class ScreenList;
class TClassConnectionManager;
class TClassMenu;
struct AppObjects;

enum class TMenuOptionTCUI { optionT = 0, optionC = 1, optionU = 2, optionI = 3 };
enum class TSubMenuOption { smSagen_LevelNone = 0, smSagen_Level1 = 1, smSagen_Level2 = 2 };
enum TTestOption {
    toSagenMain = 0,
    toSagenPidsMain = 1,
    toSagenPidsRun = 2,
    toSagenPidsReport = 3,
    toSagenSmart = 4,
    toSagenDTC = 5,
    toDTC = 6,
    toActuators = 7,
    toAdjusts = 8,
    toContinuous = 9,
    toVisualgraph = 10,
    toGraph = 11,
    toInfoCar = 12,
    toEraseDtc = 13,
    // The report of this diagnosis (F7 or its button, from any tab).
    toReport = 14,
};

// The diagnosis menu: the tabs T (tests), C (continuous), U (control unit) and I
// (information) with their options, over the steps that load the system and keep the
// conversation with the scanner alive (DiagnosisSteps). Every option screen opens through
// one opener per option, each a modal call that hands back control when its screen closes;
// the supervision is paused around it.
class TfrmMenuDiagnosticoOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    // Opens the screen of an option; calls _Fechou once that screen has closed.
    using TAbreOpcao = std::function<void(std::function<void()> _Fechou)>;

    TfrmMenuDiagnosticoOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                             std::function<void()> _CarregaSistema, bool _DiagnosticoSGW, QWidget *_Parent = nullptr);
    ~TfrmMenuDiagnosticoOrva6() override;

    // Loads the system (database groups, new diagnosis, T tab, step 8).
    void DownloadDoSistema();
    // Creates the menu for the loaded system, loads it and shows it through ScreenHost, and
    // returns at once (no nested event loop); _AoFechar runs once the menu has closed and
    // been freed (the loading manager's work after the diagnosis).
    static void Abre(AppObjects &_App, bool _DiagnosticoSGW, std::function<void()> _AoFechar = {});

    // Replaces the opener of an option (the default says it is not available yet).
    void SetAbreOpcao(TTestOption _Opcao, TAbreOpcao _Abre);
    // What opens a web page (the default browser; tests record it).
    void SetAbreUrl(std::function<bool(const QString &)> _Abre) { FAbreUrl = std::move(_Abre); }

    // The vehicle-tracking page of _Site for this scanner, vehicle and system: each value
    // Base64 in its own path segment.
    static QString UrlRastreamento(const QString &_Site, int _Idioma, quint32 _Serie, const QString &_Identificador,
                                   int _Modelo, int _Sistema, const QString &_VIN);
    // Reads the VIN when the scanner can and opens the tracking page.
    void AbreRastreamento();
    QPushButton *BotaoRastreamento() const { return FRastreamento; }
    QPushButton *BotaoRelatorio() const { return FRelatorio; }

    DiagnosisSteps &Steps() { return *FSteps; }
    TMenuOptionTCUI TabSelecionada() const { return FTCUIOptionSelected; }
    TSubMenuOption SubMenu() const { return FSubMenuSelected; }
    ScreenList *Lista() const { return FLista; }
    QPushButton *Tab(TMenuOptionTCUI _Tab) const { return FTabs[int(_Tab)]; }
    QWidget *PainelInfo() const { return FPainelInfo; }
    QLabel *VersaoLabel() const { return FVersao; }
    bool OpcaoAberta() const { return FOpcaoAberta; }

    void MostraTab(TMenuOptionTCUI _Tab);
    // The tab's picture: "btnToff" off; on, "btnTon" for passenger cars, "btnTonD" for heavy
    // vehicles, "btnTonG" for generic OBD (likewise C, U, I).
    static QString NomeImagemTab(TMenuOptionTCUI _Tab, bool _Ligada, TMontadoraCategoria _Categoria);
    void EscolheOpcao(int _Opcao);

protected:
    void Back() override;
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void MoveRow(int _Delta) override;
    void LookChanged() override;
    void keyPressEvent(QKeyEvent *_Event) override;

private:
    void MostraSubMenu(TSubMenuOption _Nivel);
    void HabilitaOpcoes(bool _Habilita);
    void AbreOpcao(TTestOption _Opcao);
    void AddItem(const QString &_Key, const QString &_Imagem, int _Opcao);
    void PintaTabs();
    bool TemSagen() const;

    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    std::unique_ptr<DiagnosisSteps> FSteps;
    std::map<int, TAbreOpcao> FAbridores;
    TMenuOptionTCUI FTCUIOptionSelected = TMenuOptionTCUI::optionT;
    TSubMenuOption FSubMenuSelected = TSubMenuOption::smSagen_LevelNone;
    bool FOpcoesHabilitadas = false;
    bool FOpcaoAberta = false;
    // Closes the option screen that is open (set by its opener while it runs).
    std::function<void()> FFechaOpcao;

    QPushButton *FTabs[4] = {};
    QLabel *FTituloLista = nullptr;
    ScreenList *FLista = nullptr;
    QWidget *FPainelInfo = nullptr;
    QLabel *FRotuloVersao = nullptr;
    QLabel *FVersao = nullptr;
    QPushButton *FRastreamento = nullptr;
    QPushButton *FRelatorio = nullptr;
    std::function<bool(const QString &)> FAbreUrl;
    std::vector<EventToken> FTokens;
};
