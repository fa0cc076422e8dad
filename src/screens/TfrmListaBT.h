#pragma once

#include "ScreenBase.h"

class QLabel;
class QPushButton;
class ScreenList;
class TClassConnectionManager;

// The Bluetooth device picker: the scanners the last search found, paired ones marked.
// Choosing a line selects that device; back forgets the remembered link; reload asks the
// connection manager to search again. The manager hears how it closed (ListaBTFechada).
class TfrmListaBT : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmListaBT(TClassConnectionManager &_manager, QWidget *_Parent = nullptr);

    // Fills the list from the manager's last search.
    void Prepare();
    // Opens the picker for _manager (its Event_MostraListaBT).
    static void Mostra(TClassConnectionManager &_manager);

    ScreenList *Lista() const { return FLista; }
    QPushButton *BotaoVoltar() const { return FVoltar; }
    QPushButton *BotaoRecarregar() const { return FRecarregar; }

protected:
    void Back() override;
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void LookChanged() override;

private:
    void Seleciona(int _Row);
    void Recarrega();

    TClassConnectionManager &FManager;
    QLabel *FSubtitulo = nullptr;
    ScreenList *FLista = nullptr;
    QPushButton *FVoltar = nullptr;
    QPushButton *FRecarregar = nullptr;
};
