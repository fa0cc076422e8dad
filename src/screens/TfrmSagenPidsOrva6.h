#pragma once

#include "ScreenBase.h"
#include "V1_ReportSagenClass.h"

#include <QColor>

#include <functional>
#include <vector>

class DiagnosisSteps;
class QLabel;
class ScreenList;
class TClassMenu;

// The scanner's AI classification of the live-data parameters: the worst first, each with its
// colour badge and its typical range, beside the legend of the colours.
class TfrmSagenPidsOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    static constexpr int kLinhasPorPagina = 8;

    explicit TfrmSagenPidsOrva6(QWidget *_Parent = nullptr);

    // Fills the list from the reports; titles and units missing come from _Menu (may be null).
    void LoadRelatorio(std::vector<V1_ReportSagenClass> _Relatorio, TClassMenu *_Menu);

    // The diagnosis menu's opener: the session's last parameter analysis.
    static std::function<void(std::function<void()> _Fechou)> Abridor(DiagnosisSteps &_Steps, TClassMenu &_Menu);

    // The badge colour of a classification (0 typical .. 3 far outside the limits).
    static QColor CorClassificacao(int _Classificacao);
    // "0.8 a 1.2 V": the range as the report shows it.
    static QString TextoFaixa(const V1_ReportSagenClass &_Relatorio);

    ScreenList *Lista() const { return FLista; }

protected:
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    QLabel *FSubtitulo = nullptr;
    QLabel *FColunas = nullptr;
    ScreenList *FLista = nullptr;
    QWidget *FLegenda = nullptr;
    std::vector<QLabel *> FTextosLegenda;
};
