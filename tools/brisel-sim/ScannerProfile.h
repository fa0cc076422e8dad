#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the simulated scanner says about itself. A default profile is a Brisel V6 with
// firmware 06.25. Every setter checks its value and throws ConfigError saying what was
// expected; callers put where the value came from in front.
class ScannerProfile
{
public:
    // Throw ConfigError naming the source and, for a bad value, the field.
    static ScannerProfile FromFile(const QString &path);
    static ScannerProfile FromJson(const QByteArray &json, const QString &origin);

    // A field by its profile-file name, from text as typed on a command line.
    void Set(const QString &field, const QString &text);
    static QStringList FieldNames();

    QString description() const { return m_description; }
    // Equipment type, 0..15 (14: Brisel V6, 8: Brisel V4).
    int model() const { return m_model; }
    // Four decimal digits: major then minor ("0625": 06.25).
    QString firmware() const { return m_firmware; }
    quint8 firmwareMajor() const { return quint8(m_firmware.left(2).toInt()); }
    quint8 firmwareMinor() const { return quint8(m_firmware.right(2).toInt()); }
    quint16 servicePack() const { return m_servicePack; }
    // 0 Portuguese, 1 Spanish, 2 English.
    int language() const { return m_language; }
    // "8877-6655-4433-2211"; identifierBytes() are its bytes as written (88 77 ... 11).
    QString identifier() const;
    QByteArray identifierBytes() const { return m_identifier; }
    quint32 serial() const { return m_serial; }
    QDate databaseDate() const { return m_databaseDate; }
    // A fixed scanner clock; none: the wall clock.
    std::optional<QDateTime> fixedClock() const { return m_clock; }
    bool canFd() const { return m_canFd; }
    QString packageVersion() const { return m_packageVersion; }
    quint32 diagnostics() const { return m_diagnostics; }
    QString ecuCode() const { return m_ecuCode; }

    void setDescription(const QString &text) { m_description = text; }
    void setModel(qint64 v);
    void setFirmware(const QString &text);
    void setServicePack(qint64 v);
    void setLanguage(qint64 v);
    void setIdentifier(const QString &text);
    void setSerial(qint64 v);
    // "dd/mm/yy", years 2000..2099.
    void setDatabaseDate(const QString &text);
    // "dd/mm/yy hh:mm:ss"; empty or "now": the wall clock.
    void setClock(const QString &text);
    void setCanFd(bool on) { m_canFd = on; }
    void setPackageVersion(const QString &text);
    void setDiagnostics(qint64 v);
    void setEcuCode(const QString &text);

    // Longest texts that still fit in their reply frames.
    static constexpr int kMaxPackageVersion = 253;
    static constexpr int kMaxEcuCode = 251;

private:
    QString m_description;
    int m_model = 14;
    QString m_firmware = QStringLiteral("0625");
    quint16 m_servicePack = 0;
    int m_language = 0;
    QByteArray m_identifier = QByteArray::fromHex("8877665544332211");
    quint32 m_serial = 123456;
    QDate m_databaseDate{2025, 5, 14};
    std::optional<QDateTime> m_clock;
    bool m_canFd = true;
    QString m_packageVersion = QStringLiteral("FLX 6.2.31");
    quint32 m_diagnostics = 0;
    QString m_ecuCode = QStringLiteral("ECU-OBD-0001");
};
