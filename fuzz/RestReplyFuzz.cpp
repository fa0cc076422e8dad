// Arbitrary bytes as a portal service's reply through every normalisation. Aborts when a
// rule breaks: each answer is the reply itself or one of the fixed words, a recognised list
// gives an element that is JSON and the array form agrees with it, nothing throws.

#include "FuzzFailure.h"
#include "RestReply.h"
#include "SecretText.h"
#include "TJsonLib.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {

FuzzFailure g_failure{"rest reply"};

} // namespace

// Each input is recorded with g_failure before any check runs, and every failure below goes
// through g_failure.Fail, so a broken rule ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Invalid UTF-8 sequences are replaced while decoding, so texto can differ from the raw bytes;
    // every check against "the reply itself" compares with this decoded text.
    const QString texto = QString::fromUtf8(bytes);
    try {
        const QString s = RestReply::AsString(texto);
        // AsString may return the reply unchanged or the single word of a {"result":["..."]}
        // wrapper: for the reply {"result":["OK"]}, the result OK passes the check.
        if (s != texto && texto != QStringLiteral("{\"result\":[\"") + s + QStringLiteral("\"]}"))
            g_failure.Fail("AsString changed a reply that is not a result word", s.toUtf8());

        const QString n = RestReply::AsNetObjStr(texto);
        if (n != texto && n != RestReply::Erro && n != RestReply::Vazio)
            g_failure.Fail("AsNetObjStr invented a text", n.toUtf8());
        // Any reply that contains the Erro word must map to Erro, whatever else it holds.
        if (texto.contains(RestReply::Erro) && n != RestReply::Erro)
            g_failure.Fail("AsNetObjStr missed ERRO");

        const QString o = RestReply::AsObjStr(texto);
        const nlohmann::ordered_json a = RestReply::AsJsonArray(texto);
        if (!a.is_array())
            g_failure.Fail("AsJsonArray gave no array");
        // Only replies shaped as a result list or as an array of objects face the element checks;
        // every other reply only has to meet the empty-array rule below.
        const bool forma = texto.startsWith(QStringLiteral("{\"result\":[")) || texto.startsWith(QStringLiteral("[{"));
        if (o != RestReply::Erro && o != RestReply::Vazio && forma) {
            if (!TJsonLib::Parse(o.toUtf8()))
                g_failure.Fail("AsObjStr element is not JSON", o.toUtf8());
            // The replace handler keeps dump from throwing on invalid UTF-8 in strings; the first
            // array element, printed compactly, must equal the text AsObjStr returned.
            if (a.empty()
                || QString::fromStdString(
                       a.front().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
                       != o)
                g_failure.Fail("AsJsonArray disagrees with AsObjStr", o.toUtf8());
        }
        if ((o == RestReply::Erro || o == RestReply::Vazio) && !a.empty())
            g_failure.Fail("AsJsonArray not empty for ERRO or VAZIO");

        const QString j = RestReply::JsonOrEmpty(bytes);
        if (!j.isEmpty() && j != texto)
            g_failure.Fail("JsonOrEmpty changed the body");

        const QString mascarado = SecretText::MascaraCorpo(bytes);
        // Masking must keep a body that parses as JSON parseable; bodies that do not parse are not
        // checked here.
        if (TJsonLib::Parse(bytes) && !TJsonLib::Parse(mascarado.toUtf8()))
            g_failure.Fail("masked body is no longer JSON", mascarado.toUtf8());
        if (a.is_array() && RestReply::PostBody(a).contains("unitValue"))
            g_failure.Fail("PostBody kept unitValue");
    } catch (const std::exception &e) {
        // Any std::exception that escapes a normalisation is a failure, reported with its message.
        g_failure.Fail("exception", {}, e.what());
    }
    return 0;
}
