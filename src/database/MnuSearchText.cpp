#include "MnuSearchText.h"

#include "MnuTextPool.h"

MnuSearchText::MnuSearchText(const QString &_nome)
{
    if (_nome.isEmpty()) {
        // Every empty name shares one entry, kept for the life of the process.
        static const MnuSearchText vazio = [] {
            MnuSearchText r;
            r.FEntrada = new Entrada;
            return r;
        }();
        FEntrada = vazio.FEntrada;
        return;
    }
    auto *e = new Entrada;
    e->upper = _nome.toUpper(); // shares _nome's characters when it is upper case already
    e->arroba = _nome.contains(QLatin1Char('@'));
    FEntrada = e;
}

MnuSearchText MnuSearchText::FromPooled(const PooledText &_nome)
{
    return _nome.busca();
}

const QString &MnuSearchText::upper() const
{
    static const QString vazio;
    return FEntrada ? FEntrada->upper : vazio;
}
