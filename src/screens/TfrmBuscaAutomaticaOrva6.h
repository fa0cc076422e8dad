#pragma once

#include "EventSlot.h"
#include "ScreenBase.h"
#include "StepTimer.h"
#include "TClassBuscaCategoriaList.h"

#include <functional>

struct AppObjects;
class QLabel;
class ScreenList;
class TClassAssocSistema;
class TClassMenu;
class TClass_Brisel;

// The automatic search: the scanner visits the systems of the work list one by one. The
// program hands it the vehicle's names once, then each system's name, year range and data,
// and waits (at most 61 s) for the scanner's second acknowledgement of 65 that ends that
// system. The scanner keeps the result; FEventEndBA opens it once the search is over, also
// after a cancel.
class TfrmBuscaAutomaticaOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    enum TPasso {
        kPassoProcessa = 0,
        kPassoConexao = 1,
        kPassoEventos = 2,
        kPassoInfo1 = 3,
        kPassoInfo2 = 4,
        kPassoCategoria = 5,
        kPassoData = 6,
        kPassoMontadora = 7,
        kPassoGrupo = 8,
        kPassoModelo = 9,
        kPassoSistema = 10,
        kPassoAno = 11,
        kPassoInfoSistema = 12,
        kPassoAguardaFim = 13,
        kPassoProximo = 14,
        kPassoFinaliza = 15,
        kPassoFecha = 16
    };
    static constexpr qint64 kTimeoutSistemaMs = 61000;
    static constexpr int kAdaptadorPadrao = 86;
    static constexpr int kAdaptadorCanFD = 85;
    static constexpr int kPrimeiroGrupoAdaptador = 200;

    // Whether a system on _Sistema's adapter can be searched: a single adapter the database
    // knows that is the OBD cable (86, or one named "OBD"), or the CAN FD adapter when
    // _CanFdPronto says a connected X-family scanner has CAN FD programmed.
    static bool Pesquisavel(const TClassAssocSistema &_Sistema, TClassMenu &_Menu,
                            const std::function<bool()> &_CanFdPronto);

    explicit TfrmBuscaAutomaticaOrva6(AppObjects &_App, QWidget *_Parent = nullptr);
    ~TfrmBuscaAutomaticaOrva6() override;

    // Offers one system; it joins the work list only when it can be searched.
    bool AddSistema(TClassAssocSistema &_Sistema);
    // Starts the search.
    void Prepare();

    // Called once the search has ended normally or was cancelled.
    std::function<void()> FEventEndBA;

    const TClassBuscaCategoriaList &Categorias() const { return FCategoriasList; }
    int QtdTotal() const { return FQtdTotal; }
    int IndexGeral() const { return FIndexGeral; }
    StepTimer &TmrControl() { return FTmrControl; }
    ScreenList *Lista() const { return FLista; }

protected:
    void Back() override;
    void LookChanged() override;

private:
    void tmrControlTimer(int _Passo);
    void Conexao();
    void Info(const QString &_Chave, int _Passo, int _Proximo);
    void Categoria();
    // Sends one of the search's texts; a refusal ends the search.
    void Define(int _SubComando, const QString &_Log, const QString &_Valor, int _Proximo);
    void InfoSistema();
    void AguardaFim();
    void Proximo();
    void Finaliza();
    void Fecha();
    void Cancela(const QString &_Log);
    TClass_Brisel *Brisel() const;
    TClassAssocSistema *SistemaAtual() const;
    QString TituloProgresso() const;
    bool CanFdPronto();

    AppObjects &FApp;
    TClassBuscaCategoriaList FCategoriasList;
    int FQtdTotal = 0;
    int FIndexGeral = 0;
    int FCategoriaIndex = 0;
    int FSistemaIndex = 0;
    bool FCancelar = false;
    qint64 FTimeoutStatus = 4000;
    qint64 FInicioTimer = 0;
    qint64 FDtIniAguardaTimeout = 0;
    bool FAguardaConexao = false;
    StepTimer FTmrControl;
    EventToken FTokenEndAutoSearch;
    EventToken FTokenAfterConnect;
    EventToken FTokenDiagDestroyed;
    ScreenList *FLista = nullptr;
    QLabel *FLblInfo = nullptr;
};
