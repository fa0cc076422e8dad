// The text pool of the bulk load: one copy per distinct text, released with the model that
// owns it, texts that stay valid after a reload, and one search form per distinct text.

#include "MnuSearchText.h"
#include "MnuTextPool.h"
#include "TClassBuscaCategoriaList.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <type_traits>

// These tests check MnuTextPool: Share stores one copy of each distinct non-empty text per pool,
// uso reports that pool's texts, bytes and search forms, and UsoTotal sums over every live pool. A
// stored text stays alive while any PooledText, search form or copy still holds it, and the totals
// fall back once the last holder is gone. MnuSearchText::FromPooled gives a text's upper-case
// form, its '@' flag and an entry identity that sameEntry compares. The reload fixture copies the
// sample database and renames its English systems. It then reloads the two databases in turn and
// checks pool totals, texts kept across reloads and search results. PrintTo lets gtest print a Uso
// when an equality check fails.
static void PrintTo(const MnuTextPool::Uso &_u, std::ostream *_os)
{
    *_os << "{textos " << _u.textos << ", bytes " << _u.bytes << ", buscas " << _u.buscas << "}";
}

namespace {

// Only a pool makes a pooled text, and the search form of a pool takes nothing else.
static_assert(!std::is_constructible_v<PooledText, QString>);
// Neither construction nor implicit conversion turns a QString into a PooledText, so each
// PooledText comes from some pool's Share.
static_assert(!std::is_convertible_v<QString, PooledText>);
// FromPooled rejects a bare QString and accepts only a PooledText.
static_assert(!std::is_invocable_v<decltype(&MnuSearchText::FromPooled), QString>);
static_assert(std::is_invocable_v<decltype(&MnuSearchText::FromPooled), PooledText>);

// A copy of _s with storage of its own, to compare with after the original may be gone.
QString deep(const QString &_s)
{
    // Building from pointer and length copies the characters into new storage, so the copy
    // survives any release of _s.
    return QString(_s.constData(), _s.size());
}

TEST(MnuTextPoolTest, OneEntryPerDistinctText)
{
    // Snapshotting the total keeps texts held elsewhere in the process out of the later
    // comparisons.
    const MnuTextPool::Uso antes = MnuTextPool::UsoTotal();
    {
        MnuTextPool pool;
        // These are three pairs that differ only in case, so each pair has one upper-case form but
        // must still keep two entries.
        const QString textos[] = {QStringLiteral("Injeção"), QStringLiteral("INJEÇÃO"), QStringLiteral("ABS@X"),
                                  QStringLiteral("abs@x"),   QStringLiteral("A"),       QStringLiteral("a")};
        std::vector<PooledText> primeiros, segundos;
        for (const QString &t : textos)
            primeiros.push_back(pool.Share(t));
        // Each text is appended after a two-character prefix and shared as a view from index 2.
        QString buffer = QStringLiteral("xx");
        for (const QString &t : textos) {
            buffer.resize(2);
            buffer.append(t);
            // A view into a buffer the caller goes on changing: the pool keeps its own copy.
            segundos.push_back(pool.Share(QStringView(buffer).sliced(2)));
        }
        // Overwriting the buffer after sharing shows that the pool's entries don't depend on it.
        buffer.fill(QLatin1Char('#'));

        qsizetype bytes = 0;
        for (size_t i = 0; i < std::size(textos); ++i) {
            SCOPED_TRACE(textos[i].toStdString());
            // Each UTF-16 unit counts two bytes, so "Injeção", at 7 characters, adds 14.
            bytes += textos[i].size() * 2;
            EXPECT_EQ(primeiros[i].toString(), textos[i]);
            EXPECT_EQ(segundos[i].toString(), textos[i]);
            // Equal data pointers show that the second Share returned the entry stored by the
            // first.
            EXPECT_EQ(primeiros[i].toString().constData(), segundos[i].toString().constData()); // one copy
            const MnuSearchText busca = MnuSearchText::FromPooled(primeiros[i]);
            EXPECT_TRUE(busca.sameEntry(MnuSearchText::FromPooled(segundos[i])));
            EXPECT_EQ(busca.upper(), textos[i].toUpper());
            EXPECT_EQ(busca.comArroba(), textos[i].contains(QLatin1Char('@')));
            // Distinct texts, even of one upper-case form, never share an entry.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(busca.sameEntry(MnuSearchText::FromPooled(primeiros[j]))) << textos[j].toStdString();
        }
        // Six texts, their byte sum and six search forms, one per distinct text.
        const MnuTextPool::Uso esperado{qsizetype(std::size(textos)), bytes, qsizetype(std::size(textos))};
        EXPECT_EQ(pool.uso(), esperado);

        // Sharing an empty text stores nothing, yet its search form is still not null.
        const PooledText vazio = pool.Share(QString());
        EXPECT_TRUE(vazio.isEmpty());
        EXPECT_EQ(pool.uso(), esperado); // not stored
        EXPECT_TRUE(MnuSearchText::FromPooled(vazio).upper().isEmpty());
        EXPECT_FALSE(MnuSearchText::FromPooled(vazio).isNull());

        // Pools are apart: another one holds none of these.
        MnuTextPool outro;
        EXPECT_EQ(outro.uso(), MnuTextPool::Uso());
        // An equal text shared in another pool compares equal by value but gets its own storage
        // and entry.
        const PooledText deOutro = outro.Share(textos[0]);
        EXPECT_EQ(deOutro, primeiros[0]);
        EXPECT_NE(deOutro.toString().constData(), primeiros[0].toString().constData());
        EXPECT_FALSE(MnuSearchText::FromPooled(deOutro).sameEntry(MnuSearchText::FromPooled(primeiros[0])));
        // The extra one is outro's copy of the first text.
        EXPECT_EQ(MnuTextPool::UsoTotal().textos, antes.textos + qsizetype(std::size(textos)) + 1);
    }
    // Once both pools and every PooledText have left the scope, the total is back at the snapshot.
    EXPECT_EQ(MnuTextPool::UsoTotal(), antes);
}

TEST(MnuTextPoolTest, TextsOutliveTheirPool)
{
    const MnuTextPool::Uso antes = MnuTextPool::UsoTotal();
    QString copia;
    MnuSearchText busca;
    PooledText texto;
    {
        MnuTextPool pool;
        // texto, copia and busca are all declared outside the block, so they outlive the pool.
        texto = pool.Share(QStringLiteral("Freios ABS"));
        copia = texto.toString();
        busca = MnuSearchText::FromPooled(texto);
        pool.Share(QStringLiteral("outro texto"));
    }
    // "outro texto" had no holder outside the pool, so it went with it.
    EXPECT_EQ(MnuTextPool::UsoTotal().textos, antes.textos + 1); // only the text still held
    EXPECT_EQ(copia, QStringLiteral("Freios ABS"));
    EXPECT_EQ(texto.toString(), QStringLiteral("Freios ABS"));
    EXPECT_EQ(busca.upper(), QStringLiteral("FREIOS ABS"));
    EXPECT_TRUE(busca.sameEntry(MnuSearchText::FromPooled(texto)));
    // Dropping the last PooledText removes its entry from the totals, while copia and busca still
    // read their text afterwards.
    texto = PooledText();
    EXPECT_EQ(MnuTextPool::UsoTotal(), antes);
    EXPECT_EQ(copia, QStringLiteral("Freios ABS")); // a QString copy owns its characters
    // isDetached means copia is the only owner of its characters.
    EXPECT_TRUE(copia.isDetached());
    EXPECT_EQ(busca.upper(), QStringLiteral("FREIOS ABS"));
}

// The sample database, and a copy of it whose system names (both categories, in English)
// are other texts: loading one after the other pools different texts each time.
class MnuTextPoolReloadTest : public ::testing::Test
{
protected:
    // The language whose system-association tables get renamed in the copy.
    static constexpr TMnuIdioma kIdioma = TMnuIdioma::mnuEN;

