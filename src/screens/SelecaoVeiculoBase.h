#pragma once

#include "ScreenBase.h"

#include <memory>

struct AppObjects;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class TClass_ChargeManager;

// What the vehicle-selection screens share: the process-wide objects they pass down, the
// Home and Search buttons beside the content, and the keys of the whole chain (Home, Ctrl+F
// or Ctrl+L for the search, Escape or Backspace back). Home is carried back as a result:
// each screen that sees it from the screen it opened closes with it too, down to the main menu.
class SelecaoVeiculoBase : public ScreenBase
{
    Q_OBJECT
public:
    static constexpr int kResultadoHome = 2;

    SelecaoVeiculoBase(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);

    bool BackHome() const { return FBackHome; }
    QPushButton *HomeButton() const { return FHome; }

    void acnHome();
    virtual void acnSearch() {}

protected:
    // Opens _Tela above this one; Home from it closes this one with Home, anything else
    // runs _AoVoltar.
    void AbreTela(std::unique_ptr<ScreenBase> _Tela, std::function<void()> _AoVoltar);
    // The keys every selection screen shares; true when _Event was one of them.
    bool TeclaComum(QKeyEvent *_Event);
    // Routes the keys of a child that has the focus (a list, a field) to the screen.
    void RecebeTeclasDe(QWidget *_Filho);
    // A key of a child given by RecebeTeclasDe; true when the screen used it.
    virtual bool TeclaFilho(QWidget *_Filho, QKeyEvent *_Event);

    void keyPressEvent(QKeyEvent *_Event) override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;
    void LookChanged() override;

    AppObjects &FApp;
    TClass_ChargeManager &FCharge;
    bool FBackHome = false;

private:
    QHBoxLayout *FBarra = nullptr;
    QPushButton *FHome = nullptr;
    QPushButton *FSearch = nullptr;
};
