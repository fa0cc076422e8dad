// The store's file: exact written text, both list forms and any member-name case on
// reading, encodings, load results, and a save that fails half-way.

#include "AppError.h"
#include "DebugCapture.h"
#include "TClass_JsonIni.h"
#include "TJsonLib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The exact compact text SaveToFile writes for one category with two keys; every value is stored
// as text, the integer 0 as "0". It also serves as the previous file in the interrupted save.
const QByteArray kExemplo =
    R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"IDIOMA","valor":"PT"},{"identificador":"IDIOMA_APP","valor":"0"}]}}]})";

class JsonIniFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Every file lives in the test's own temporary folder, by default under the store's usual
    // name.
    QString caminho(const QString &nome = QStringLiteral("conf_locais.jsn")) const { return m_dir.filePath(nome); }

    // Opening WriteOnly truncates, so each call replaces the whole file with exactly these bytes.
    void escreve(const QByteArray &bytes, const QString &nome = QStringLiteral("conf_locais.jsn")) const
    {
        QFile f(caminho(nome));
        // ASSERT_* in this helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QByteArray le(const QString &nome = QStringLiteral("conf_locais.jsn")) const
    {
        QFile f(caminho(nome));
        // EXPECT rather than ASSERT: a gtest ASSERT needs a void function, and this one returns
        // the bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(JsonIniFileTest, SaveWritesTheCompactTextWithMembersInOrder)
{
    TClass_JsonIni store;
    store.AddString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QStringLiteral("PT"));
    store.AddInteger(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA_APP"), 0);
    store.SaveToFile(caminho());
    EXPECT_EQ(le(), kExemplo);
    // Hidden files are listed too, so a temporary dot-file left beside the store would show here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("conf_locais.jsn")});
}

TEST_F(JsonIniFileTest, ReadsBothListFormsAnyMemberCaseAndHandEditedNames)
{
    struct Caso
    {
        const char *nome;
        QByteArray arquivo;
    };
    // Each file holds APP_CONFIG/IDIOMA "ES" and APP_CONFIG/IDIOMA_APP "1", then
    // EQUIPAMENTO/PORTA_USB "C:\COM3" (stored doubled).
    const Caso casos[] = {
        {"written form",
         R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"IDIOMA","valor":"ES"},{"identificador":"IDIOMA_APP","valor":"1"}]}},{"identificador":"EQUIPAMENTO","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"PORTA_USB","valor":"C:\\\\COM3"}]}}]})"},
        {"old form at both levels",
         R"({"ownsObjects":true,"listHelper":[2],"items":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[2],"items":[{"identificador":"IDIOMA","valor":"ES"},{"identificador":"IDIOMA_APP","valor":"1"}]}},{"identificador":"EQUIPAMENTO","chaves":{"ownsObjects":true,"listHelper":[1],"items":[{"identificador":"PORTA_USB","valor":"C:\\\\COM3"}]}}]})"},
        {"member names in other cases, pretty-printed",
         "{\n  \"OwnsObjects\": true,\n  \"LISTHELPER\": [\n    {\"Identificador\": \"APP_CONFIG\", \"CHAVES\": "
         "{\"listhelper\": [{\"IDENTIFICADOR\": \"IDIOMA\", \"Valor\": \"ES\"}, {\"identificador\": \"IDIOMA_APP\", "
         "\"VALOR\": \"1\"}]}},\n    {\"identificador\": \"EQUIPAMENTO\", \"chaves\": {\"ListHelper\": [1], \"Items\": "
         "[{\"identificador\": \"PORTA_USB\", \"valor\": \"C:\\\\\\\\COM3\"}]}}\n  ]\n}\n"},
        {"names edited in lower case, repeated category joins the first",
         R"({"listHelper":[{"identificador":"app_config","chaves":{"listHelper":[{"identificador":"idioma","valor":"ES"},{"identificador":"Idioma","valor":"PT"}]}},{"identificador":"equipamento","chaves":{"listHelper":[{"identificador":"porta_usb","valor":"C:\\\\COM3"}]}},{"identificador":"APP_CONFIG","chaves":{"listHelper":[{"identificador":"idioma_app","valor":"1"}]}},{"identificador":"","chaves":{"listHelper":[{"identificador":"PERDIDA","valor":"x"}]}}]})"},
    };
    // Every form must read back to this single written form. The old form, with a count in
    // listHelper and the entries under items, becomes the new form; member names of any case are
    // accepted. Names are upper-cased, a repeated category merges into the first one, of two keys
    // with the same name the first is kept, and a category with an empty name is dropped. The
    // pretty-printed case is an ordinary literal, so it carries twice the escaping of the raw ones
    // to give the same JSON text.
    const std::string normal =
        R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"IDIOMA","valor":"ES"},{"identificador":"IDIOMA_APP","valor":"1"}]}},{"identificador":"EQUIPAMENTO","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"PORTA_USB","valor":"C:\\\\COM3"}]}}]})";
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        escreve(caso.arquivo);
        // A file that loads gives a value; the failing outcomes are covered in LoadResults.
        const std::optional<TClass_JsonIni> store = TClass_JsonIni::LoadFromFile(caminho());
        ASSERT_TRUE(store.has_value());
        EXPECT_EQ(store->ReadString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QString()),
                  QStringLiteral("ES"));
        EXPECT_EQ(store->ReadInteger(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA_APP"), -1), 1);
        // The doubled backslash in the file is halved on reading.
        EXPECT_EQ(store->ReadString(QStringLiteral("EQUIPAMENTO"), QStringLiteral("PORTA_USB"), QString()),
                  QStringLiteral("C:\\COM3"));
        // Re-serialised, each case equals normal, so the form that was read leaves no trace.
        EXPECT_EQ(store->ToJson().dump(), normal);
    }
}

