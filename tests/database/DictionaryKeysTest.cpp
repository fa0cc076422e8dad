// The application's own dictionary (data/dictionary.json) against the code: every key the
// sources look up must be there, with a text in every language.

#include "TClassDictionaryManager.h"
#include "TClassTrocaHomologacao.h"
#include "TJsonLib.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Both paths come from build definitions, so the test reads the real source tree and the real
// dictionary file.
const QString kFontes = QStringLiteral(ORVA6_SOURCE_DIR);
const QString kDicionario = QStringLiteral(ORVA6_DICTIONARY_FILE);

// Keys given as a literal first argument of Traduz, TraduzUpper or TraduzByLanguage, in any
// of the literal forms the code uses.
QStringList ChavesUsadas(const QString &_Fonte)
{
    // Matches a word boundary, one of the three names, optional spaces and "(", an optional
    // wrapper such as QStringLiteral(, an optional u prefix, then the quoted body, captured as
    // written with its escapes. TraduzIdioma(...) and Traduz followed by anything but "(" never
    // match, and a variable argument has no quote to capture.
    static const QRegularExpression chamada(QStringLiteral(
        R"re(\bTraduz(?:Upper|ByLanguage)?\s*\(\s*(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString|QStringView)\s*\(\s*)?u?"((?:[^"\\]|\\.)*)")re"));
    QStringList chaves;
    for (auto it = chamada.globalMatch(_Fonte); it.hasNext();)
        chaves << it.next().captured(1);
    return chaves;
}

QSet<QString> ChavesDoArquivo()
{
    TClassDictionaryManager dic;
    dic.LoadDictionary(QFileInfo(kDicionario).absolutePath());
    QSet<QString> chaves;
    // Keys are upper-cased here and in the callers, so the check ignores case, as dictionary
    // lookups do.
    for (const TClassDictionaryItem &item : dic.Lista())
        chaves.insert(item.FKey.toUpper());
    return chaves;
}

TEST(DictionaryKeysTest, ScannerFindsKeysInEveryCallForm)
{
    const QString fonte = QStringLiteral(R"src(
        lbl->setText(Traduz("aguarde"));
        titulo = TraduzUpper( QStringLiteral("Configuracoes") ) + x;
        DictionaryManager()->Traduz(QLatin1String("versao"));
        m = TraduzByLanguage(u"confirmaIdioma"_s, FIdiomaTemporario);
        m = FDic->TraduzByLanguage(QStringLiteral("Confirmacao"), idioma);
        Traduz(u"semInfo\"Aspas");
        Traduz(chaveVariavel);       // not a literal: not checked
        TraduzIdioma("naoEChamada");
        // Traduz upper-cased ("texto") is prose, not a call
    )src");
    // The escaped quote is kept as two characters, backslash and quote, since the scanner does not
    // unescape.
    EXPECT_EQ(ChavesUsadas(fonte), (QStringList{QStringLiteral("aguarde"), QStringLiteral("Configuracoes"),
                                                QStringLiteral("versao"), QStringLiteral("confirmaIdioma"),
                                                QStringLiteral("Confirmacao"), QStringLiteral(R"(semInfo\"Aspas)")}));
}

TEST(DictionaryKeysTest, EveryKeyTheSourcesUseIsInTheDictionary)
{
    const QSet<QString> noArquivo = ChavesDoArquivo();
    ASSERT_FALSE(noArquivo.isEmpty());
    int arquivos = 0;
    QStringList faltam;
    // Covers every .cpp and .h below the source folder, recursively; each missing key is listed
    // with its file name, so one run reports them all.
    QDirIterator it(kFontes, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        ++arquivos;
        for (const QString &chave : ChavesUsadas(QString::fromUtf8(f.readAll()))) {
            if (!noArquivo.contains(chave.toUpper()))
                faltam << QFileInfo(caminho).fileName() + QStringLiteral(": ") + chave;
        }
    }
    // Guards against a wrong source path, which would otherwise pass with no files read.
    EXPECT_GT(arquivos, 10) << "source folder not found: " << kFontes.toStdString();
    EXPECT_TRUE(faltam.isEmpty()) << "missing from data/dictionary.json:\n" << faltam.join(u'\n').toStdString();
}

TEST(DictionaryKeysTest, KeysHandedToTheScreensAreInTheDictionary)
{
    const QSet<QString> noArquivo = ChavesDoArquivo();
    // These keys are produced at run time by TClassTrocaHomologacao, out of the scanner's reach,
    // so each is checked directly, with the prompt message taken for both constructor flags.
    for (const QString &chave :
         {TClassTrocaHomologacao::ChaveTituloPrompt(), TClassTrocaHomologacao(false).ChaveMensagemPrompt(),
          TClassTrocaHomologacao(true).ChaveMensagemPrompt(), TClassTrocaHomologacao::ChaveSistemaAlterado()})
        EXPECT_TRUE(noArquivo.contains(chave.toUpper())) << chave.toStdString();
}

TEST(DictionaryKeysTest, EveryItemHasEveryLanguageAndKeysAreUnique)
{
    const nlohmann::ordered_json lista = TJsonLib::LoadFileToJsonArray(kDicionario);
    QSet<QString> vistas;
    for (const nlohmann::ordered_json &item : lista) {
        ASSERT_TRUE(item.is_object());
        const QString chave = TJsonLib::MembroTexto(item, u"key");
        EXPECT_FALSE(chave.isEmpty());
        EXPECT_FALSE(vistas.contains(chave.toUpper())) << "repeated: " << chave.toStdString();
        vistas.insert(chave.toUpper());
        // Nine members: the key and the eight language texts checked below, so an extra or a
        // missing member is reported.
        EXPECT_EQ(item.size(), 9u) << chave.toStdString();
        for (const char16_t *membro : {u"ptBr", u"es", u"en", u"it", u"pt", u"de", u"fr", u"pl"})
            EXPECT_FALSE(TJsonLib::MembroTexto(item, membro).trimmed().isEmpty())
                << chave.toStdString() << " " << QString::fromUtf16(membro).toStdString();
    }
}

} // namespace
