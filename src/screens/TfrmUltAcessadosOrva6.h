#pragma once

#include "ScannerFileListScreen.h"
#include "TClassJsonUltAcessado.h"

#include <vector>

// The vehicles and systems the scanner diagnosed last, read from its file "LSYSLOAD.INF" in
// file order. Choosing a line selects that model and system in the menu model and loads the
// system as the systems screen does; once that diagnosis has closed the list is read again,
// since the scanner notes every load.
class TfrmUltAcessadosOrva6 : public ScannerFileListScreen
{
    Q_OBJECT
public:
    TfrmUltAcessadosOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);

    const std::vector<TClassJsonUltAcessado> &Registros() const { return FListUltAcessados; }

protected:
    QString Arquivo() const override;
    TClass_Brisel *Sessao() override;
    void Limpa() override;
    void Carrega(const QByteArray &_Arquivo) override;
    void Erro() override;
    int Linhas() const override { return int(FListUltAcessados.size()); }
    QString Seleciona(int _Row) override;
    void DiagnosticoFechado() override;
    void LeituraFalhou() override;

private:
    void MontaLista();

    std::vector<TClassJsonUltAcessado> FListUltAcessados;
};
