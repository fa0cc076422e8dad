#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The receive buffer kept as hex text ("55 15 0A") and cut into frames by working on the
// text itself: byte deletions are text deletions, the checksum is compared as text. The
// baseline the binary FrameSplitter is measured against; it is not used by the product.
class LiteralTextSplitter
{
public:
    // The block as hex text, appended to the buffer with one blank.
    void Append(QByteArrayView block);
    // Cuts every frame it can into `frames` (each as hex text); returns how many.
    int Split(QStringList &frames);

    void Clear() { m_text.clear(); }
    const QString &Text() const { return m_text; }
    qsizetype Count() const { return (m_text.size() + 1) / 3; }

private:
    int byteAt(qsizetype i) const;
    void deleteHead(qsizetype bytes);
    bool checksumValid(const QString &candidate) const;

    QString m_text;
};
