#include "MnuFullName.h"

#include "MnuTextPool.h"

MnuFullName::MnuFullName(const QString &_prefixo, const QString &_nome)
    : MnuFullName(FromPooled(MnuTextPool::Share(_prefixo + QLatin1Char(' ')), MnuTextPool::Share(_nome)))
{
}

MnuFullName MnuFullName::FromPooled(const QString &_cabeca, const QString &_nome)
{
    MnuFullName r;
    r.FCabeca = _cabeca.constData();
    r.FTamCabeca = qint32(_cabeca.size());
    r.FNome = _nome.constData();
    r.FTamNome = qint32(_nome.size());
    return r;
}

QString MnuFullName::toString() const
{
    QString r;
    r.reserve(size());
    r.append(cabeca()).append(nome());
    return r;
}

bool operator==(const MnuFullName &_a, const QString &_b)
{
    return _b.size() == _a.size() && QStringView(_b).first(_a.FTamCabeca) == _a.cabeca()
           && QStringView(_b).sliced(_a.FTamCabeca) == _a.nome();
}