    void SetUp() override
    {
        // Any model left by an earlier test is dropped before the snapshot, so FAntes doesn't
        // count its texts.
        SetMenuModel(nullptr);
        FAntes = MnuTextPool::UsoTotal();
        ASSERT_TRUE(FOutra.isValid());
        // Every file of the sample database is copied into the temporary folder, so the renames
        // below never touch the sample.
        const QDir amostra(QStringLiteral(ORVA6_SAMPLE_DB_DIR));
        const QStringList arquivos = amostra.entryList(QDir::Files);
        ASSERT_FALSE(arquivos.isEmpty());
        for (const QString &a : arquivos)
            ASSERT_TRUE(QFile::copy(amostra.filePath(a), FOutra.filePath(a))) << a.toStdString();

        // The manager lists the copy's files, and only the English system-association tables of
        // both categories are rewritten.
        TClassMnuManager m(FOutra.path());
        m.PrepareMnuList();
        int n = 0;
        for (const auto *lista : {&m.ListOtto(), &m.ListDiesel()})
            for (const auto &d : *lista)
                if (d.FIdioma == kIdioma && d.FTipo == TMnuTipo::mnuAssocModSis)
                    renomeiaSistemas(FOutra.filePath(d.FFileName), n);
        // More than 20 renamed records means the second database really holds different texts.
        ASSERT_GT(n, 20);
    }

