#pragma once

// Small database folders for the loader tests: records laid out byte by byte by the table
// layouts, written into a temporary folder.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

// One record of a given size, zero-filled; fields written little-endian.
class FixtureRecord
{
public:
    explicit FixtureRecord(int size) : m_bytes(size, '\0') {}

    FixtureRecord &u8(int off, quint8 v);
    FixtureRecord &u16(int off, quint16 v);
    FixtureRecord &u32(int off, quint32 v);
    FixtureRecord &u64(int off, quint64 v);
    FixtureRecord &f32(int off, float v);
    // Latin-1 bytes, cut to width; the rest of the field stays zero.
    FixtureRecord &text(int off, int width, const QByteArray &latin1);
    FixtureRecord &raw(int off, const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QByteArray concat(std::initializer_list<QByteArray> records);

QByteArray endMarker(int recordSize);

// Records of the tables, by layout.
QByteArray treeRecord(quint32 regAnterior, quint32 regPosterior, const QByteArray &nome, quint16 id);
QByteArray systemRecord(quint32 regAnterior, quint32 id, const QByteArray &nome, const QByteArray &sigla,
                        quint16 modeloFlx = 0);
QByteArray siglaRecord(const QByteArray &sigla, const QByteArray &nome);
QByteArray regGruposRecord(quint32 id, quint32 registro);

struct InfoSistemaFields
{
    quint16 sistema = 0, modelo = 0, modeloFlx = 0;
    quint16 grupoFalhas = 0;
    quint32 regFalhas = 0;
    quint16 grupoFalhasGen = 0;
    quint32 regFalhasGen = 0;
    quint16 grupoParametros = 0;
    quint32 regParametros = 0;
    quint16 grupoVisualGraph = 0;
    quint32 regVisualGraph = 0;
    quint32 grupoAtuadores = 0;
    quint32 regAtuadores = 0;
    quint32 grupoAjustes = 0;
    quint32 regAjustes = 0;
    quint8 infoSolicitada = 0;
    QByteArray localConector;
    quint16 grupoSagen = 0;
    quint32 regSagen = 0;
};
QByteArray infoSistemaRecord(const InfoSistemaFields &f);

// A folder holding every file the bulk load of language 0 reads, all empty unless written.
class MnuFolder
{
public:
    MnuFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    void write(const QString &name, const QByteArray &bytes);
    void remove(const QString &name);
    void setRelease(quint8 release) { write(QStringLiteral("M000.MNU"), QByteArray(1, char(release)) + "rest"); }

private:
    QTemporaryDir m_dir;
};
