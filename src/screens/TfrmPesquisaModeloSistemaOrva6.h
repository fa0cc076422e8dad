#pragma once

#include "ScreenBase.h"

#include <array>

class QLineEdit;
class QPushButton;
class QLabel;
class ScreenList;
class TClassMontGrupoModSis;

// The screen that opened the search, which decides what the fields start with.
enum class TOriginSearchEnum : int { osMontadora = 0, osModelo = 1, osSistema = 2 };

// Search of the vehicle tree by parts of the manufacturer, group, model and system names.
// The results follow the typing; Enter or the magnifier searches at once. Choosing a result
// closes the screen with FObjSelecionado set; the opener follows it down.
class TfrmPesquisaModeloSistemaOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    enum TCampo { cpMontadora = 0, cpGrupo = 1, cpModelo = 2, cpSistema = 3 };
    // Data of a result line: the row's GUID, and its details "det1" to "det3" (group, model,
    // system with its years) as far as the match went.
    static constexpr int kGuidRole = Qt::UserRole + 10;
    static constexpr int kDet1Role = Qt::UserRole + 11;

    explicit TfrmPesquisaModeloSistemaOrva6(QWidget *_Parent = nullptr);

    void Prepare(TOriginSearchEnum _Origin);

    // The search of the button: an empty form shows "buscaVazia".
    void acnSearch();
    // Chooses result _Row and closes.
    void Escolhe(int _Row);

    QLineEdit *Campo(TCampo _Campo) const { return FCampos[_Campo]; }
    ScreenList *Resultados() const { return FLstResultado; }
    // "Nothing found" under the list, shown when a search found nothing.
    QLabel *SemResultado() const { return FLblSemResultado; }
    QPushButton *Lupa() const { return FLupa; }
    TOriginSearchEnum Origin() const { return FOrigin; }

    TClassMontGrupoModSis *FObjSelecionado = nullptr;

protected:
    void Back() override;
    void Choose() override;
    void MoveRow(int _Delta) override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;
    void LookChanged() override;

private:
    bool FormVazio() const;
    // Lists the matching rows; nothing when every field is empty.
    void Pesquisa();
    void FocaCampo(TCampo _Campo);
    void ProximoCampo();

    TOriginSearchEnum FOrigin = TOriginSearchEnum::osMontadora;
    std::array<QLineEdit *, 4> FCampos{};
    QPushButton *FLupa = nullptr;
    ScreenList *FLstResultado = nullptr;
    QLabel *FLblSemResultado = nullptr;
};
