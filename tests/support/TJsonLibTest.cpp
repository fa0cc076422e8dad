// JSON file helpers: error texts, decoding, parser limits, percent-encoding.

#include "AppError.h"
#include "TJsonLib.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

class TJsonLibTest : public ::testing::Test
{
protected:
    // Every test writes into this temporary directory, so a failed creation stops the test here,
    // before any path built from it is used.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Each call writes to the same f.json and truncates it, so it replaces whatever an earlier
    // call wrote; the QFile closes when it goes out of scope, so the bytes are on disk before the
    // returned path is read.
    QString escreve(const QByteArray &bytes)
    {
        const QString nome = m_dir.filePath(QStringLiteral("f.json"));
        QFile f(nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return nome;
    }

    // Returns the AppError's message, or the fixed marker when nothing is thrown, so an expected
    // message can't match a call that succeeded; any other exception type passes through.
    template <typename F>
    static QString erroDe(F &&f)
    {
        try {
            f();
        } catch (const AppError &e) {
            return e.message();
        }
        return QStringLiteral("<sem erro>");
    }

    QTemporaryDir m_dir;
};

TEST_F(TJsonLibTest, MissingFileRaisesTheFixedMessage)
{
    const QString nome = m_dir.filePath(QStringLiteral("nada.json"));
    // The expected text is a fixed prefix, a carriage return, then the path exactly as given; both
    // loaders must produce it.
    const QString esperado = QStringLiteral("Arquivo não encotrado: \r") + nome;
    EXPECT_EQ(erroDe([&] { TJsonLib::LoadFileToJson(nome); }), esperado);
    EXPECT_EQ(erroDe([&] { TJsonLib::LoadFileToJsonArray(nome); }), esperado);
}

TEST_F(TJsonLibTest, LoadFileToJsonGivesNoObjectForTextAndFailsForOtherJson)
{
    // Text that isn't JSON gives an empty optional, while valid JSON that isn't an object throws;
    // only the fixed 30-character prefix is compared.
    EXPECT_FALSE(TJsonLib::LoadFileToJson(escreve("nada disso")).has_value());
    EXPECT_EQ(erroDe([&] { TJsonLib::LoadFileToJson(escreve("[1]")); }).left(30),
              QStringLiteral("Conteúdo JSON não é um objeto:"));
    const std::optional<ordered_json> objeto = TJsonLib::LoadFileToJson(escreve(R"({"b":1,"a":2})"));
    ASSERT_TRUE(objeto.has_value());
    EXPECT_EQ(objeto->dump(), R"({"b":1,"a":2})"); // member order kept
}

TEST_F(TJsonLibTest, LoadFileToJsonArrayReportsEveryFailure)
{
    // Unlike LoadFileToJson, malformed text makes the array loader throw, and the parser's error
    // text is kept.
    EXPECT_TRUE(erroDe([&] { TJsonLib::LoadFileToJsonArray(escreve("[1,")); }).contains(QStringLiteral("parse_error")));
    EXPECT_EQ(erroDe([&] { TJsonLib::LoadFileToJsonArray(escreve("{}")); }).left(30),
              QStringLiteral("Conteúdo JSON não é uma lista:"));
    // A leading byte-order mark is skipped before parsing, and non-ASCII text comes back unchanged
    // in the dump.
    const ordered_json lista = TJsonLib::LoadFileToJsonArray(escreve("\xEF\xBB\xBF[\"a\xC3\xA7\"]"));
    EXPECT_EQ(lista.dump(), "[\"a\xC3\xA7\"]");
}

TEST_F(TJsonLibTest, DecodesUtf8WhenValidAndWindows1252Otherwise)
{
    // Valid UTF-8, with or without a byte-order mark, decodes as UTF-8; other bytes are read as
    // Windows-1252, and the last case expects bytes with no Windows-1252 character to keep their
    // own code point.
    const std::pair<QByteArray, QString> casos[] = {
        {"a\xC3\xA7\xC3\xA3o", QStringLiteral("ação")},   {"\xEF\xBB\xBFok", QStringLiteral("ok")},
        {"a\xE7\xE3o", QStringLiteral("ação")},           {"\x80 \x93x\x94 \x9F", QStringLiteral("€ “x” Ÿ")},
        {"\x81\xFF", QString(QChar(0x81)) + QChar(0xFF)},
    };
    for (const auto &[bytes, texto] : casos)
        EXPECT_EQ(TJsonLib::DecodificaTexto(bytes), texto) << bytes.toHex().toStdString();
}

TEST_F(TJsonLibTest, ParserLimitsRefuseDeepNestingAndHugeObjects)
{
    // n opening then n closing brackets, e.g. 3 gives [[[]]], so the depth is n; exactly the limit
    // parses and one more fails.
    const auto aninhado = [](int niveis) { return QByteArray(niveis, '[') + QByteArray(niveis, ']'); };
    EXPECT_TRUE(TJsonLib::Parse(aninhado(TJsonLib::ProfundidadeMaxima)).has_value());
    QString erro;
    EXPECT_FALSE(TJsonLib::Parse(aninhado(TJsonLib::ProfundidadeMaxima + 1), &erro).has_value());
    EXPECT_TRUE(erro.startsWith(QStringLiteral("JSON aninhado demais"))) << erro.toStdString();

    // n members keyed "0" to "n-1", e.g. 2 gives {"0":0,"1":0}; the member limit is checked at the
    // same boundary.
    const auto objeto = [](int membros) {
        QByteArray texto = "{";
        for (int i = 0; i < membros; ++i)
            texto += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
        return texto + "}";
    };
    EXPECT_TRUE(TJsonLib::Parse(objeto(TJsonLib::MembrosMaximos)).has_value());
    EXPECT_FALSE(TJsonLib::Parse(objeto(TJsonLib::MembrosMaximos + 1)).has_value());
}

TEST_F(TJsonLibTest, TrocaCharEspecEncodesOnlyTheListedTextMembers)
{
    ordered_json objeto = {{"caminho", "C:\\pasta/arq 1.txt"}, {"outro", "a.b"}, {"numero", 5}};
    // Only listed keys holding strings are encoded: the number is left as it is, the absent key is
    // ignored and not added, and the unlisted member keeps its dot.
    TJsonLib::TrocaCharEspecToJson(objeto,
                                   {QStringLiteral("caminho"), QStringLiteral("numero"), QStringLiteral("falta")});
    EXPECT_EQ(objeto.dump(), R"({"caminho":"C%3A%5Cpasta%2Farq%201%2Etxt","outro":"a.b","numero":5})");
}

TEST_F(TJsonLibTest, SaveReplacesTheFileWithTheCompactText)
{
    // The old content is longer than the new text, so any leftover bytes would show up if saving
    // didn't truncate the file.
    const QString nome = escreve("antigo, bem mais comprido que o novo");
    TJsonLib::SaveJsonToFile(ordered_json{{"z", "ç"}, {"a", true}}, nome);
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{\"z\":\"\xC3\xA7\",\"a\":true}"));
}

} // namespace
