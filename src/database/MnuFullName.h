#pragma once

#include <QString>

#include <string>

// A system's full name: its model's full name, one blank, its own name. Held as two
// references into MnuTextPool and joined when read: a joined copy per system was the largest
// single memory cost of the loaded tree, and every system of one model shares the same head.
class MnuFullName
{
public:
    // Empty, as before a name is set.
    MnuFullName() = default;
    // _prefixo + blank + _nome.
    MnuFullName(const QString &_prefixo, const QString &_nome);
    // _cabeca already ends with the blank (the loader builds it once per model). Both texts
    // must come from MnuTextPool::Share: only a reference to them is kept.
    static MnuFullName FromPooled(const QString &_cabeca, const QString &_nome);

    QString toString() const;
    operator QString() const { return toString(); }
    std::string toStdString() const { return toString().toStdString(); }
    QByteArray toUtf8() const { return toString().toUtf8(); }
    bool isEmpty() const { return FTamCabeca == 0 && FTamNome == 0; }
    qsizetype size() const { return qsizetype(FTamCabeca) + FTamNome; }

    friend bool operator==(const MnuFullName &_a, const QString &_b);
    friend bool operator==(const QString &_a, const MnuFullName &_b) { return _b == _a; }
    friend bool operator!=(const MnuFullName &_a, const QString &_b) { return !(_a == _b); }
    friend bool operator!=(const QString &_a, const MnuFullName &_b) { return !(_b == _a); }
    friend bool operator==(const MnuFullName &_a, const MnuFullName &_b) { return _a == _b.toString(); }
    friend bool operator!=(const MnuFullName &_a, const MnuFullName &_b) { return !(_a == _b); }

private:
    QStringView cabeca() const { return QStringView(FCabeca, FTamCabeca); }
    QStringView nome() const { return QStringView(FNome, FTamNome); }

    // Pooled texts live as long as the process: plain pointers are enough (and 24 bytes in
    // place of two 24-byte strings).
    const QChar *FCabeca = nullptr;
    const QChar *FNome = nullptr;
    qint32 FTamCabeca = 0;
    qint32 FTamNome = 0;
};
