#pragma once

#include "ScannerFileListScreen.h"
#include "TClassResultadoBuscaAutomatica.h"

class QLabel;

// The scanner's last automatic search, read from its file "LSYSBA.INF": one line per system
// that communicated, with its fault count. Choosing a line selects that model and system in
// the menu model and loads the system as the systems screen does.
class TfrmResultadoBuscaAutomaticaOrva6 : public ScannerFileListScreen
{
    Q_OBJECT
public:
    TfrmResultadoBuscaAutomaticaOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);

    const TClassResultadoBuscaAutomatica &Resultado() const { return FListUltBuscaAutomatica; }

protected:
    QString Arquivo() const override;
    TClass_Brisel *Sessao() override;
    void Limpa() override;
    void Carrega(const QByteArray &_Arquivo) override;
    void Erro() override;
    int Linhas() const override { return int(FListUltBuscaAutomatica.FSISTEMAS_COMUNI.size()); }
    QString Seleciona(int _Row) override;
    void DiagnosticoFechado() override;
    void LeituraFalhou() override;
    void LookChanged() override;

private:
    void MontaLista();

    TClassResultadoBuscaAutomatica FListUltBuscaAutomatica;
    QLabel *FLblData = nullptr;
};
