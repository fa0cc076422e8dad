#pragma once

#include "EntryDialogBase.h"
#include "TTipoEntradaDadosBrisel.h"

#include <vector>

// The scanner's data-entry dialog: the scanner chooses kind and subkind by their positions
// in the kind table, the length and, for decimal numbers, the number of decimals.
class TfrmEntradaDadosBriselOrva6 : public EntryDialogBase
{
    Q_OBJECT
public:
    TfrmEntradaDadosBriselOrva6();

    // Selects kind and subkind by position and the length. A request the table cannot hold
    // (a position outside it, a negative length, decimals that leave no room for the
    // comma) is refused: false, with the reason in _Erro, and nothing changed.
    bool SolicitaInfo(int _Tipo, int _SubTipo, int _Qtd, int _QtdDecimais, QString &_Erro);
    // Title, message, preset value (cut at its first zero character) and button captions,
    // all translated here; an empty _btn02 hides the right button.
    void UpdateText(const QString &_title, const QString &_msg, const QString &_preValue, const QString &_btn01,
                    const QString &_btn02);

    TTipoEntradaDadosBriselEnum Tipo() const { return FTipo; }
    TSubTipoEntradaDadosBriselEnum SubTipo() const { return FSubTipo; }
    int QtdChar() const { return FQtdChar; }
    int QtdDecimais() const { return FQtdDecimais; }
    const std::vector<TTipoEntradaDadosBrisel> &TiposList() const { return FTiposList; }

    static QString LoggedValue(TTipoEntradaDadosBriselEnum _Tipo, const QString &_Value);

protected:
    bool Fits(QChar _Char) const override;
    EntryValidation::Outcome Check(const QString &_Text) override;
    void LogAccepted(const QString &_Value) override;
    void ShowRefusal(const EntryValidation::Outcome &_Outcome) override;

private:
    std::vector<TTipoEntradaDadosBrisel> FTiposList;
    TTipoEntradaDadosBriselEnum FTipo = TTipoEntradaDadosBriselEnum::ted_None;
    TSubTipoEntradaDadosBriselEnum FSubTipo = TSubTipoEntradaDadosBriselEnum::sted_None;
    int FQtdChar = 0;
    int FQtdDecimais = 0;
};
