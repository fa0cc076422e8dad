#pragma once

#include "EventSlot.h"
#include "ScreenBase.h"
#include "StepTimer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct AppObjects;
class QVBoxLayout;
class ScannerFileReader;
class ScreenList;
class TClass_Brisel;
class TClass_ChargeManager;

// A list read from one of the scanner's files, a step at a time under the progress dialog,
// whose lines load a system as the systems screen does (the recently accessed vehicles, the
// last automatic search). The screen owns the reading; each kind of list says which file,
// how it reads and shows, and how a line selects its model and system.
class ScannerFileListScreen : public ScreenBase
{
    Q_OBJECT
public:
    // The steps of the reading.
    enum TPasso { kPassoLer = 2, kPassoRecebe = 4, kPassoErro = 10 };

    ~ScannerFileListScreen() override;

    // Empties the list and reads the file again.
    void Prepare();

    ScreenList *Lista() const { return FLista; }
    // The reading runs on this timer (tests drive it on the manual clock).
    StepTimer &TmrControl() { return FTmrControl; }
    // The list is read and shown.
    bool Carregada() const { return FCarregada; }
    // Loads the system of line _Row.
    void Escolhe(int _Row);

protected:
    // _Nome names the list; _Detalhe is the size of its second line in design units (scaled
    // here: a subclass cannot scale before this base exists); _AoFechar the result the screen
    // closes with after a message that ends it.
    ScannerFileListScreen(AppObjects &_App, TClass_ChargeManager &_Charge, const QString &_Nome, double _Detalhe,
                          int _AoFechar, QWidget *_Parent);

    // The file read.
    virtual QString Arquivo() const = 0;
    // The session to read from, or null: the reading ends in Erro().
    virtual TClass_Brisel *Sessao();
    // Forgets what was read.
    virtual void Limpa() = 0;
    // The whole file: shows it (then calls Mostrada()), or says why not.
    virtual void Carrega(const QByteArray &_Arquivo) = 0;
    // The file could not be read (no session, no file, a failed transfer).
    virtual void Erro() = 0;
    // How many lines can be chosen.
    virtual int Linhas() const = 0;
    // Selects line _Row's model and system in the menu model: an empty text, or the key of
    // the message that says why not.
    virtual QString Seleciona(int _Row) = 0;
    // A diagnosis started here has closed and the screen is on top again.
    virtual void DiagnosticoFechado() = 0;
    // A transfer that started and failed, before Erro().
    virtual void LeituraFalhou() {}

    // The list is on screen: the progress goes, the keys choose.
    void Mostrada();
    // Ends the reading and shows _Chave titled "Informacao"; closing it closes the screen.
    void Mensagem(const QString &_Chave);
    // Closes the screen once the message it shows is closed.
    std::function<void(int)> FechaAoConfirmar();
    QVBoxLayout *Corpo() const { return FCorpo; }

    void Back() override;
    void Choose() override;
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

    AppObjects &FApp;
    TClass_ChargeManager &FCharge;

private:
    void tmrControlTimer(int _Passo);
    void Ler();
    void Recebe();
    void AposFecharDiagnostico();
    void ErroCarga(const QString &_Chave);

    StepTimer FTmrControl;
    std::unique_ptr<ScannerFileReader> FLeitor;
    const int FAoFechar;
    bool FCarregada = false;
    // A load started here: the loading manager's events are for this screen.
    bool FCargaPropria = false;
    EventToken FTokenAfterClose;
    EventToken FTokenError;
    EventToken FTokenDiagDestroyed;
    QVBoxLayout *FCorpo = nullptr;
    ScreenList *FLista = nullptr;
};
