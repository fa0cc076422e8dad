// The process-wide local configuration: start-up loading with recovery, the accessors,
// saving, forgetting the scanner, and the homologation switch.

#include "ConfLocal.h"
#include "DebugCapture.h"
#include "TClassSystemDebug.h"
#include "TClassTrocaHomologacao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Section names used by the store; kValido below is a well-formed store whose APP_CONFIG section
// holds IDIOMA EN, OEM 3 and HOMOLOG TRUE, the only input whose values are read back.
const QString kApp = QStringLiteral("APP_CONFIG");
const QString kEquip = QStringLiteral("EQUIPAMENTO");
const QByteArray kValido =
    R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"IDIOMA","valor":"EN"},{"identificador":"OEM","valor":"3"},{"identificador":"HOMOLOG","valor":"TRUE"}]}}]})";

// Gives each test one temporary directory for the configuration file and one for debug logs.
class ConfLocalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        ASSERT_TRUE(m_logs.isValid());
        // Both the configuration and the debug log are process-wide, so each test starts and ends
        // with them shut down; otherwise a store loaded in one test would be seen by the next.
        EncerraConfLocal();
        EncerraDebug();
    }

    void TearDown() override
    {
        EncerraConfLocal();
        EncerraDebug();
    }

    QString caminho(const QString &nome) const { return m_files.filePath(nome); }

    void escreve(const QString &nome, const QByteArray &bytes) const
    {
        QFile f(caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray le(const QString &nome) const
    {
        QFile f(caminho(nome));
        // A missing file reads as "<ausente>", which no expected content equals, so absence fails
        // a comparison instead of matching empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

    QStringList logsSalvosCom(const QString &tag) const
    {
        // Lists saved debug files whose names end in "_<tag>.ndbg", for example one ending in
        // "_ConfLocaisErro.ndbg".
        return QDir(m_logs.path()).entryList({QStringLiteral("*_") + tag + QStringLiteral(".ndbg")}, QDir::Files);
    }

    QTemporaryDir m_files;
    QTemporaryDir m_logs;
};

TEST_F(ConfLocalTest, StartUpRecovery)
{
    struct Caso
    {
        const char *nome;
        std::optional<QByteArray> arquivo;
        bool guardado; // renamed to conf_locais.jsn.bad
        bool tagErro; // debug file saved with "ConfLocaisErro"
    };
    // No file and a valid store leave the old .bad file alone; text that is not JSON is moved
    // aside without logging; JSON of the wrong shape is moved aside, logged and saved under the
    // error tag.
    const Caso casos[] = {
        {"no file", std::nullopt, false, false},
        {"valid store", kValido, false, false},
        {"text that is not JSON", QByteArray("lixo"), true, false},
        {"only []", QByteArray("[]"), true, true},
        {"unexpected member type", QByteArray(R"({"listHelper":{"a":1}})"), true, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case resets debugging, removes the store, plants an older .bad file so overwriting
        // can be seen, and empties the log directory.
        EncerraDebug();
        SetDebugPath(m_logs.path());
        SetDebugAtivo(true);
        QFile::remove(caminho(ConfLocalNomes::Arquivo));
        escreve(ConfLocalNomes::ArquivoInvalido, "um mais antigo");
        for (const QString &f : QDir(m_logs.path()).entryList(QDir::Files))
            QFile::remove(m_logs.filePath(f));
        if (caso.arquivo)
            escreve(ConfLocalNomes::Arquivo, *caso.arquivo);

        DebugCapture log;
        LoadConfLocal(m_files.path());

        // A store exists even after a failed load, so the reads below give defaults instead of
        // failing.
        ASSERT_NE(ConfLocal(), nullptr);
        EXPECT_EQ(ConfLocalFileName(), caminho(QStringLiteral("conf_locais.jsn")));
        const bool valido = caso.arquivo == kValido;
        EXPECT_EQ(ConfLocalReadString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("-")),
                  valido ? QStringLiteral("EN") : QStringLiteral("-"));
        // A bad or missing file still reads OEM as 0, not the default -1, because loading adds the
        // OEM key when it is absent; the valid file keeps its 3.
        EXPECT_EQ(ConfLocalReadInteger(kApp, QStringLiteral("OEM"), -1), valido ? 3 : 0);
        EXPECT_EQ(ConfLocalHomologacao(), valido);
        // A rejected file replaces the older .bad file with exactly its own bytes and leaves no
        // store under the normal name.
        if (caso.guardado) {
            EXPECT_EQ(le(ConfLocalNomes::ArquivoInvalido), *caso.arquivo);
            EXPECT_FALSE(QFile::exists(caminho(ConfLocalNomes::Arquivo)));
        } else {
            EXPECT_EQ(le(ConfLocalNomes::ArquivoInvalido), QByteArray("um mais antigo"));
        }
        EXPECT_EQ(logsSalvosCom(QStringLiteral("ConfLocaisErro")).size(), caso.tagErro ? 1 : 0);
        // Log lines appear only in the tagged cases; joining them with | shows every line when
        // this fails.
        EXPECT_EQ(log.lines().isEmpty(), !caso.tagErro) << log.lines().join(u'|').toStdString();
    }
}

TEST_F(ConfLocalTest, ArrayFileLogsTheErrorMessage)
{
    // "[]" parses as JSON but is not an object, and the message names the full path of the file.
    escreve(ConfLocalNomes::Arquivo, "[]");
    DebugCapture log;
    LoadConfLocal(m_files.path());
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("Conteúdo JSON não é um objeto: ") + caminho(ConfLocalNomes::Arquivo)});
}

