#pragma once

#include "ScreenBase.h"

#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class TClassHttpLib;
class TClassPathManager;
struct AppObjects;
struct TClassJsonApp;

// The updates screen: the database updates itself at start-up; this screen points the
// technician to the maker's online store, opened in the default browser, and looks for a
// newer program on request, handing it to the external updater.
class TfrmAtualizacoesOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmAtualizacoesOrva6(QString _StoreUrl, QWidget *_Parent = nullptr);

    // What the program update needs; without it the screen shows only the store.
    struct ProgramUpdate
    {
        TClassHttpLib *http = nullptr;
        const TClassPathManager *paths = nullptr;
        QString serverRoot;
        QString versaoAtual;
        QString executavel; // the running executable
        QStringList updaterArgs; // given to the external updater
        std::function<void()> quit; // ends the program once the updater runs
        // Starts the updater detached; the system's unless a test replaces it.
        std::function<bool(const QString &, const QStringList &)> start;
    };
    void SetProgramUpdate(ProgramUpdate _Update);
    // The program's own: its HTTP client, folders, server and version; the updater waits for
    // this process and starts the program again with its arguments.
    static ProgramUpdate ProgramUpdateFor(AppObjects &_App, std::function<void()> _Quit);
    // The hand-off of an accepted newer program (here and at start-up): true when the external
    // updater runs and _Update.quit was called; false with the reason in _Erro.
    static bool IniciaAtualizacaoPrograma(const ProgramUpdate &_Update, const TClassJsonApp &_Descritor,
                                          QString &_Erro);
    // A look for a newer program is under way (it runs beside the window).
    bool Verificando() const { return FVerificando; }

    void Prepare();
    void acnOpenKestStore();
    void acnAtualizarPrograma();
    void acnBack();

    // Opens a web address; the system browser unless a test replaces it.
    std::function<bool(const QString &_Url)> FOpenUrl;

    QString PanelText() const;
    QPushButton *StoreButton() const { return FBtnKestStore; }
    QPushButton *ProgramButton() const { return FBtnOrva6; }
    // 0 the store, 1 the program update.
    int Panel() const { return FPainel; }
    void ShowPanel(int _Panel);

protected:
    void Back() override { acnBack(); }
    void Choose() override;
    void MoveRow(int _Delta) override;

private:
    QString FStoreUrl;
    QWidget *FLayKestStore = nullptr;
    QPushButton *FRetKestStore = nullptr;
    QLabel *FLblTextoKestStore = nullptr;
    QPushButton *FBtnKestStore = nullptr;
    QPushButton *FRetOrva6 = nullptr;
    QWidget *FLayOrva6 = nullptr;
    QPushButton *FBtnOrva6 = nullptr;
    void ResultadoVerificacao(const std::optional<TClassJsonApp> &_Novo, const QString &_Erro);

    ProgramUpdate FUpdate;
    int FPainel = 0;
    bool FVerificando = false;
};
