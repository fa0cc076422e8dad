#include "ToolCommands.h"

#include "LargeDbGenerator.h"
#include "MnuWriter.h"
#include "SourceReader.h"

namespace mnutool {

namespace {

int report(const MnuWriter::Result &result, const QString &dir, QTextStream &out, QTextStream &err)
{
    if (!result.errors.empty()) {
        for (const auto &e : result.errors)
            err << "mnu-tool: " << QString::fromStdString(e) << "\n";
        err << "mnu-tool: nothing written (" << result.errors.size() << " problem"
            << (result.errors.size() == 1 ? "" : "s") << ")\n";
        return 1;
    }
    out << "wrote " << result.files << " files, " << result.bytes << " bytes, into " << dir << "\n";
    return 0;
}

} // namespace

void ToolCommands::addTo(CommandDispatcher &dispatcher)
{
    dispatcher.add(QStringLiteral("build"), QStringLiteral("build SRC.json OUTDIR"), &ToolCommands::build);
    dispatcher.add(QStringLiteral("gen-large"), QStringLiteral("gen-large OUTDIR --associations N [--seed S]"),
                   &ToolCommands::genLarge);
}

int ToolCommands::build(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 2) {
        err << "usage: mnu-tool build SRC.json OUTDIR\n";
        return 2;
    }
    std::vector<std::string> errors;
    const auto source = SourceReader::readFile(args[0], errors);
    if (!source) {
        for (const auto &e : errors)
            err << "mnu-tool: " << args[0] << ": " << QString::fromStdString(e) << "\n";
        return 1;
    }
    MnuWriter writer(*source);
    return report(writer.write(args[1]), args[1], out, err);
}

int ToolCommands::genLarge(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString dir;
    qint64 associations = -1;
    quint64 seed = 1;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        bool ok = true;
        if (a == QLatin1String("--associations") && i + 1 < args.size()) {
            associations = args[++i].toLongLong(&ok);
        } else if (a == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i].toULongLong(&ok);
        } else if (!a.startsWith(QLatin1String("--")) && dir.isEmpty()) {
            dir = a;
        } else {
            ok = false;
        }
        if (!ok) {
            err << "mnu-tool gen-large: bad argument \"" << a << "\"\n";
            return 2;
        }
    }
    if (dir.isEmpty() || associations < 1 || associations > LargeDbGenerator::kMaxAssociations) {
        err << "usage: mnu-tool gen-large OUTDIR --associations N [--seed S]   (1 <= N <= "
            << LargeDbGenerator::kMaxAssociations << ")\n";
        return 2;
    }
    const MnuSource source = LargeDbGenerator(associations, seed).generate();
    MnuWriter writer(source);
    return report(writer.write(dir), dir, out, err);
}

} // namespace mnutool
