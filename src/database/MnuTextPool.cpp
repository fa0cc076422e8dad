#include "MnuTextPool.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringView>

#include <memory>
#include <vector>

namespace {

// The characters live in large blocks, one after the other: no allocation per text, and the
// texts a search pass reads lie close together.
class Arena
{
public:
    QStringView guarda(QStringView _texto)
    {
        const qsizetype n = _texto.size();
        if (FLivre < n) {
            const qsizetype tamanho = qMax<qsizetype>(kBloco, n);
            FBlocos.push_back(std::make_unique<char16_t[]>(size_t(tamanho)));
            FProximo = FBlocos.back().get();
            FLivre = tamanho;
        }
        char16_t *destino = FProximo;
        std::copy(_texto.utf16(), _texto.utf16() + n, destino);
        FProximo += n;
        FLivre -= n;
        return QStringView(destino, n);
    }

private:
    static constexpr qsizetype kBloco = 32 * 1024;
    std::vector<std::unique_ptr<char16_t[]>> FBlocos;
    char16_t *FProximo = nullptr;
    qsizetype FLivre = 0;
};

} // namespace

QString MnuTextPool::Share(const QString &_texto)
{
    if (_texto.isEmpty())
        return _texto;
    static QMutex trava;
    // Never freed: handed-out strings point into the arena.
    static auto *arena = new Arena;
    static auto *textos = new QSet<QStringView>;
    QMutexLocker bloqueio(&trava);
    auto it = textos->constFind(QStringView(_texto));
    if (it == textos->cend())
        it = textos->insert(arena->guarda(_texto));
    return QString::fromRawData(reinterpret_cast<const QChar *>(it->utf16()), it->size());
}
