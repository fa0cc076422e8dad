#pragma once

#include <QString>
#include <QtGlobal>

// A fault as shown to the user: the raw fault described from the system's fault tables.
class TClassFalhaDTB
{
public:
    // The description followed by " - " and the additional message when there is one.
    QString GetDescMsgAdic() const;
    // GetDescMsgAdic followed by " - " and the status text when there is one.
    QString GetDescCompleta() const;

    void SetGrupoID(quint32 _value) { FGrupoID = _value; }
    void SetFalhaID(quint32 _value) { FFalhaID = _value; }
    void SetScannerID(quint64 _value) { FScannerID = _value; }
    void SetCodHexa(const QString &_value) { FCodHexa = _value; }
    void SetFalhaPC(const QString &_value) { FFalhaPC = _value; }
    void SetTituloID(quint32 _value) { FTituloID = _value; }
    void SetDescricao(const QString &_value) { FDescricao = _value; }
    void SetMsgAdicionalID(quint32 _value) { FMsgAdicionalID = _value; }
    void SetMsgAdicionalDesc(const QString &_value) { FMsgAdicionalDesc = _value; }
    void SetStatusID(quint32 _value) { FStatusID = _value; }
    void SetStatusDesc(const QString &_value) { FStatusDesc = _value; }
    void SetEnviadoBs(bool _value) { FEnviadoBs = _value; }

    quint32 FGrupoID = 0;
    quint32 FFalhaID = 0;
    quint64 FScannerID = 0;
    QString FCodHexa; // the raw fault bytes, with their blanks
    QString FFalhaPC;
    quint32 FTituloID = 0;
    QString FDescricao;
    quint32 FMsgAdicionalID = 0;
    QString FMsgAdicionalDesc;
    quint32 FStatusID = 0;
    QString FStatusDesc;
    // Already reported back to the scanner.
    bool FEnviadoBs = false;
};
