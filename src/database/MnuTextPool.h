#pragma once

#include <QString>

// Process-wide store of the texts the bulk load repeats across hundreds of thousands of
// records (system names, acronyms, year ranges, model paths). Each distinct text is kept
// once, in large blocks, for the life of the process and handed out as a QString over that
// copy: copying such a string costs no reference count (those were most of the load time),
// and a copy held anywhere stays valid whatever happens to the menu model. Distinct texts
// are few, so never freeing them costs little.
class MnuTextPool
{
public:
    // The pooled form of _texto (equal to it); an empty text is returned as it is.
    static QString Share(const QString &_texto);
};
