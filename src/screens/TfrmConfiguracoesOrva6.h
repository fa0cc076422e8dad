#pragma once

#include "ScreenBase.h"
#include "TTipoIdioma.h"

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TClass_Brisel;

// The settings screen: the connected scanner's identity and versions, and the program's
// language. A new language applies from the next start, so confirming one ends the program.
//
// Keys: Tab and Shift+Tab switch the tabs (on the scanner tab, which has nothing else to
// move, Down opens the languages tab). On the languages tab Left and Right move the choice by one, Up and
// Down by a row of the flag grid, Enter confirms; the chosen flag is framed.
class TfrmConfiguracoesOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmConfiguracoesOrva6(QWidget *_Parent = nullptr);

    // Fills the scanner tab from _Brisel (nothing connected: the fields stay empty).
    void UpdateInfoMeuBrisel(TClass_Brisel *_Brisel);

    void acnTabMeuBS();
    void acnTabIdiomas();
    void acnSelectLanguage(int _Indice);
    void acnConfirmaIdioma();
    void acnBack();

    // Ends the program after a language change (the caller's exit sequence).
    std::function<void()> FEventQuit;

    TTipoIdioma IdiomaTemporario() const { return FIdiomaTemporario; }
    bool TabIdiomasShown() const;
    QPushButton *ConfirmButton() const { return FImgConfirmaIdioma; }
    QString FieldText(const QString &_Name) const;
    bool FieldShown(const QString &_Name) const;
    QString SelecioneIdiomaText() const;
    // Flags per row of the languages grid.
    static constexpr int kFlagsPerRow = 4;

protected:
    void Back() override { acnBack(); }
    void MoveHighlight(int _Delta) override;
    void MoveRow(int _Delta) override;
    void Choose() override;
    bool focusNextPrevChild(bool _Next) override;

private:
    QLineEdit *AddField(class QGridLayout *_Grid, const QString &_Name, const QString &_Caption);
    void PaintFlags();

    TTipoIdioma FIdiomaTemporario = TTipoIdioma::Portugues;
    QPushButton *FTabMeuBS = nullptr;
    QPushButton *FTabIdiomas = nullptr;
    QWidget *FLayMeuBS = nullptr;
    QWidget *FLayIdiomas = nullptr;
    std::array<QToolButton *, QtdIdiomas> FFlags{};
    QLabel *FLblSelecioneIdioma = nullptr;
    QPushButton *FImgConfirmaIdioma = nullptr;
};
