#include "MnuFullName.h"

MnuFullName::MnuFullName(const QString &_prefixo, const QString &_nome)
{
    // A pool of its own, dropped at once: the two texts live on in this name.
    MnuTextPool textos;
    FCabeca = textos.Share(QString(_prefixo + QLatin1Char(' ')));
    FNome = textos.Share(_nome);
}

QString MnuFullName::toString() const
{
    QString r;
    r.reserve(size());
    r.append(FCabeca.toString()).append(FNome.toString());
    return r;
}

bool operator==(const MnuFullName &_a, const QString &_b)
{
    const qsizetype cabeca = _a.FCabeca.size();
    return _b.size() == _a.size() && QStringView(_b).first(cabeca) == _a.FCabeca.view()
           && QStringView(_b).sliced(cabeca) == _a.FNome.view();
}
