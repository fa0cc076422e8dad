// Start-up order of the local configuration with the dictionary: what the first save
// writes, and a file edited by hand read back.

#include "ConfLocal.h"
#include "TClassDictionaryManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// EncerraConfLocal runs before and after each test, so configuration loaded by another test
// neither reaches this one nor outlasts it.
class ConfLocalStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        EncerraConfLocal();
    }
    void TearDown() override { EncerraConfLocal(); }

    // LoadConfLocal as start-up runs it: the dictionary receives the store first.
    void inicia()
    {
        // The callback gets the store and a file name and binds the dictionary to them. The
        // dictionary then reads or writes the language keys in that store, which is why IDIOMA and
        // IDIOMA_APP exist before the first save.
        LoadConfLocal(m_files.path(),
                      [this](TClass_JsonIni &store, const QString &nome) { m_dic.SetConfLocal(&store, nome); });
    }

    QByteArray arquivo() const
    {
        // A missing file gives an empty array, so the comparison fails instead of the helper
        // failing.
        QFile f(m_files.filePath(QStringLiteral("conf_locais.jsn")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_files;
    TClassDictionaryManager m_dic;
};

TEST_F(ConfLocalStartupTest, FirstSaveWritesLanguageKeysThenOem)
{
    inicia();
    // No file exists yet: the save writes APP_CONFIG with IDIOMA PT and IDIOMA_APP 0 from the
    // dictionary, then OEM 0, in the compact form with ownsObjects and listHelper.
    ASSERT_TRUE(ConfLocalSave(m_files.path()));
    EXPECT_EQ(
        arquivo(),
        QByteArray(
            R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[)"
            R"({"identificador":"IDIOMA","valor":"PT"},{"identificador":"IDIOMA_APP","valor":"0"},{"identificador":"OEM","valor":"0"}]}}]})"));
}

TEST_F(ConfLocalStartupTest, HandEditedFileIsReadBack)
{
    // Lower-case names and members, the old list form, a Windows path.
    QFile f(m_files.filePath(QStringLiteral("conf_locais.jsn")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        R"({"ownsobjects":true,"listhelper":[2],"items":[)"
        R"({"identificador":"app_config","chaves":{"listHelper":[3],"items":[{"identificador":"idioma","valor":"EN"},{"identificador":"idioma_app","valor":"2"},{"identificador":"oem","valor":"4"}]}},)"
        R"({"IDENTIFICADOR":"equipamento","CHAVES":{"LISTHELPER":[{"IDENTIFICADOR":"porta_usb","VALOR":"C:\\\\COM7"}]}}]})");
    f.close();
    // Section and key names match without regard to case, and the items list is read; IDIOMA_APP 2
    // gives English, and IDIOMA EN gives the scanner code.
    inicia();
    EXPECT_EQ(m_dic.IdiomaApp(), TTipoIdioma::Ingles);
    EXPECT_EQ(m_dic.IdiomaBS(), QStringLiteral("EN"));
    EXPECT_EQ(ConfLocalReadInteger(QStringLiteral("APP_CONFIG"), QStringLiteral("OEM"), -1), 4);
    EXPECT_EQ(ConfLocalReadString(QStringLiteral("equipamento"), QStringLiteral("PORTA_USB"), QString()),
              QStringLiteral("C:\\COM7"));
    // Saving rewrites the hand-edited file in the program's own form: upper-case names,
    // ownsObjects, and the values under listHelper.
    ASSERT_TRUE(ConfLocalSave(m_files.path()));
    EXPECT_EQ(
        arquivo(),
        QByteArray(
            R"({"ownsObjects":true,"listHelper":[{"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[)"
            R"({"identificador":"IDIOMA","valor":"EN"},{"identificador":"IDIOMA_APP","valor":"2"},{"identificador":"OEM","valor":"4"}]}},)"
            R"({"identificador":"EQUIPAMENTO","chaves":{"ownsObjects":true,"listHelper":[{"identificador":"PORTA_USB","valor":"C:\\\\COM7"}]}}]})"));
}

} // namespace
