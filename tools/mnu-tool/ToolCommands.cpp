/*
 * Registers the build and gen-large commands with the dispatcher and runs them. Both end the same
 * way: an MnuSource, read from a JSON file or generated, goes to MnuWriter, and report() turns the
 * writer's result into output and an exit status. Bad arguments are thrown as UsageError, while
 * problems in the source are printed and give status 1.
 */
#include "ToolCommands.h"

#include "LargeDbGenerator.h"
#include "MnuWriter.h"
#include "SourceReader.h"

namespace mnutool {

namespace {

// Prints every writer problem, then a count with the right plural: three give "(3 problems)" and
// one gives "(1 problem)". It returns 1 in that case. An error-free result prints the file and
// byte totals and returns 0.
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

namespace {
// genLarge queries the parser with these same objects, so they must be the ones handed to the
// dispatcher below.
const QCommandLineOption kAssociations(QStringLiteral("associations"),
                                       QStringLiteral("System associations per category (required)."),
                                       QStringLiteral("N"));
const QCommandLineOption kSeed(QStringLiteral("seed"), QStringLiteral("Seed of the generator (default 1)."),
                               QStringLiteral("S"));
} // namespace

void ToolCommands::addTo(CommandDispatcher &dispatcher)
{
    dispatcher.add({QStringLiteral("build"),
                    QStringLiteral("build SRC.json OUTDIR"),
                    QStringLiteral("Writes a complete database from a JSON source, or refuses the source naming "
                                   "each problem."),
                    {},
                    {{QStringLiteral("SRC.json"), QStringLiteral("The database source (docs/mnu-source.md).")},
                     {QStringLiteral("OUTDIR"), QStringLiteral("The folder that receives the .MNU files.")}},
                    false,
                    &ToolCommands::build});
    // The help text states the upper bound from LargeDbGenerator::kMaxAssociations, the same bound
    // genLarge checks.
    dispatcher.add({QStringLiteral("gen-large"),
                    QStringLiteral("gen-large OUTDIR --associations N [--seed S]"),
                    QStringLiteral("Writes a synthetic database with N system associations per category "
                                   "(1 <= N <= %1), for benchmarks.")
                        .arg(LargeDbGenerator::kMaxAssociations),
                    {kAssociations, kSeed},
                    {{QStringLiteral("OUTDIR"), QStringLiteral("The folder that receives the .MNU files.")}},
                    false,
                    &ToolCommands::genLarge});
}

int ToolCommands::build(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    // SRC.json and OUTDIR are taken by position, in that order.
    const QString sourceFile = parser.positionalArguments().at(0);
    const QString dir = parser.positionalArguments().at(1);
    std::vector<std::string> errors;
    const auto source = SourceReader::readFile(sourceFile, errors);
    // Reader problems are prefixed with the source file name, and the writer is not started.
    if (!source) {
        for (const auto &e : errors)
            err << "mnu-tool: \"" << sourceFile << "\": " << QString::fromStdString(e) << "\n";
        return 1;
    }
    MnuWriter writer(*source);
    return report(writer.write(dir), dir, out, err);
}

int ToolCommands::genLarge(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QString dir = parser.positionalArguments().at(0);
    // The option takes a value but has no default, so leaving it out is a usage error.
    if (!parser.isSet(kAssociations))
        throw UsageError(QStringLiteral("missing --associations N"));
    // Values outside 1..kMaxAssociations are refused as usage errors, with this text describing
    // what was expected.
    const qint64 associations =
        CommandDispatcher::number(parser, kAssociations, 1, LargeDbGenerator::kMaxAssociations,
                                  QStringLiteral("a count 1 <= N <= %1").arg(LargeDbGenerator::kMaxAssociations));
    quint64 seed = 1;
    if (parser.isSet(kSeed)) {
        bool ok = false;
        // toULongLong fails on text that is not an unsigned whole number, and that failure becomes
        // a usage error.
        seed = parser.value(kSeed).toULongLong(&ok);
        if (!ok)
            throw UsageError(
                QStringLiteral("--seed: expected a whole number of at least 0, got \"%1\"").arg(parser.value(kSeed)));
    }
    const MnuSource source = LargeDbGenerator(associations, seed).generate();
    MnuWriter writer(source);
    return report(writer.write(dir), dir, out, err);
}

} // namespace mnutool
