#pragma once

#include "DialogOverlay.h"

#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The highlighted button of the report-data dialog.
enum class TTypeOpcaoBtnInfoRel { obNone = 0, obCancelar = 1, obOk = 2 };

// The vehicle data a fault report may carry: plate, year, odometer reading and VIN, each
// optional. OK checks what was typed (an empty field is skipped) and answers 1 with the four
// results; a refused plate or year is explained and the dialog stays open on that field.
// Cancel (Escape) answers 2 with all four results empty. Answers run after the key or click
// handler has returned.
//
// Keys: Tab or Down to the next field, Shift+Tab or Up to the previous one; Down from the
// last field goes to the buttons, where Left highlights Cancel and Right OK. Enter presses the
// highlighted button from anywhere.
class TfrmRelatorioInfoOrva6 : public DialogOverlay
{
    Q_OBJECT
public:
    using TEvent = std::function<void(int _Result)>;
    enum Campo { cpPlaca = 0, cpAno = 1, cpOdometer = 2, cpVin = 3 };
    static constexpr int kMaxPlaca = 8;
    static constexpr int kMaxAno = 4;
    static constexpr int kMaxOdometer = 9;
    static constexpr int kMaxVin = 17;
    static constexpr int kAnoMinimo = 1950;
    // Model years run ahead of the calendar.
    static constexpr int kAnosAFrente = 2;

    // The check of OK, apart from the widgets: the four results, or the field refused and
    // the dictionary key of the message.
    struct Conferencia
    {
        bool ok = false;
        Campo campo = cpPlaca;
        QString erro;
        QString placa, ano, odometer, vin;
    };
    static Conferencia Confere(const QString &_Placa, const QString &_Ano, const QString &_Odometer,
                               const QString &_Vin, int _AnoAtual);
    // "ABC-1234" from abc1234 or abc-1234 (the letters upper-cased, the number part as typed);
    // empty when the text breaks the rule: 7 characters, or 8 with the "-" fourth; three
    // letters, then four letters or digits of which at least three are digits.
    static QString Placa(const QString &_Texto);

    TfrmRelatorioInfoOrva6();

    void SetEvent(TEvent _Event) { FEvent = std::move(_Event); }
    // The year the check counts from (the calendar's by default).
    void SetAnoAtual(int _Ano) { FAnoAtual = _Ano; }
    // Shows the dialog with the plate field focused.
    void Mostra();

    void PressOk();
    void PressCancel();

    QString FPlaca;
    QString FAno;
    QString FOdometer;
    QString FVin;
    TTypeOpcaoBtnInfoRel OpcaoEscolhida() const { return FOpcaoEscolhida; }
    bool Showing() const { return FShowing; }
    QLineEdit *Edit(Campo _Campo) const { return FEdits[size_t(_Campo)]; }
    QLabel *Label(Campo _Campo) const { return FLabels[size_t(_Campo)]; }
    QPushButton *LeftButton() const { return FLeft; }
    QPushButton *RightButton() const { return FRight; }

protected:
    void keyPressEvent(QKeyEvent *_Event) override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;

private:
    void Highlight(TTypeOpcaoBtnInfoRel _Opcao);
    void Answer(int _Result);
    bool HandleKey(QKeyEvent *_Event, int _Campo);
    void Foca(int _Campo);
    void Refusal(Campo _Campo, const QString &_Key);

    std::array<QLabel *, 4> FLabels{};
    std::array<QLineEdit *, 4> FEdits{};
    QPushButton *FLeft = nullptr;
    QPushButton *FRight = nullptr;
    TEvent FEvent;
    TTypeOpcaoBtnInfoRel FOpcaoEscolhida = TTypeOpcaoBtnInfoRel::obOk;
    int FAnoAtual = 0;
    bool FShowing = false;
};