TEST_F(JsonIniFileTest, LoadResults)
{
    struct Caso
    {
        const char *nome;
        QByteArray arquivo;
        // Store: a store is returned. Nenhum: nullopt is returned. Erro: AppError is thrown, for
        // JSON that parses but has the wrong shape.
        enum { Store, Nenhum, Erro } resultado;
    };
    // Text that is not JSON, an empty file, cut-short JSON and 100 nested arrays count as
    // unreadable and give nullopt. JSON whose top level, list, name or value has the wrong type
    // throws.
    const Caso casos[] = {
        {"empty object", "{}", Caso::Store},
        {"empty list", R"({"ownsObjects":true,"listHelper":[]})", Caso::Store},
        {"not JSON", "IDIOMA=PT", Caso::Nenhum},
        {"empty file", "", Caso::Nenhum},
        {"cut short", R"({"ownsObjects":true,"listHelper":[{"identificador":"A)", Caso::Nenhum},
        {"nested too deep", QByteArray(100, '[') + QByteArray(100, ']'), Caso::Nenhum},
        {"array at the top", "[]", Caso::Erro},
        {"number at the top", "12", Caso::Erro},
        {"list helper a text", R"({"listHelper":"x"})", Caso::Erro},
        {"category a number", R"({"listHelper":[{"identificador":"A"},7]})", Caso::Erro},
        {"name a number", R"({"listHelper":[{"identificador":1}]})", Caso::Erro},
        {"value a boolean",
         R"({"listHelper":[{"identificador":"A","chaves":{"listHelper":[{"identificador":"K","valor":true}]}}]})",
         Caso::Erro},
        {"items not a list", R"({"listHelper":[1],"items":{}})", Caso::Erro},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        escreve(caso.arquivo);
        std::optional<TClass_JsonIni> store;
        bool erro = false;
        try {
            store = TClass_JsonIni::LoadFromFile(caminho());
        } catch (const AppError &) {
            erro = true;
        }
        // A throw must never come with a store, and a store must never come with a throw.
        EXPECT_EQ(erro, caso.resultado == Caso::Erro);
        EXPECT_EQ(store.has_value(), caso.resultado == Caso::Store);
        if (store) {
            // The only files that load hold no entries, so the store is empty.
            EXPECT_TRUE(store->Categorias().empty());
        }
    }
    // A missing file gives nullopt rather than a throw.
    EXPECT_FALSE(TClass_JsonIni::LoadFromFile(caminho(QStringLiteral("nao_existe.jsn"))).has_value());
}

