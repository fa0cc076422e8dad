/*
 * Tracks a file arriving in addressed pieces kept sorted by address. AddInPos keeps that order by
 * binary search and refuses a second piece at the same address. FileComplete and GetBuraco each
 * walk the sorted list once, growing a covered prefix from address 0. BytesCount sums piece sizes,
 * so overlapping bytes count twice there but only once in coverage. GetBuraco logs each step of
 * its walk through AddDebug.
 */
#include "TClass_FileBytesReceivedManager.h"

#include "TClassSystemDebug.h"

#include <algorithm>

namespace {
const QString kBuraco = QStringLiteral("FileBytesReceivedManager.GetBuraco - ");
}

quint64 TClass_FileBytesReceivedManager::BytesCount() const
{
    quint64 total = 0;
    for (const auto &piece : FList)
        total += piece.FQtdBytes;
    return total;
}

bool TClass_FileBytesReceivedManager::FileComplete() const
{
    // Coverage rather than the byte sum: overlapping pieces must not hide a gap.
    quint64 coberto = 0;
    for (const auto &piece : FList) {
        // A piece starting past the covered prefix leaves a gap, and since the list is sorted
        // every later piece starts further on. Example: pieces (0,10) and (12,5) stop the walk at
        // coverage 10.
        if (piece.FAddress > coberto)
            break;
        // The max stops a piece lying wholly inside the prefix from shrinking it, e.g. (2,3) after
        // (0,10) leaves coverage at 10.
        coberto = std::max(coberto, piece.FAddress + piece.FQtdBytes);
    }
    // With FFileSize 0, an empty list already counts as complete.
    return coberto >= FFileSize;
}

bool TClass_FileBytesReceivedManager::AddInPos(quint64 _posicao, TClass_FileBytesReceived _obj)
{
    if (_obj.FQtdBytes == 0)
        return false;
    // The piece is stored at _posicao whatever address it was built with, so ordering and lookups
    // follow the caller's position.
    _obj.FAddress = _posicao;
    // lower_bound relies on FList being sorted by address, which only this insertion maintains; it
    // yields the first piece at or after _posicao.
    auto it = std::lower_bound(FList.begin(), FList.end(), _posicao,
                               [](const TClass_FileBytesReceived &p, quint64 pos) { return p.FAddress < pos; });
    if (it != FList.end() && it->FAddress == _posicao)
        return false;
    FList.insert(it, std::move(_obj));
    return true;
}

const TClass_FileBytesReceived *TClass_FileBytesReceivedManager::GetByAddress(quint64 _address) const
{
    auto it = std::find_if(FList.begin(), FList.end(),
                           [&](const TClass_FileBytesReceived &p) { return p.FAddress == _address; });
    return it == FList.end() ? nullptr : &*it;
}

void TClass_FileBytesReceivedManager::GetBuraco(quint64 &_posicao, quint64 &_qtdBytes) const
{
    _posicao = 0;
    _qtdBytes = 0;
    quint64 esperado = 0;
    for (const auto &piece : FList) {
        // Example: pieces (0,10), (10,5), (20,4) with size 30 move esperado from 0 to 10 to 15;
        // then piece 20 exceeds 15 and gives the gap (15,5).
        if (piece.FAddress == esperado) {
            AddDebug(kBuraco + QStringLiteral("Posicao: ") + QString::number(esperado) + QStringLiteral(" - Qtd: ")
                     + QString::number(piece.FQtdBytes) + QStringLiteral(" bytes"));
            esperado += piece.FQtdBytes;
            AddDebug(kBuraco + QStringLiteral("QtdTotal: ") + QString::number(esperado));
        } else if (piece.FAddress > esperado) {
            AddDebug(kBuraco + QStringLiteral("Encontrou buraco - Pos Calculada: ") + QString::number(esperado)
                     + QStringLiteral(" - Pos Lista: ") + QString::number(piece.FAddress));
            AddDebug(kBuraco + QStringLiteral("Encontrou buraco - Faltam: ")
                     + QString::number(piece.FAddress - esperado) + QStringLiteral(" bytes"));
            _posicao = esperado;
            _qtdBytes = piece.FAddress - esperado;
            return;
        } else {
            AddDebug(kBuraco + QStringLiteral("ERROOOOOOOOO - Pos Calculada: ") + QString::number(esperado)
                     + QStringLiteral(" - Pos Lista: ") + QString::number(piece.FAddress));
            // Stopping here would ask again for bytes already held, and a piece already at
            // that position would refuse the answer for ever: walk on past the overlap.
            esperado = std::max(esperado, piece.FAddress + piece.FQtdBytes);
        }
    }
    // Reached when no gap lies between pieces, so what is missing is the tail up to FFileSize.
    _posicao = esperado;
    // Pieces running past the announced size leave nothing to fetch, not a huge count.
    _qtdBytes = FFileSize > esperado ? FFileSize - esperado : 0;
    AddDebug(kBuraco + QStringLiteral("Faltam ultimos bytes, pos: ") + QString::number(esperado)
             + QStringLiteral(" - qtd: ") + QString::number(_qtdBytes));
}

void TClass_FileBytesReceivedManager::LogList() const
{
    // Logs each piece's address in decimal and as eight upper-case hex digits, then its size and
    // its bytes.
    for (const auto &piece : FList)
        AddDebug(QStringLiteral("Pos: ") + QString::number(piece.FAddress) + QLatin1Char('(')
                 + QStringLiteral("%1").arg(piece.FAddress, 8, 16, QLatin1Char('0')).toUpper() + QLatin1Char(')')
                 + QStringLiteral(" - Qtd: ") + QString::number(piece.FQtdBytes) + QStringLiteral(" - Bytes: ")
                 + piece.FBytes);
}
