/*
 * Parses fault rules written as "name" or "name=value" into FaultPlan fields. Each Apply call
 * changes only the fields of its own rule, so several rules combine. A later counted or scalar
 * rule overwrites an earlier one, while the piece sets and pauses accumulate. The helpers check
 * each value and throw ConfigError naming the rule and the text given. Help lists the same rules
 * for the user.
 */
#include "FaultPlan.h"

#include "ConfigError.h"

#include <QRegularExpression>

namespace {

// Accepts a decimal whole number of at least `min`: with min 1, "0", "-2" and "1.5" are all
// rejected.
int count(const QString &name, const QString &value, int min)
{
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    if (!ok || v < min) {
        throw ConfigError(QStringLiteral("fault %1: expected a whole number of at least %2, got \"%3\"")
                              .arg(name)
                              .arg(min)
                              .arg(value));
    }
    return v;
}

quint8 commandByte(const QString &name, const QString &value)
{
    // Exactly two hex digits: "72" passes; "7" and "0x72" are rejected.
    static const QRegularExpression hexByte(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    if (!hexByte.match(value).hasMatch())
        throw ConfigError(
            QStringLiteral("fault %1: expected a command as two hex digits, got \"%2\"").arg(name, value));
    return quint8(value.toUInt(nullptr, 16));
}

QByteArray hexBytes(const QString &name, const QString &value)
{
    QString digits = value;
    // Spaces, commas and colons are removed, so "13 00", "13,00" and "13:00" all become "1300",
    // two bytes. An odd digit count such as "130" fails the pattern.
    digits.remove(QRegularExpression(QStringLiteral("[ ,:]")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!hex.match(digits).hasMatch())
        throw ConfigError(
            QStringLiteral("fault %1: expected bytes in hex such as \"13 00\", got \"%2\"").arg(name, value));
    return QByteArray::fromHex(digits.toLatin1());
}

std::set<int> pieceNumbers(const QString &name, const QString &value)
{
    std::set<int> out;
    // Empty parts are skipped and repeats collapse: "0,,3,3" gives {0, 3}. A value with no
    // numbers, such as ",", throws.
    for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.insert(count(name, part.trimmed(), 0));
    if (out.empty())
        throw ConfigError(
            QStringLiteral("fault %1: expected piece numbers such as \"0,3\", got \"%2\"").arg(name, value));
    return out;
}

} // namespace

void FaultPlan::Apply(const QString &rule)
{
    // Without '=', eq is -1, and left(-1) returns the whole rule as the name.
    const qsizetype eq = rule.indexOf(QLatin1Char('='));
    const QString name = rule.left(eq).trimmed();
    const bool hasValue = eq >= 0;
    const QString value = hasValue ? rule.mid(eq + 1).trimmed() : QString();

    // A flag rule rejects any value, even an empty one after "=".
    const auto flag = [&](bool &field) {
        if (hasValue)
            throw ConfigError(QStringLiteral("fault %1 takes no value").arg(name));
        field = true;
    };
    const auto needValue = [&] {
        if (!hasValue)
            throw ConfigError(QStringLiteral("fault %1 needs a value (%1=...)").arg(name));
    };

    if (name == QLatin1String("split")) {
        flag(split);
    } else if (name == QLatin1String("pace")) {
        flag(pace);
    } else if (name == QLatin1String("coalesce")) {
        flag(coalesce);
    } else if (name == QLatin1String("drop")) {
        needValue();
        // "drop=2:72" sets drop 2 and command 0x72. "drop=2" clears a command set by an earlier
        // rule. Without a colon, left(-1) takes the whole value as the count.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        drop = count(name, value.left(colon), 1);
        if (colon >= 0)
            dropCommand = commandByte(name, value.mid(colon + 1));
        else
            dropCommand.reset();
    } else if (name == QLatin1String("delay")) {
        needValue();
        delayMs = count(name, value, 0);
    } else if (name == QLatin1String("duplicate")) {
        needValue();
        duplicate = count(name, value, 1);
    } else if (name == QLatin1String("corrupt")) {
        needValue();
        corrupt = count(name, value, 1);
    } else if (name == QLatin1String("stray")) {
        needValue();
        stray = hexBytes(name, value);
    } else if (name == QLatin1String("close-after")) {
        needValue();
        closeAfter = count(name, value, 0);
    } else if (name == QLatin1String("c4-lose")) {
        needValue();
        // Merged, so "c4-lose=0" followed by "c4-lose=3" loses both pieces.
        pieceLose.merge(pieceNumbers(name, value));
    } else if (name == QLatin1String("c4-lose-first")) {
        bool on = false;
        // The local bool exists only so the rule rejects a value; the effect is adding piece 0.
        flag(on);
        pieceLose.insert(0);
    } else if (name == QLatin1String("c4-duplicate")) {
        needValue();
        pieceDuplicate.merge(pieceNumbers(name, value));
    } else if (name == QLatin1String("c4-reorder")) {
        flag(pieceReorder);
    } else if (name == QLatin1String("c4-pause")) {
        needValue();
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon < 0)
            throw ConfigError(QStringLiteral("fault %1: expected piece:milliseconds such as \"3:2000\", got \"%2\"")
                                  .arg(name, value));
        // "3:2000" pauses 2000 ms after piece 3. A later rule for the same piece replaces the
        // pause, and the milliseconds must be at least 1.
        piecePauses[count(name, value.left(colon), 0)] = count(name, value.mid(colon + 1), 1);
    } else if (name == QLatin1String("c4-stop")) {
        needValue();
        pieceStopAfter = count(name, value, 0);
    } else if (name == QLatin1String("bf-refuse")) {
        needValue();
        partRefuse = count(name, value, 1);
    } else if (name == QLatin1String("bf-bad-crc")) {
        needValue();
        partBadCrc = count(name, value, 1);
    } else {
        // Any other name is rejected, including an empty one from a rule such as "=3".
        throw ConfigError(QStringLiteral("unknown fault \"%1\" (known: drop, delay, duplicate, corrupt, stray, split, "
                                         "pace, coalesce, close-after, c4-lose, c4-lose-first, c4-duplicate, "
                                         "c4-reorder, c4-pause, c4-stop, bf-refuse, bf-bad-crc)")
                              .arg(name));
    }
}

QString FaultPlan::Help()
{
    // The rules and their value forms match the names Apply accepts.
    return QStringLiteral("  drop=N[:CMD]    send nothing for the next N replies (only replies to command CMD, hex)\n"
                          "  delay=MS        every reply leaves MS milliseconds later\n"
                          "  duplicate=N     the next N replies go out twice\n"
                          "  corrupt=N       the next N replies carry a wrong checksum\n"
                          "  stray=HEX       these bytes go in front of every reply (e.g. stray=13,00)\n"
                          "  split           every byte is its own write\n"
                          "  pace            bytes leave at the 57600-baud rate (about 0.174 ms each)\n"
                          "  coalesce        all frames answering one command go out in one write\n"
                          "  close-after=N   after N replies the link closes in place of the next one\n"
                          "Every frame the simulator sends counts as a reply.\n"
                          "Scanner files (pieces of a streamed read counted from 0 in address order):\n"
                          "  c4-lose=N,...   these pieces never go\n"
                          "  c4-lose-first   piece 0 never goes (same as c4-lose=0)\n"
                          "  c4-duplicate=N,... these pieces go twice\n"
                          "  c4-reorder      each pair of pieces goes second first\n"
                          "  c4-pause=N:MS   the stream pauses MS milliseconds after piece N\n"
                          "  c4-stop=N       the stream ends after N pieces\n"
                          "  bf-refuse=N     the next N partial reads (BF) get the refusal\n"
                          "  bf-bad-crc=N    the next N partial reads carry a wrong CRC\n");
}