TEST_F(JsonIniFileTest, WritesUtf8WithoutBomAndReadsUtf8OrWindows1252)
{
    TClass_JsonIni store;
    store.AddString(QStringLiteral("CAT"), QStringLiteral("K"), QStringLiteral("Configuração €"));
    store.SaveToFile(caminho());
    const QByteArray escrito = le();
    // The written text carries no byte order mark.
    EXPECT_FALSE(escrito.startsWith("\xEF\xBB\xBF"));
    // The value appears as its UTF-8 bytes, not escaped.
    EXPECT_TRUE(escrito.contains("\"Configura\xC3\xA7\xC3\xA3o \xE2\x82\xAC\"")) << escrito.toStdString();

    // The same text as written, the same text with a BOM in front, and a file whose value bytes
    // are Windows-1252.
    const std::pair<const char *, QByteArray> arquivos[] = {
        {"UTF-8", escrito},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + escrito},
        {"Windows-1252",
         R"({"listHelper":[{"identificador":"CAT","chaves":{"listHelper":[{"identificador":"K","valor":"Configura)"
         "\xE7\xE3o \x80"
         R"("}]}}]})"},
    };
    for (const auto &[nome, bytes] : arquivos) {
        SCOPED_TRACE(nome);
        escreve(bytes);
        const std::optional<TClass_JsonIni> lido = TClass_JsonIni::LoadFromFile(caminho());
        ASSERT_TRUE(lido.has_value());
        // All three encodings read back to the same value.
        EXPECT_EQ(lido->ReadString(QStringLiteral("CAT"), QStringLiteral("K"), QString()),
                  QStringLiteral("Configuração €"));
    }
}

// A save that fails after part of the new text was written (here: the file size limit is
// reached) leaves the previous file as it was and no temporary file behind.
TEST_F(JsonIniFileTest, InterruptedSaveLeavesThePreviousFileReadable)
{
    escreve(kExemplo);
    std::optional<TClass_JsonIni> store = TClass_JsonIni::LoadFromFile(caminho());
    ASSERT_TRUE(store.has_value());
    // A 64 KiB value makes the new text far larger than the 8 KiB limit set below, so the write
    // stops part-way.
    store->AddString(QStringLiteral("EQUIPAMENTO"), QStringLiteral("GRANDE"), QString(64 * 1024, QLatin1Char('x')));

    // The current limits are kept so that both the limit and the signal action can be put back
    // exactly.
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // By default SIGXFSZ ends the process when a write passes RLIMIT_FSIZE; ignoring it makes the
    // write fail with an error instead.
    const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    // Only the soft limit is lowered, so the saved value can be restored.
    limite.rlim_cur = 8 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    QString erro;
    try {
        store->SaveToFile(caminho());
    } catch (const AppError &e) {
        erro = e.message();
    }
    // Restored before any check, so a failed expectation cannot leave the limit in place for later
    // tests.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinalAntes);

    // The error names the target file.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Falha ao gravar arquivo: ") + caminho())) << erro.toStdString();
    // The previous file is byte for byte as before the save.
    EXPECT_EQ(le(), kExemplo);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("conf_locais.jsn")});
    const std::optional<TClass_JsonIni> relido = TClass_JsonIni::LoadFromFile(caminho());
    ASSERT_TRUE(relido.has_value());
    // The old file still loads and still gives the old value.
    EXPECT_EQ(relido->ReadString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QString()),
              QStringLiteral("PT"));
}

} // namespace