    void TearDown() override { SetMenuModel(nullptr); }

    // Writes "OUTRO SISTEMA <n>" over the name (bytes 8-29) of every 64-byte record.
    static void renomeiaSistemas(const QString &_arquivo, int &_n)
    {
        QFile f(_arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray dados = f.readAll();
        // Records are 64 bytes each; the loop stops at the first FF FF FF FF marker and skips a
        // short tail, as MnuTable does.
        for (qsizetype r = 0; r + 64 <= dados.size(); r += 64) {
            if (dados.mid(r, 4) == QByteArray(4, '\xFF'))
                break;
            QByteArray nome = "OUTRO SISTEMA " + QByteArray::number(++_n);
            // Padding with zeros to 22 bytes ends the name at its first zero; "OUTRO SISTEMA 7" is
            // 15 bytes plus seven zeros.
            nome.resize(22, '\0');
            dados.replace(r + 8, 22, nome);
        }
        // The data is written back from the start with its size unchanged, so nothing is left past
        // the end.
        f.seek(0);
        ASSERT_EQ(f.write(dados), dados.size());
    }

    static bool carrega(const QString &_pasta, TMnuIdioma _idioma = kIdioma)
    {
        // This follows the calls PrepareMnuList, LoadFileM000 and LoadMnuObjects, then loads
        // search values for both categories; it returns false when loading fails or leaves no
        // model.
        TClassMnuManager m(_pasta);
        m.PrepareMnuList();
        m.LoadFileM000();
        if (!m.LoadMnuObjects(_idioma) || !MenuModel())
            return false;
        MenuModel()->LoadSearcValues(TMontadoraCategoria::montOtto);
        MenuModel()->LoadSearcValues(TMontadoraCategoria::montPesados);
        return true;
    }
    static bool carregaAmostra(TMnuIdioma _idioma = kIdioma)
    {
        return carrega(QStringLiteral(ORVA6_SAMPLE_DB_DIR), _idioma);
    }
    bool carregaOutra() { return carrega(FOutra.path()); }

    static std::vector<const TClassAssocSistema *> sistemas()
    {
        std::vector<const TClassAssocSistema *> r;
        for (const auto *lista : {&MenuModel()->FListaOtto, &MenuModel()->FListaDiesel})
            for (const auto &m : *lista)
                for (const auto &g : m->FLista)
                    for (const auto &mo : g->FLista)
                        for (const auto &s : mo->FLista)
                            r.push_back(s.get());
        return r;
    }

    // Every system's search form is its own name's, and systems share one only when their
    // names are equal.
    static void confereBuscas()
    {
        // Pairs are checked both ways: equal names must share an entry and different names must
        // not.
        const auto todos = sistemas();
        ASSERT_FALSE(todos.empty());
        for (size_t i = 0; i < todos.size(); ++i) {
            const TClassAssocSistema &a = *todos[i];
            EXPECT_EQ(a.NomeUpper(), a.FNome.toUpper()) << a.FNome.toStdString();
            EXPECT_EQ(a.NomeComArroba(), a.FNome.contains(QLatin1Char('@'))) << a.FNome.toStdString();
            for (size_t j = 0; j < i; ++j)
                EXPECT_EQ(a.Busca().sameEntry(todos[j]->Busca()), a.FNome == todos[j]->FNome)
                    << a.FNome.toStdString() << " / " << todos[j]->FNome.toStdString();
        }
    }

    // FAntes is the baseline total; FOutra is removed with its files when the test ends.
    MnuTextPool::Uso FAntes;
    QTemporaryDir FOutra;
};

TEST_F(MnuTextPoolReloadTest, ReloadsReleaseThePreviousPool)
{
    ASSERT_TRUE(carregaAmostra());
    const MnuTextPool::Uso amostra = MenuModel()->TextPool().uso();
    const MnuTextPool::Uso totalAmostra = MnuTextPool::UsoTotal();
    EXPECT_GT(amostra.textos, 20);
    EXPECT_GT(amostra.buscas, 10);
    // The total is the baseline plus this one pool, so no other model's texts are alive.
    EXPECT_EQ(totalAmostra.textos, FAntes.textos + amostra.textos);

    ASSERT_TRUE(carregaOutra());
    const MnuTextPool::Uso outra = MenuModel()->TextPool().uso();
    const MnuTextPool::Uso totalOutra = MnuTextPool::UsoTotal();
    EXPECT_EQ(totalOutra.textos, FAntes.textos + outra.textos);

    // Another language of the same tables, the other database, the sample again: only the
    // last load's texts are ever alive.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(carregaAmostra(TMnuIdioma::mnuPT));
        ASSERT_TRUE(carregaOutra());
        EXPECT_EQ(MenuModel()->TextPool().uso(), outra);
        EXPECT_EQ(MnuTextPool::UsoTotal(), totalOutra);
        ASSERT_TRUE(carregaAmostra());
        EXPECT_EQ(MenuModel()->TextPool().uso(), amostra);
        EXPECT_EQ(MnuTextPool::UsoTotal(), totalAmostra);
    }
    // Clearing the model brings the total back to the baseline.
    SetMenuModel(nullptr);
    EXPECT_EQ(MnuTextPool::UsoTotal(), FAntes);
}

TEST_F(MnuTextPoolReloadTest, TextsTakenBeforeAReloadStayValid)
{
    ASSERT_TRUE(carregaAmostra());
    const auto todos = sistemas();
    ASSERT_GT(todos.size(), 3u);
    // The model that owns this system is found by pointer identity while walking the tree.
    const TClassAssocSistema &s = *todos[2];
    const TClassModelo *modelo = nullptr;
    for (const auto &m : MenuModel()->FListaOtto)
        for (const auto &g : m->FLista)
            for (const auto &mo : g->FLista)
                for (const auto &x : mo->FLista)
                    if (x.get() == &s)
                        modelo = mo.get();
    ASSERT_NE(modelo, nullptr);

    // What a screen, the automatic search or a test keeps.
    struct Guardado
    {
        QString texto, esperado;
    };
    std::vector<Guardado> guardados;
    // Each text is kept with a deep copy to compare against after the pools are freed.
    for (const QString &t : {s.FNome, s.FSigla, s.FFaixaAno, s.FFullName.toString(), modelo->FNome, modelo->FFullName})
        guardados.push_back({t, deep(t)});
    MnuFullName fullName = s.FFullName;
    const QString esperadoFull = deep(fullName);
    MnuSearchText busca = s.Busca();
    const QString esperadoUpper = deep(busca.upper());
    TClassBuscaCategoriaList automatica;
    for (const TClassAssocSistema *x : todos)
        automatica.AddSistema(*const_cast<TClassAssocSistema *>(x), *MenuModel());
    QStringList siglas;
    for (const auto &c : automatica.FCATEGORIAS)
        siglas << deep(c.FSIGLA);
    ASSERT_GT(siglas.size(), 2);

    // Two reloads and clearing the model free every pool these texts came from.
    ASSERT_TRUE(carregaOutra());
    ASSERT_TRUE(carregaAmostra(TMnuIdioma::mnuPT));
    SetMenuModel(nullptr);

    for (const Guardado &g : guardados)
        EXPECT_EQ(g.texto, g.esperado);
    EXPECT_EQ(fullName, esperadoFull);
    EXPECT_EQ(fullName.toString(), esperadoFull);
    EXPECT_EQ(busca.upper(), esperadoUpper);
    EXPECT_EQ(busca.upper(), guardados[0].esperado.toUpper());
    for (size_t i = 0; i < automatica.FCATEGORIAS.size(); ++i)
        EXPECT_EQ(automatica.FCATEGORIAS[i].FSIGLA, siglas[qsizetype(i)]);
    // Of every pool, only what is kept is alive: the full name's two texts.
    EXPECT_EQ(MnuTextPool::UsoTotal().textos, FAntes.textos + 2);

    fullName = MnuFullName();
    busca = MnuSearchText(); // its upper-case form shares the name's characters
    automatica.FCATEGORIAS.clear();
    EXPECT_EQ(MnuTextPool::UsoTotal(), FAntes);
    for (const Guardado &g : guardados) {
        // Its only holder now: it owns its characters, it is no view into a freed pool.
        EXPECT_TRUE(g.texto.isDetached()) << g.esperado.toStdString();
        EXPECT_EQ(g.texto, g.esperado);
    }
}

TEST_F(MnuTextPoolReloadTest, SearchUnchangedAcrossReloads)
{
    // The rows that the search-as-you-type shows for a filter, as their full descriptions.
    auto pesquisa = [](TMontadoraCategoria categoria, const QString &modelo, const QString &sistema) {
        // The flattened row list of the category is searched with the first two filters left
        // empty.
        auto &linhas = categoria == TMontadoraCategoria::montOtto ? MenuModel()->FListaMontGrModSisOtto
                                                                  : MenuModel()->FListaMontGrModSisDiesel;
        QStringList r;
        for (auto &l : linhas)
            if (l.MatchSelection(QString(), QString(), modelo, sistema))
                r << l.GetDescricaoFull();
        return r;
    };
    // The same rule read from the names themselves.
    auto referencia = [](TMontadoraCategoria categoria, const QString &modelo, const QString &sistema) {
        // A model matches when its upper-case name contains the model filter; a system filter,
        // when given, also needs the upper-case system name to contain it and the name to have no
        // '@'.
        const auto &lista =
            categoria == TMontadoraCategoria::montOtto ? MenuModel()->FListaOtto : MenuModel()->FListaDiesel;
        QStringList r;
        for (const auto &m : lista)
            for (const auto &g : m->FLista)
                for (const auto &mo : g->FLista)
                    for (const auto &s : mo->FLista)
                        if (mo->FNome.toUpper().contains(modelo)
                            && (sistema.isEmpty()
                                || (s->FNome.toUpper().contains(sistema) && !s->FNome.contains(QLatin1Char('@')))))
                            r << m->FNome + QLatin1Char(' ') + g->FNome + QLatin1Char(' ') + mo->FNome
                                     + QLatin1Char(' ') + s->FNome;
        return r;
    };
    std::vector<std::tuple<TMontadoraCategoria, QString, QString>> filtros;
    // The filters are each letter plus fixed strings, including "@" and a space, and then a
    // model-only filter and a model-plus-system filter.
    for (TMontadoraCategoria c : {TMontadoraCategoria::montOtto, TMontadoraCategoria::montPesados}) {
        for (char16_t letra = u'A'; letra <= u'Z'; ++letra)
            filtros.emplace_back(c, QString(), QString(QChar(letra)));
        for (const char *s : {"ABS", "MOTRONIX", "@", " ", "T4 FLEX", "1.6"})
            filtros.emplace_back(c, QString(), QString::fromLatin1(s));
        filtros.emplace_back(c, QStringLiteral("1.6"), QString());
        filtros.emplace_back(c, QStringLiteral("1.0"), QStringLiteral("A"));
    }

    ASSERT_TRUE(carregaAmostra());
    confereBuscas();
    std::vector<QStringList> primeira;
    int achados = 0;
    for (const auto &[c, modelo, sistema] : filtros) {
        primeira.push_back(pesquisa(c, modelo, sistema));
        EXPECT_EQ(primeira.back(), referencia(c, modelo, sistema))
            << modelo.toStdString() << "|" << sistema.toStdString();
        achados += int(primeira.back().size());
    }
    // More than 50 rows across all filters means the comparisons aren't made on empty results.
    EXPECT_GT(achados, 50);

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(carregaOutra());
        confereBuscas();
        // Even passes load the sample in Portuguese, odd ones in English, and both must give the
        // rows of the first English load.
        ASSERT_TRUE(carregaAmostra(i % 2 ? kIdioma : TMnuIdioma::mnuPT));
        confereBuscas();
        for (size_t k = 0; k < filtros.size(); ++k) {
            const auto &[c, modelo, sistema] = filtros[k];
            EXPECT_EQ(pesquisa(c, modelo, sistema), primeira[k])
                << modelo.toStdString() << "|" << sistema.toStdString();
        }
    }
}

} // namespace
