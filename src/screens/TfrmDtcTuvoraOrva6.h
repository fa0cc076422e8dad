#pragma once

#include "ScreenBase.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class TClassConnectionManager;

// The workshop assistant's explanation of one fault: the fault's code, state and description
// in the colours of its state, and the explanation text, scrolled by the arrow and page keys.
class TfrmDtcTuvoraOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmDtcTuvoraOrva6(TClassConnectionManager &_Conexao, QWidget *_Parent = nullptr);

    // _FaultIndex: in the connection's list of the last reading; _Resultado: the answer as
    // the service sent it.
    void Prepare(int _FaultIndex, const QString &_Resultado);

    // The answer as shown: without its opening ({"value":"[00]) and closing ("}), each
    // written \n as two line breaks.
    static QString TextoExplicacao(QString _Resposta);

    QString TextoDTC() const;
    QString TextoDTCDesc() const;
    QString TextoSmart() const;

protected:
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    TClassConnectionManager &FConexao;
    int FFaultIndex = -1;
    quint32 FStatus = 0;
    QFrame *retFalha = nullptr;
    QLabel *lblDTC = nullptr;
    QLabel *lblDTCDesc = nullptr;
    QPlainTextEdit *memSmart = nullptr;
};
