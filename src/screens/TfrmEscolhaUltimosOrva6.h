#pragma once

#include "ScreenBase.h"

#include <array>

class QToolButton;

enum class TTypeOpcaoUltimos { ouNone = 0, ouUltAcessados = 1, ouUltBuscaAutom = 2 };

// The choice between what the scanner remembers: the recently accessed vehicles or the last
// automatic search. Left and Right point at a button, Enter or a click takes it; back leaves
// without a choice. The caller reads FOpcaoEscolhida once the screen has closed.
class TfrmEscolhaUltimosOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmEscolhaUltimosOrva6(QWidget *_Parent = nullptr);

    TTypeOpcaoUltimos OpcaoEscolhida() const { return FOpcaoEscolhida; }
    // The choice pointed at (before it is taken).
    TTypeOpcaoUltimos Apontada() const { return FApontada; }
    QToolButton *Botao(int _Index) const { return FBotoes[size_t(_Index)]; }

protected:
    void Back() override;
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void LookChanged() override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;

private:
    void Aponta(TTypeOpcaoUltimos _Opcao);
    void Escolhe(TTypeOpcaoUltimos _Opcao);
    void Pinta();

    TTypeOpcaoUltimos FOpcaoEscolhida = TTypeOpcaoUltimos::ouNone;
    TTypeOpcaoUltimos FApontada = TTypeOpcaoUltimos::ouNone;
    std::array<QToolButton *, 2> FBotoes{};
};
