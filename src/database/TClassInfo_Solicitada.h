#pragma once

#include <QString>
#include <QtGlobal>

// A question put to the user before a system is started, with its two answers.
class TClassInfo_Solicitada
{
public:
    // The option ID as two upper-case hex digits: what the scanner is sent for the answer.
    static QString GetIdToHex(quint8 _id);

    quint8 FID_INFO = 0;
    QString FTitulo;
    quint8 FID_OPCAO_1 = 0;
    QString FTITULO_OPCAO_1;
    quint8 FID_OPCAO_2 = 0;
    QString FTITULO_OPCAO_2;
};
