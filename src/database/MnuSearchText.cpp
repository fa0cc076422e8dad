#include "MnuSearchText.h"

#include "MnuTextPool.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <deque>

MnuSearchText::MnuSearchText(const QString &_nome) : FEntrada(entrada(MnuTextPool::Share(_nome)))
{
}

MnuSearchText MnuSearchText::FromPooled(const QString &_nome)
{
    MnuSearchText r;
    r.FEntrada = entrada(_nome);
    return r;
}

const MnuSearchText::Entrada *MnuSearchText::entrada(const QString &_pooled)
{
    static QMutex trava;
    // Never freed, like the text pool. Pooled texts are unique by content, so their address
    // is the key; the empty text (not pooled) has its own entry.
    static auto *entradas = new QHash<const void *, const Entrada *>;
    static auto *guardadas = new std::deque<Entrada>; // side by side, addresses stable
    static const Entrada vazia;
    if (_pooled.isEmpty())
        return &vazia;
    QMutexLocker bloqueio(&trava);
    const Entrada *&e = (*entradas)[_pooled.constData()];
    if (!e)
        e = &guardadas->emplace_back(
            Entrada{MnuTextPool::Share(_pooled.toUpper()), _pooled.contains(QLatin1Char('@'))});
    return e;
}

const QString &MnuSearchText::upper() const
{
    static const QString vazio;
    return FEntrada ? FEntrada->upper : vazio;
}
