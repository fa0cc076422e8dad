#pragma once

#include "ScreenBase.h"
#include "V1_Dtc_SagenClass.h"

#include <functional>
#include <vector>

class DiagnosisSteps;
class QLabel;
class QPushButton;
class ScreenList;

// The scanner's AI analysis of the faults, one suspicious code per page: its share of similar
// vehicles and the repair tips. Page Up goes forward, Page Down back; without any record the
// screen says there is nothing to show.
class TfrmDiagDtcOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmDiagDtcOrva6(QWidget *_Parent = nullptr);

    // The records as the scanner sent them; shows page 0.
    void Prepare(std::vector<V1_Dtc_SagenClass> _Registros);

    // The diagnosis menu's opener: the records of the session's last analysis.
    static std::function<void(std::function<void()> _Fechou)> Abridor(DiagnosisSteps &_Steps);

    int Page() const { return FPage; }
    int PageCount() const { return int(FRegistros.size()); }
    QString Subtitulo() const;
    QString Codigo() const;
    QString Descricao() const;
    QString Ocorrencia() const;
    QString TituloDicas() const;
    ScreenList *Dicas() const { return FDicas; }
    QPushButton *BotaoAnterior() const { return FPrev; }
    QPushButton *BotaoProxima() const { return FNext; }

protected:
    void TurnPage(int _Delta) override;
    void MoveRow(int _Delta) override;
    void LookChanged() override;

private:
    void Mostra(int _Page);

    std::vector<V1_Dtc_SagenClass> FRegistros;
    int FPage = 0;
    QLabel *FSubtitulo = nullptr;
    QLabel *FCodigo = nullptr;
    QLabel *FDescricao = nullptr;
    QLabel *FOcorrencia = nullptr;
    QLabel *FTituloDicas = nullptr;
    ScreenList *FDicas = nullptr;
    QPushButton *FPrev = nullptr;
    QPushButton *FNext = nullptr;
};
