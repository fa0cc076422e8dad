#pragma once

#include "TClass_FileBytesReceived.h"

#include <vector>

// Assembles a file the scanner streams in addressed pieces, and finds what is missing.
// The pieces are kept in address order, whatever order they arrive in, so that a lost
// first piece fetched again later still lands at the front.
class TClass_FileBytesReceivedManager
{
public:
    const std::vector<TClass_FileBytesReceived> &List() const { return FList; }
    quint64 BytesCount() const;
    quint64 FileSize() const { return FFileSize; }
    void SetFileSize(quint64 _size) { FFileSize = _size; }
    // Every byte from 0 to FileSize is held by some piece.
    bool FileComplete() const;

    // Adds a piece at its address. A piece whose address is already held is refused (the
    // scanner repeats pieces), as is an empty one. Gives whether it was added.
    bool AddInPos(quint64 _posicao, TClass_FileBytesReceived _obj);
    const TClass_FileBytesReceived *GetByAddress(quint64 _address) const;
    // The first missing range; (FileSize, 0) when nothing is missing.
    void GetBuraco(quint64 &_posicao, quint64 &_qtdBytes) const;
    void LogList() const;

private:
    std::vector<TClass_FileBytesReceived> FList;
    quint64 FFileSize = 0;
};
