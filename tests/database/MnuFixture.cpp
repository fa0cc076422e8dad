/*
 * Builds the byte images of database tables for the loader tests and places them in a temporary
 * folder. A FixtureRecord starts zero-filled at a fixed size. Each writer stores a little-endian
 * value or cut text at a byte offset and returns the same record, so calls chain and the record
 * converts to QByteArray at the end. The table helpers fix the offsets of each layout, and concat
 * joins records in order, so record n of a file starts at n times the record size. MnuFolder seeds
 * the folder with empty files and a release file; tests then overwrite or remove single files.
 */
#include "MnuFixture.h"

#include <QFile>

#include <cstring>

FixtureRecord &FixtureRecord::u8(int off, quint8 v)
{
    // Every wider writer ends in this one, so all offsets count from the record start.
    m_bytes[off] = char(v);
    return *this;
}

FixtureRecord &FixtureRecord::u16(int off, quint16 v)
{
    // Low byte first: 0x1234 at offset 52 puts 0x34 at 52 and 0x12 at 53.
    return u8(off, v & 0xFF).u8(off + 1, v >> 8);
}

FixtureRecord &FixtureRecord::u32(int off, quint32 v)
{
    // 0x01020304 becomes the bytes 04 03 02 01 from off onward.
    return u16(off, v & 0xFFFF).u16(off + 2, v >> 16);
}

FixtureRecord &FixtureRecord::u64(int off, quint64 v)
{
    // The low 32 bits go first, then the high 32 bits four bytes later.
    return u32(off, quint32(v)).u32(off + 4, quint32(v >> 32));
}

FixtureRecord &FixtureRecord::f32(int off, float v)
{
    quint32 bits;
    // memcpy takes the float's bit pattern without a pointer cast; -1.5f is stored as 0xBFC00000.
    std::memcpy(&bits, &v, sizeof bits);
    return u32(off, bits);
}

FixtureRecord &FixtureRecord::text(int off, int width, const QByteArray &latin1)
{
    // Longer text is cut to width with no terminator added; shorter text leaves the rest of the
    // field untouched.
    return raw(off, latin1.left(width));
}

FixtureRecord &FixtureRecord::raw(int off, const QByteArray &bytes)
{
    // Replacing bytes.size() bytes with as many bytes overwrites in place, so the record keeps its
    // constructed length when the range fits.
    m_bytes.replace(off, bytes.size(), bytes);
    return *this;
}

QByteArray concat(std::initializer_list<QByteArray> records)
{
    QByteArray r;
    // Order is kept, so record n of the result starts at n times the record size.
    for (const auto &rec : records)
        r += rec;
    return r;
}

QByteArray endMarker(int recordSize)
{
    // Only the first four bytes are 0xFF; the rest stays zero.
    return FixtureRecord(recordSize).u32(0, 0xFFFFFFFF);
}

QByteArray treeRecord(quint32 regAnterior, quint32 regPosterior, const QByteArray &nome, quint16 id)
{
    // 32 bytes: two 32-bit numbers at 0 and 4, a 22-byte name at 8, and the 16-bit id at 30.
    return FixtureRecord(32).u32(0, regAnterior).u32(4, regPosterior).text(8, 22, nome).u16(30, id);
}

QByteArray systemRecord(quint32 regAnterior, quint32 id, const QByteArray &nome, const QByteArray &sigla,
                        quint16 modeloFlx)
{
    // Bytes 32–51 and 54–63 stay zero; tests that need them build the 64-byte record by hand.
    return FixtureRecord(64).u32(0, regAnterior).u32(4, id).text(8, 22, nome).text(30, 2, sigla).u16(52, modeloFlx);
}

QByteArray siglaRecord(const QByteArray &sigla, const QByteArray &nome)
{
    // Bytes 2–3 stay zero between the 2-byte sigla and the 28-byte name.
    return FixtureRecord(32).text(0, 2, sigla).text(4, 28, nome);
}

QByteArray regGruposRecord(quint32 id, quint32 registro)
{
    return FixtureRecord(8).u32(0, id).u32(4, registro);
}

QByteArray infoSistemaRecord(const InfoSistemaFields &f)
{
    // Fields are packed without padding, each offset being the previous offset plus its width: the
    // 2-byte grupoFalhas at 6 is followed by regFalhas at 8, and the 9-byte localConector at 47
    // ends where grupoSagen starts at 56.
    return FixtureRecord(62)
        .u16(0, f.sistema)
        .u16(2, f.modelo)
        .u16(4, f.modeloFlx)
        .u16(6, f.grupoFalhas)
        .u32(8, f.regFalhas)
        .u16(12, f.grupoFalhasGen)
        .u32(14, f.regFalhasGen)
        .u16(18, f.grupoParametros)
        .u32(20, f.regParametros)
        .u16(24, f.grupoVisualGraph)
        .u32(26, f.regVisualGraph)
        .u32(30, f.grupoAtuadores)
        .u32(34, f.regAtuadores)
        .u32(38, f.grupoAjustes)
        .u32(42, f.regAjustes)
        .u8(46, f.infoSolicitada)
        .text(47, 9, f.localConector)
        .u16(56, f.grupoSagen)
        .u32(58, f.regSagen);
}

MnuFolder::MnuFolder()
{
    const char *nomes[] = {
        "M0100.MNU",
        "M0200.MNU",
        "M0300.MNU",
        "M0400.MNU",
        "M0110.MNU",
        "M0210.MNU",
        "M0310.MNU",
        "M0410.MNU",
        "M0500.MNU",
        "M790.MNU",
        "M690.MNU",
        "M791.MNU",
        "M9000.MNU",
        "M9010.MNU",
        "M9210.MNU",
        "M9220.MNU",
        "M9020.MNU",
        "M9040.MNU",
        "M9070.MNU",
        "M9090.MNU",
        "M9110.MNU",
        "M9120.MNU",
        "M9160.MNU",
        "M9170.MNU",
        "M9190.MNU",
        "M9200.MNU",
        // on demand
        "M9030.MNU",
        "M9050.MNU",
        "M9060.MNU",
        "M9080.MNU",
        "M9100.MNU",
        "M9130.MNU",
        "M9140.MNU",
        "M9150.MNU",
        "M9180.MNU",
    };
    for (const char *n : nomes)
        write(QString::fromLatin1(n), {});
    // Written last, so every folder starts with a readable release file.
    setRelease(115);
}

void MnuFolder::write(const QString &name, const QByteArray &bytes)
{
    QFile f(m_dir.filePath(name));
    // Truncate makes a rewrite replace the old content instead of extending it.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void MnuFolder::remove(const QString &name)
{
    QFile::remove(m_dir.filePath(name));
}