TEST_F(ConfLocalTest, StoreGoesToTheReceiverBeforeOemIsAdded)
{
    TClass_JsonIni *recebido = nullptr;
    QString nomeRecebido;
    // The receiver runs during loading with the store and the full file name, before OEM is added,
    // so in an empty directory APP_CONFIG is still absent and IDIOMA is saved ahead of OEM.
    LoadConfLocal(m_files.path(), [&](TClass_JsonIni &store, const QString &nome) {
        recebido = &store;
        nomeRecebido = nome;
        EXPECT_FALSE(store.ContainsIdentificador(kApp));
        store.AddString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("PT"));
    });
    EXPECT_EQ(recebido, ConfLocal());
    EXPECT_EQ(nomeRecebido, caminho(QStringLiteral("conf_locais.jsn")));
    ASSERT_TRUE(ConfLocalSave(m_files.path()));
    EXPECT_EQ(
        le(ConfLocalNomes::Arquivo),
        QByteArray(
            R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"IDIOMA","valor":"PT"},{"identificador":"OEM","valor":"0"}]}}]})"));
}

TEST_F(ConfLocalTest, HomologationSwitchIsReadOnceAsBoolean)
{
    // Only the exact uppercase "TRUE" turns the switch on; "true" and an empty value read as
    // false.
    const std::pair<QByteArray, bool> casos[] = {{"TRUE", true}, {"true", false}, {"FALSE", false}, {"", false}};
    for (const auto &[valor, esperado] : casos) {
        escreve(
            ConfLocalNomes::Arquivo,
            R"({"listHelper":[{"identificador":"APP_CONFIG","chaves":{"listHelper":[{"identificador":"HOMOLOG","valor":")"
                + valor + R"("}]}}]})");
        LoadConfLocal(m_files.path());
        EXPECT_EQ(ConfLocalHomologacao(), esperado) << valor.toStdString();
        // The switch is read once at load, so changing the stored key afterwards leaves
        // ConfLocalHomologacao as it was.
        ConfLocalAddBoolean(kApp, QStringLiteral("HOMOLOG"), !esperado);
        EXPECT_EQ(ConfLocalHomologacao(), esperado);
    }
}

TEST_F(ConfLocalTest, AccessorsWithoutStoreGiveDefaultsAndWriteNothing)
{
    // SetUp shut the store down, so additions are dropped, reads give their defaults, and saving
    // fails without creating a file.
    ConfLocalAddString(kApp, QStringLiteral("A"), QStringLiteral("x"));
    ConfLocalAddInteger(kApp, QStringLiteral("B"), 1);
    ConfLocalAddBoolean(kApp, QStringLiteral("C"), true);
    EXPECT_EQ(ConfLocalReadString(kApp, QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ConfLocalReadInteger(kApp, QStringLiteral("B"), 9), 9);
    EXPECT_FALSE(ConfLocalReadBoolean(kApp, QStringLiteral("C"), false));
    EXPECT_FALSE(ConfLocalSave(m_files.path()));
    EXPECT_FALSE(QFile::exists(caminho(ConfLocalNomes::Arquivo)));
}

TEST_F(ConfLocalTest, SavedStoreIsReadBackAtTheNextStart)
{
    LoadConfLocal(m_files.path());
    ConfLocalAddString(kEquip, QStringLiteral("porta_usb"), QStringLiteral("/dev/ttyUSB0"));
    ConfLocalAddInteger(kEquip, QStringLiteral("NR_SERIE"), 123456);
    ConfLocalAddBoolean(kApp, QStringLiteral("HOMOLOG"), true);
    // A trailing slash on the directory is accepted when saving.
    ASSERT_TRUE(ConfLocalSave(m_files.path() + QLatin1Char('/')));
    EncerraConfLocal();
    LoadConfLocal(m_files.path());
    // Keys match without regard to case: "porta_usb" is written and read back as "PORTA_USB".
    EXPECT_EQ(ConfLocalReadString(kEquip, QStringLiteral("PORTA_USB"), QString()), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ConfLocalReadInteger(kEquip, QStringLiteral("NR_SERIE"), 0), 123456);
    EXPECT_TRUE(ConfLocalHomologacao());
}

TEST_F(ConfLocalTest, FailedSaveIsReportedAndLogged)
{
    // UsaConfLocal installs a store without loading; saving into a directory that does not exist
    // fails and logs exactly one line.
    UsaConfLocal(std::make_unique<TClass_JsonIni>());
    DebugCapture log;
    EXPECT_FALSE(ConfLocalSave(m_files.filePath(QStringLiteral("nao/existe"))));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("ConfLocalSave - falha ao salvar: Falha ao gravar arquivo: ")))
        << log.lines()[0].toStdString();
}

