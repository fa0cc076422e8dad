#pragma once

#include <QString>
#include <QtGlobal>

// A message shown to the user during diagnosis.
class TClassMsgUsuario
{
public:
    void Update(quint16 _id, const QString &_titulo)
    {
        FID = _id;
        FTitulo = _titulo;
    }

    quint16 FID = 0;
    QString FTitulo;
};