TEST_F(ConfLocalTest, ZeraConfLocalConexaoEmptiesTheScannerKeysAndSaves)
{
    TClass_JsonIni store;
    store.AddString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("ES"));
    for (const char *chave : {"TIPO_CONEXAO", "PORTA_USB", "DEVICE_NAME", "NR_SERIE", "UUID"})
        store.AddString(kEquip, QString::fromLatin1(chave), QStringLiteral("valor"));
    DebugCapture log;
    // Each key of the EQUIPAMENTO section keeps its name with an empty value, APP_CONFIG is
    // untouched, and the result is saved in the given directory.
    ASSERT_TRUE(ZeraConfLocalConexao(&store, m_files.path()));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("ZeraConfLocalConexao - limpar configurações locais")});
    EXPECT_EQ(
        le(ConfLocalNomes::Arquivo),
        QByteArray(
            R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"IDIOMA","valor":"ES"}]}},)"
            R"({"identificador":"EQUIPAMENTO","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"TIPO_CONEXAO","valor":""},{"identificador":"PORTA_USB","valor":""},{"identificador":"DEVICE_NAME","valor":""},{"identificador":"NR_SERIE","valor":""},{"identificador":"UUID","valor":""}]}}]})"));
}

// The access code chosen for this program.
const QString kCodigo = QStringLiteral("pint@6841");

TEST_F(ConfLocalTest, PromptOpensFromTheFifthLogoClickUntilAnswered)
{
    // The constructor flag is the current mode; in production the prompt offers homologation, and
    // the reverse in homologation.
    TClassTrocaHomologacao troca(false);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(troca.LogoClicado()) << i;
    // The fifth click opens the prompt and later clicks keep reporting it open until an answer
    // arrives.
    EXPECT_TRUE(troca.LogoClicado());
    EXPECT_TRUE(troca.LogoClicado());
    // Any answer, even a closed prompt, resets the click count.
    EXPECT_FALSE(troca.RespostaPrompt(false, QString()));
    EXPECT_FALSE(troca.LogoClicado()); // count starts again
    EXPECT_EQ(troca.ChaveMensagemPrompt(), QStringLiteral("alterarHomolog"));
    EXPECT_EQ(TClassTrocaHomologacao(true).ChaveMensagemPrompt(), QStringLiteral("alterarProducao"));
}

TEST_F(ConfLocalTest, AccessCodeFlipsTheStoredSwitchForTheNextStartOnly)
{
    struct Caso
    {
        bool homologacao;
        bool confirmado;
        QString texto;
        bool troca;
    };
    // Only the exact code with confirmation flips the switch; closing, another code, a trailing
    // space, empty text or a wrong code all leave it.
    const Caso casos[] = {
        {false, true, kCodigo, true},
        {true, true, kCodigo, true},
        {false, false, kCodigo, false},
        {false, true, QStringLiteral("DTCS@4172"), false},
        {false, true, kCodigo + QLatin1Char(' '), false},
        {false, true, QString(), false},
        {true, true, QStringLiteral("abcd@1234"), false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString() + (caso.confirmado ? " confirmed" : " closed"));
        auto store = std::make_unique<TClass_JsonIni>();
        store->AddBoolean(kApp, QStringLiteral("HOMOLOG"), caso.homologacao);
        // The second argument makes the cached switch match the stored one.
        UsaConfLocal(std::move(store), caso.homologacao);
        TClassTrocaHomologacao troca(caso.homologacao);
        // Five clicks open the prompt before it is answered.
        for (int i = 0; i < 5; ++i)
            troca.LogoClicado();
        DebugCapture log;
        EXPECT_EQ(troca.RespostaPrompt(caso.confirmado, caso.texto), caso.troca);
        EXPECT_EQ(troca.CountLogoClicked(), 0);
        // The stored HOMOLOG is inverted only on a flip: from production with the right code it
        // becomes true.
        EXPECT_EQ(ConfLocalReadBoolean(kApp, QStringLiteral("HOMOLOG"), false), caso.troca != caso.homologacao);
        // The cached switch keeps its start value, so a flip takes effect only at the next start.
        EXPECT_EQ(ConfLocalHomologacao(), caso.homologacao);
        // Neither the code nor what was typed reaches the log, not even in part.
        for (const QString &linha : log.lines()) {
            if (!caso.texto.isEmpty()) {
                // No log line may hold even the first four characters of what was typed, in any
                // case.
                EXPECT_FALSE(linha.contains(caso.texto.left(4), Qt::CaseInsensitive)) << linha.toStdString();
            }
            EXPECT_FALSE(linha.contains(QStringLiteral("4172"))) << linha.toStdString();
        }
    }
}

TEST_F(ConfLocalTest, AccessCodeWithoutStoreChangesNothing)
{
    TClassTrocaHomologacao troca(false);
    // With no store loaded, even the right code changes nothing and reports no switch.
    EXPECT_FALSE(troca.RespostaPrompt(true, kCodigo));
}

} // namespace
