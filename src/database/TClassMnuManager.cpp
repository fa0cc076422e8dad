/*
 * Reads the vehicle database's .MNU tables from one folder into the process-wide menu model.
 * PrepareMnuList builds the file-name descriptors for every category, language and type; without
 * it name lookups find nothing and the loads throw. LoadFileM000 reads the control byte that
 * MnuRecordSize uses to pick record sizes. The bulk LoadMnuObjects replaces the model and fills
 * the manufacturer trees, acronyms and fixed tables, while the per-group overload reads the run of
 * records of one group, keeping each whole file in the model for later calls. LoadSelectedSystem
 * drives those per-group loads for the chosen system and then builds its actuator and adjustment
 * entries.
 */
#include "TClassMnuManager.h"

#include "AppError.h"
#include "MnuRecordLayouts.h"
#include "MnuSystemTexts.h"
#include "MnuTextPool.h"
#include "MnuTable.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The four tables of the manufacturer tree, kept per category and language; loadCategory finds
// each by its type's integer value (0 to 3), not by its place here.
constexpr TMnuTipo kTiposCategoria[] = {TMnuTipo::mnuMontadora, TMnuTipo::mnuGrupoModelo, TMnuTipo::mnuModelo,
                                        TMnuTipo::mnuAssocModSis};

// Tables with one file per language; loadLanguageTables reads all of them at the bulk load except
// mnuParametros and mnuTitulosFalhas, which the per-group loads fetch on demand.
constexpr TMnuTipo kTiposComIdioma[] = {
    TMnuTipo::mnuMsgUsuario,   TMnuTipo::mnuParametros,    TMnuTipo::mnuStatusParametros, TMnuTipo::mnuAjustes,
    TMnuTipo::mnuAtuadores,    TMnuTipo::mnuComandoAjuste, TMnuTipo::mnuComandoAtuador,   TMnuTipo::mnuMsgAdicFalhas,
    TMnuTipo::mnuStatusFalhas, TMnuTipo::mnuTitulosFalhas, TMnuTipo::mnuInfoSolicitada,   TMnuTipo::mnuTipoInfoECU,
};

// Tables with one file for all languages; loadGenericTables reads only the adapter, system-group,
// system-info, mnuValoresIA and mnuPidsVariaveis ones at the bulk load, the rest on demand.
constexpr TMnuTipo kTiposGenericos[] = {
    TMnuTipo::mnuAdaptador,        TMnuTipo::mnuGrupoAdaptador,    TMnuTipo::mnuArquivoAdaptador,
    TMnuTipo::mnuSistemaRegGrupos, TMnuTipo::mnuInfoSistema,       TMnuTipo::mnuParamPorGrupo,
    TMnuTipo::mnuVisualGraph,      TMnuTipo::mnuAssocGrupoAjustes, TMnuTipo::mnuAssocGrupoAtuadores,
    TMnuTipo::mnuParamPorAjuste,   TMnuTipo::mnuParamPorAtuador,   TMnuTipo::mnuFalhas,
    TMnuTipo::mnuValoresIA,        TMnuTipo::mnuPidsVariaveis,
};

// Every record of a table (up to its end marker) decoded into a new element of _lista.
template <typename T>
void appendAll(const QByteArray &_bytes, int _recordSize, std::vector<T> &_lista)
{
    // DecodeRecord is chosen by overload on T, so each list type needs a matching decoder; records
    // already in _lista stay and the new ones follow them.
    const MnuTable tabela(_bytes, _recordSize);
    const qint64 n = tabela.count();
    _lista.reserve(_lista.size() + size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        T obj;
        DecodeRecord(tabela.record(i), obj);
        _lista.push_back(std::move(obj));
    }
}

// Per-system loads need the model the bulk load creates; without it they stop with an AppError
// instead of using a null pointer.
TClassMenu &menuOrFail()
{
    TClassMenu *menu = MenuModel();
    if (!menu)
        throw AppError(QStringLiteral("Menu não carregado."));
    return *menu;
}

} // namespace

TClassMnuManager::TClassMnuManager(const QString &_pathMnuFiles) : FPath(_pathMnuFiles)
{
    // Ensures a trailing separator so names can be appended directly, e.g. "data" becomes "data/";
    // an empty path stays empty and names are then used as they are.
    if (!FPath.isEmpty() && !FPath.endsWith(QLatin1Char('/')) && !FPath.endsWith(QLatin1Char('\\')))
        FPath += QLatin1Char('/');
    // Every language number from 0 to QtdMnuIdiomas - 1 gets descriptors in PrepareMnuList.
    for (int i = 0; i < QtdMnuIdiomas; ++i)
        FListLanguage.push_back(TMnuIdioma(i));
}

void TClassMnuManager::PrepareMnuList()
{
    // Clearing first lets a repeat call rebuild the descriptors rather than append a second copy
    // of each.
    FList.clear();
    FListGeneric.clear();
    FListGenericWithLanguage.clear();
    FListOtto.clear();
    FListDiesel.clear();
    // Each category gets, for each tree type, one descriptor per language, all with edition 0; the
    // montOtto and montPesados lists are kept apart so loadCategory can pick by category.
    for (TMontadoraCategoria categoria : {TMontadoraCategoria::montOtto, TMontadoraCategoria::montPesados}) {
        auto &destino = categoria == TMontadoraCategoria::montOtto ? FListOtto : FListDiesel;
        for (TMnuTipo tipo : kTiposCategoria)
            for (TMnuIdioma idioma : FListLanguage)
                destino.emplace_back(idioma, 0, tipo, categoria);
    }
    for (TMnuIdioma idioma : FListLanguage)
        FList.emplace_back(idioma, 0, TMnuTipo::mnuSiglaSis);
    for (TMnuIdioma idioma : FListLanguage)
        for (TMnuTipo tipo : kTiposComIdioma)
            FListGenericWithLanguage.emplace_back(idioma, tipo);
    for (TMnuTipo tipo : kTiposGenericos)
        FListGeneric.emplace_back(tipo);
}

// Reads only the first byte of M000.MNU, the control value later passed to MnuRecordSize; a
// missing file and an empty or unopenable one throw different AppErrors.
void TClassMnuManager::LoadFileM000()
{
    const QString caminho = FPath + QStringLiteral("M000.MNU");
    if (!QFileInfo::exists(caminho))
        throw AppError(QStringLiteral("Arquivo de controle de SP não existe."));
    QFile f(caminho);
    QByteArray primeiro;
    if (f.open(QIODevice::ReadOnly))
        primeiro = f.read(1);
    if (primeiro.size() != 1)
        throw AppError(QStringLiteral("Arquivo de controle de SP vazio ou ilegível."));
    // The byte is read unsigned, so FSP_M000 is 0 to 255 (a byte 0xC8 gives 200, not -56); FSPLido
    // then lets mnuAssocGrupoAjustes loads proceed.
    FSP_M000 = qint16(quint8(primeiro.at(0)));
    FSPLido = true;
}

// Compares names case-insensitively, e.g. m790.mnu matches M790.MNU; descriptors without a name
// never match, so an empty argument returns false.
bool TClassMnuManager::FileIsGeneric(const QString &_FileName) const
{
    for (const auto &d : FListGeneric)
        if (!d.FFileName.isEmpty() && d.FFileName.compare(_FileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Searches the acronym, generic and per-language descriptors in that order and returns the first
// match; generic names match on type alone, whatever the language. Category tables are not
// searched, so their types give an empty name.
QString TClassMnuManager::GetMnuFileName(TMnuIdioma _idioma, TMnuTipo _tipo) const
{
    for (const auto &d : FList)
        if (d.FIdioma == _idioma && d.FTipo == _tipo)
            return d.FFileName;
    for (const auto &d : FListGeneric)
        if (d.FTipo == _tipo)
            return d.FFileName;
    for (const auto &d : FListGenericWithLanguage)
        if (d.FIdioma == _idioma && d.FTipo == _tipo)
            return d.FFileName;
    return {};
}

QByteArray TClassMnuManager::LoadMnuStream(const QString &_fileName) const
{
    // An empty name, as GetMnuFileName returns for a type it does not know, throws with the folder
    // only, since there is no file name to report.
    if (_fileName.isEmpty())
        throw AppError(QStringLiteral("Arquivo não encontrado: ") + FPath);
    return MnuTable::readFile(FPath + _fileName);
}

// Builds the manufacturer, group, model and system tree of one category and language into
// _destino, appending to what it holds; a missing table name throws before anything is added.
void TClassMnuManager::loadCategory(TMontadoraCategoria _categoria, TMnuIdioma _idioma,
                                    std::vector<std::unique_ptr<TClassMontadora>> &_destino, MnuTextPool &_pool,
                                    MnuSystemTexts &_textos) const
{
    const auto &descritores = _categoria == TMontadoraCategoria::montOtto ? FListOtto : FListDiesel;
    QString nomes[4];
    // Keeps the first descriptor of each tree type for this language; types whose integer value
    // lies outside 0 to 3 are ignored.
    for (const auto &d : descritores)
        if (d.FIdioma == _idioma && int(d.FTipo) >= 0 && int(d.FTipo) < 4 && nomes[int(d.FTipo)].isEmpty())
            nomes[int(d.FTipo)] = d.FFileName;
    auto mapeia = [this](const QString &nome, int tamanho) {
        if (nome.isEmpty())
            throw AppError(QStringLiteral("Arquivo não encontrado: ") + FPath);
        return MnuTable::mapFile(FPath + nome, tamanho);
    };
    const MnuTable montadoras = mapeia(nomes[0], 32);
    const MnuTable grupos = mapeia(nomes[1], 32);
    const MnuTable modelos = mapeia(nomes[2], 32);
    const MnuTable sistemas = mapeia(nomes[3], 64);
    // These counts bound every child run, so a FRegPosterior past a table's end yields no
    // children.
    const qint64 nMont = montadoras.count();
    const qint64 nGrupo = grupos.count();
    const qint64 nModelo = modelos.count();
    const qint64 nSistema = sistemas.count();

    // System names, acronyms and year ranges repeat across thousands of models: bytes 8-39
    // of a system record hold all three, so one lookup on those raw bytes (in _textos) finds
    // the shared, already decoded texts and the search form of the name.
    // Children of one parent are the run that starts at the parent's FRegPosterior and
    // holds the parent's record number in bytes 0-3; the run ends at the first other number
    // or at the end of the table. Each parent number is unique, so every record is taken
    // at most once whatever the files say.
    auto fimDoRun = [](const MnuTable &tabela, qint64 inicio, qint64 n, qint64 pai) {
        // Example: parent 2 with FRegPosterior 10, and bytes 0-3 of records 10, 11, 12, 13 reading
        // 2, 2, 2, 3, gives fim 13, so records 10 to 12 are its children.
        qint64 fim = inicio;
        while (fim < n && tabela.record(fim).u32(0) == quint64(pai))
            ++fim;
        return fim;
    };
    QString montaCabeca;
    // Manufacturers are taken in file order and k, the record number, is the parent key its groups
    // must carry; groups and models likewise use g and m.
    for (qint64 k = 0; k < nMont; ++k) {
        auto montadora = std::make_unique<TClassMontadora>();
        DecodeRecord(montadoras.record(k), *montadora);
        // The manufacturer has no parent, so an empty string is passed where groups pass the
        // manufacturer's name.
        montadora->SetNome(QString(), CleanManufacturerName(montadora->FNome));
        const qint64 fimGrupos = fimDoRun(grupos, montadora->FRegPosterior, nGrupo, k);
        montadora->FLista.reserve(size_t(qMax<qint64>(0, fimGrupos - montadora->FRegPosterior)));
        for (qint64 g = montadora->FRegPosterior; g < fimGrupos; ++g) {
            auto grupo = std::make_unique<TClassGrupoModelo>();
            DecodeRecord(grupos.record(g), *grupo);
            grupo->SetNome(montadora->FNome, grupo->FNome);
            const qint64 fimModelos = fimDoRun(modelos, grupo->FRegPosterior, nModelo, g);
            grupo->FLista.reserve(size_t(qMax<qint64>(0, fimModelos - grupo->FRegPosterior)));
            for (qint64 m = grupo->FRegPosterior; m < fimModelos; ++m) {
                const MnuRecord rm = modelos.record(m);
                auto modelo = std::make_unique<TClassModelo>();
                DecodeRecordNumbers(rm, *modelo);
                // The model's full name, then the systems' head (that and a blank), built in
                // one reused buffer; the name and the head go into the pool, the full name
                // (one per model, nothing to share) is copied as it is.
                montaCabeca.resize(0); // keeps its capacity: no allocation per model
                montaCabeca.append(grupo->FFullName).append(QLatin1Char(' '));
                const qsizetype inicioNome = montaCabeca.size();
                // The model's text from its record follows the group's full name and a blank;
                // inicioNome marks where it starts so the pool gets only the model's own text.
                rm.appendText(montaCabeca, 8, 22);
                const PooledText nomeModelo = _pool.Share(QStringView(montaCabeca).sliced(inicioNome));
                modelo->SetNomeFull(nomeModelo.toString(), QString(montaCabeca.constData(), montaCabeca.size()));
                montaCabeca.append(QLatin1Char(' '));
                // cabeca is the full name plus a blank, shared by every system of this model, e.g.
                // group full name "A B" and model "C" give "A B C ".
                const PooledText cabeca = _pool.Share(montaCabeca);
                const qint64 fimSistemas = fimDoRun(sistemas, modelo->FRegPosterior, nSistema, m);
                modelo->FLista.reserve(size_t(qMax<qint64>(0, fimSistemas - modelo->FRegPosterior)));
                for (qint64 s = modelo->FRegPosterior; s < fimSistemas; ++s) {
                    const MnuRecord r = sistemas.record(s);
                    _textos.prefetchSlot(sistemas.record(s + 16)); // an empty record past the end
                    _textos.prefetchEntry(sistemas.record(s + 8));
                    auto sistema = std::make_unique<TClassAssocSistema>();
                    DecodeRecordNumbers(r, *sistema);
                    const MnuSystemTexts::Textos &t = _textos.get(r);
                    sistema->FSigla = t.sigla.toString();
                    sistema->FFaixaAno = t.faixaAno.toString();
                    sistema->SetNomeCompartilhado(cabeca, t.nome, t.busca);
                    modelo->FLista.push_back(std::move(sistema));
                }
                grupo->FLista.push_back(std::move(modelo));
            }
            montadora->FLista.push_back(std::move(grupo));
        }
        _destino.push_back(std::move(montadora));
    }
}

// Acronym tables use a fixed 32-byte record, not MnuRecordSize; each matching descriptor appends,
// and PrepareMnuList makes one per language.
void TClassMnuManager::loadSiglas(TClassMenu &_menu, TMnuIdioma _idioma) const
{
    for (const auto &d : FList)
        if (d.FIdioma == _idioma && d.FTipo == TMnuTipo::mnuSiglaSis)
            appendAll(LoadMnuStream(d.FFileName), 32, _menu.FListaSigla);
}

void TClassMnuManager::loadGenericTables(TClassMenu &_menu) const
{
    for (const auto &d : FListGeneric) {
        // The size comes from the control byte read by LoadFileM000; types without a case below
        // are left to the on-demand loads and no file is read for them.
        const int r = MnuRecordSize(d.FTipo, FSP_M000);
        switch (d.FTipo) {
        case TMnuTipo::mnuAdaptador:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaAdaptador);
            break;
        case TMnuTipo::mnuGrupoAdaptador:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaGrupoAdaptador);
            break;
        case TMnuTipo::mnuArquivoAdaptador:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaArquivoAdaptador);
            break;
        case TMnuTipo::mnuSistemaRegGrupos:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaSistemaRegGrupo);
            break;
        case TMnuTipo::mnuInfoSistema:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaInfoSistema);
            break;
        case TMnuTipo::mnuValoresIA:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaSagenValores);
            break;
        // Each two-byte record holds one PID, read from its first two bytes and appended in file
        // order.
        case TMnuTipo::mnuPidsVariaveis: {
            const MnuTable tabela(LoadMnuStream(d.FFileName), r);
            // Two-byte records: no end marker applies (count() checks the size).
            const qint64 n = tabela.count();
            for (qint64 i = 0; i < n; ++i)
                _menu.FListaPidsVariaveis.push_back(tabela.record(i).u16(0));
            break;
        }
        default:
            break;
        }
    }
}

void TClassMnuManager::loadLanguageTables(TClassMenu &_menu, TMnuIdioma _idioma) const
{
    for (const auto &d : FListGenericWithLanguage) {
        // Only the descriptors of the requested language are read; the list holds every language.
        if (d.FIdioma != _idioma)
            continue;
        const int r = MnuRecordSize(d.FTipo, FSP_M000);
        switch (d.FTipo) {
        case TMnuTipo::mnuMsgUsuario:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaMsgUsuario);
            break;
        case TMnuTipo::mnuStatusParametros:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaStatusParametros);
            break;
        case TMnuTipo::mnuAjustes:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaAjustes);
            break;
        case TMnuTipo::mnuAtuadores:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaAtuadores);
            break;
        case TMnuTipo::mnuComandoAjuste:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaComandoAjuste);
            break;
        case TMnuTipo::mnuComandoAtuador:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaComandoAtuador);
            break;
        case TMnuTipo::mnuMsgAdicFalhas:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaMsgAdicFalhas);
            break;
        case TMnuTipo::mnuStatusFalhas:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaStatusFalha);
            break;
        case TMnuTipo::mnuInfoSolicitada:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaInfoSolicitadaCompleta);
            break;
        case TMnuTipo::mnuTipoInfoECU:
            appendAll(LoadMnuStream(d.FFileName), r, _menu.FListaInfoEcu);
            break;
        default:
            break;
        }
    }
}

bool TClassMnuManager::LoadMnuObjects(TMnuIdioma _mnuIdioma)
{
    // Replacing the model first frees the previous one, so pointers into the old lists must not be
    // used after this call.
    SetMenuModel(std::make_unique<TClassMenu>());
    TClassMenu &menu = *MenuModel();

    // GetParamInfo may run before any system load: it fetches the title tables itself.
    const QString nomeParamPorGrupo = GetMnuFileName(_mnuIdioma, TMnuTipo::mnuParamPorGrupo);
    const QString nomeParametros = GetMnuFileName(_mnuIdioma, TMnuTipo::mnuParametros);
    const QString nomeVisualGraph = GetMnuFileName(_mnuIdioma, TMnuTipo::mnuVisualGraph);
    // The names, the folder and the model pointer are copied into the loader, which runs later
    // when GetParamInfo first needs the titles.
    const QString path = FPath;
    TClassMenu *menuPtr = &menu;
    menu.SetParamTablesLoader([=]() {
        auto ler = [&](const QString &nome) {
            if (nome.isEmpty())
                throw AppError(QStringLiteral("Arquivo não encontrado: ") + path);
            return MnuTable::readFile(path + nome);
        };
        // All three files are read before any field is set, so a read that throws leaves none of
        // the three tables set.
        QByteArray porGrupo = ler(nomeParamPorGrupo);
        QByteArray parametros = ler(nomeParametros);
        QByteArray visualGraph = ler(nomeVisualGraph);
        menuPtr->FJsonContentParamPorGrupo = std::move(porGrupo);
        menuPtr->FJsonContentParametros = std::move(parametros);
        menuPtr->FJsonContentVisualgraph = std::move(visualGraph);
    });

    // The texts of this load go into the new model's pool: the previous model, replaced
    // above, took its pool with it.
    MnuSystemTexts textosDeSistema(menu.TextPool());
    // Both category steps share one MnuSystemTexts, so a system text found in both the montOtto
    // and montPesados trees is decoded once.
    const std::function<void()> passos[] = {
        [&] {
            loadCategory(TMontadoraCategoria::montOtto, _mnuIdioma, menu.FListaOtto, menu.TextPool(), textosDeSistema);
        },
        [&] {
            loadCategory(TMontadoraCategoria::montPesados, _mnuIdioma, menu.FListaDiesel, menu.TextPool(),
                         textosDeSistema);
        },
        [&] { loadSiglas(menu, _mnuIdioma); },
        [&] { loadGenericTables(menu); },
        [&] { loadLanguageTables(menu, _mnuIdioma); },
    };
    // Steps run in order and the first that throws stops the load: its message goes to the debug
    // log, false is returned, and the new model stays installed with what was filled so far.
    for (const auto &passo : passos) {
        try {
            passo();
        } catch (const std::exception &e) {
            AddDebug(AppError::Texto(e));
            return false;
        }
    }
    return true;
}

// Appends the run of one group from an on-demand table, starting at byte offset _reg; the whole
// file is read once and kept in the model for later groups.
void TClassMnuManager::LoadMnuObjects(TMnuIdioma _mnuIdioma, TMnuTipo _mnuType, quint32 _reg, quint16 _id)
{
    TClassMenu &menu = menuOrFail();
    // Reads a table only when its field is still empty; once set, it is reused for every later
    // group of any system.
    auto carrega = [&](std::optional<QByteArray> &campo, TMnuTipo tipo) {
        if (!campo)
            campo = LoadMnuStream(GetMnuFileName(_mnuIdioma, tipo));
    };

    const std::optional<QByteArray> *tabela = nullptr;
    switch (_mnuType) {
    case TMnuTipo::mnuParamPorGrupo:
    case TMnuTipo::mnuVisualGraph:
        // The three parameter files go together: when the parameter table is present,
        // GetParamInfo's loader or an earlier call has already set all three.
        if (!menu.FJsonContentParametros) {
            QByteArray porGrupo = LoadMnuStream(GetMnuFileName(_mnuIdioma, TMnuTipo::mnuParamPorGrupo));
            QByteArray parametros = LoadMnuStream(GetMnuFileName(_mnuIdioma, TMnuTipo::mnuParametros));
            QByteArray visualGraph = LoadMnuStream(GetMnuFileName(_mnuIdioma, TMnuTipo::mnuVisualGraph));
            menu.FJsonContentParamPorGrupo = std::move(porGrupo);
            menu.FJsonContentParametros = std::move(parametros);
            menu.FJsonContentVisualgraph = std::move(visualGraph);
        }
        tabela =
            _mnuType == TMnuTipo::mnuParamPorGrupo ? &menu.FJsonContentParamPorGrupo : &menu.FJsonContentVisualgraph;
        break;
    case TMnuTipo::mnuFalhas:
    case TMnuTipo::mnuFalhasGen:
        // Faults and their titles are read together when either is missing, so the titles are
        // there for the decoding below.
        if (!menu.FJsonContentFalhas || !menu.FJsonContentTituloFalhas) {
            QByteArray falhas = LoadMnuStream(GetMnuFileName(_mnuIdioma, TMnuTipo::mnuFalhas));
            QByteArray titulos = LoadMnuStream(GetMnuFileName(_mnuIdioma, TMnuTipo::mnuTitulosFalhas));
            menu.FJsonContentFalhas = std::move(falhas);
            menu.FJsonContentTituloFalhas = std::move(titulos);
        }
        tabela = &menu.FJsonContentFalhas;
        break;
    case TMnuTipo::mnuAssocGrupoAjustes:
        // This table's record size follows the control byte and the decoding below changes with
        // it, so the byte must have been read.
        if (!FSPLido)
            throw AppError(QStringLiteral("Arquivo de controle de SP não lido."));
        carrega(menu.FJsonContentAssocGrupoAjustes, _mnuType);
        // Associations are cleared per call, so the list holds only the group loaded last; the
        // parameter and fault lists below keep appending until ClearSystemLists.
        menu.FListaAssocGrupoAjustes.clear();
        tabela = &menu.FJsonContentAssocGrupoAjustes;
        break;
    case TMnuTipo::mnuAssocGrupoAtuadores:
        carrega(menu.FJsonContentAssocGrupoAtuadores, _mnuType);
        menu.FListaAssocGrupoAtuadores.clear();
        tabela = &menu.FJsonContentAssocGrupoAtuadores;
        break;
    case TMnuTipo::mnuParamPorAjuste:
        carrega(menu.FJsonContentParamPorAjuste, _mnuType);
        tabela = &menu.FJsonContentParamPorAjuste;
        break;
    case TMnuTipo::mnuParamPorAtuador:
        carrega(menu.FJsonContentParamPorAtuador, _mnuType);
        tabela = &menu.FJsonContentParamPorAtuador;
        break;
    // Other types have no on-demand table and load nothing.
    default:
        return;
    }

    // The start record is _reg divided by the record size, e.g. _reg 300 with 15-byte records
    // starts at record 20.
    const int tamanho = MnuRecordSize(_mnuType, FSP_M000);
    const MnuTable registros(**tabela, tamanho);
    // Parameter-per-adjustment and per-actuator records carry the group key in bytes 4-5; every
    // other table here has it in bytes 0-1.
    const bool chaveNoByte4 = _mnuType == TMnuTipo::mnuParamPorAjuste || _mnuType == TMnuTipo::mnuParamPorAtuador;
    // When the fault titles were never read this is built over an empty array.
    const MnuTable titulosFalhas(menu.FJsonContentTituloFalhas.value_or(QByteArray()), 154);

    // A start past the end gives nothing; the run ends at the end marker, at the first
    // record of another group, or at the end of the table.
    for (qint64 i = qint64(_reg) / tamanho; i < registros.capacity(); ++i) {
        const MnuRecord r = registros.record(i);
        if (r.isEndMarker())
            break;
        // The first record with another key ends the run, e.g. records keyed 7, 7, 9 for _id 7
        // give two entries.
        if ((chaveNoByte4 ? r.u16(4) : r.u16(0)) != _id)
            break;
        switch (_mnuType) {
        case TMnuTipo::mnuParamPorGrupo: {
            TClassParametros_Por_Grupo p;
            DecodeRecord(r, p);
            menu.GetParamInfo(p.FID_PARAMETRO, p.FTitulo, p.FTITULO_UNIDADE);
            menu.FListaParamPorGrupo.push_back(std::move(p));
            break;
        }
        case TMnuTipo::mnuVisualGraph: {
            TClassVisualGraph vg;
            DecodeRecord(r, vg);
            menu.GetParamInfo(vg.FID_PARAMETRO, vg.FTitulo, vg.FTITULO_UNIDADE);
            // Each gauge also becomes a numeric entry of FListaParamPorGrupo under the gauge
            // group's ID, with the same titles; LoadSelectedSystem loads gauges before the
            // parameter group, so these entries come first.
            TClassParametros_Por_Grupo p;
            p.FID_GRUPO_PARAMETRO = vg.FID_GRUPO_VISUALGRAPH;
            p.FID_PARAMETRO = vg.FID_PARAMETRO;
            p.FNumerico = 1;
            p.FTitulo = vg.FTitulo;
            p.FTITULO_UNIDADE = vg.FTITULO_UNIDADE;
            menu.FListaVisualgraph.push_back(std::move(vg));
            menu.FListaParamPorGrupo.push_back(std::move(p));
            break;
        }
        case TMnuTipo::mnuAssocGrupoAjustes: {
            TClassAssociacao_Grupo_Ajustes a;
            // The third argument tells the decoder the records are 15 bytes long, a size that
            // follows the control byte.
            DecodeRecord(r, a, tamanho == 15);
            menu.FListaAssocGrupoAjustes.push_back(a);
            break;
        }
        case TMnuTipo::mnuAssocGrupoAtuadores: {
            TClassAssociacao_Grupo_Atuadores a;
            DecodeRecord(r, a);
            menu.FListaAssocGrupoAtuadores.push_back(a);
            break;
        }
        case TMnuTipo::mnuParamPorAjuste: {
            TClassPARAMETRO_POR_AJUSTE p;
            DecodeRecord(r, p);
            menu.FListaParamPorAjuste.push_back(p);
            break;
        }
        case TMnuTipo::mnuParamPorAtuador: {
            TClassParametro_Por_Atuador p;
            DecodeRecord(r, p);
            menu.FListaParamPorAtuador.push_back(p);
            break;
        }
        case TMnuTipo::mnuFalhas:
        case TMnuTipo::mnuFalhasGen: {
            TClassFalhas f;
            // The title is bytes 4 to 153 of record FID_TITULO in the 154-byte title table; an ID
            // beyond the table sets no title.
            DecodeRecord(r, f);
            // Title ID x 154 is done in 64 bits: a large ID must not wrap into the file.
            if (qint64(f.FID_TITULO) < titulosFalhas.capacity())
                f.FTitulo = titulosFalhas.record(f.FID_TITULO).rawText(4, 150);
            menu.FListaFalhas.push_back(std::move(f));
            break;
        }
        default:
            return;
        }
    }
}

// Loads everything the selected system needs; the per-system lists are emptied first, so nothing
// of the previous system remains even when no system info is selected.
void TClassMnuManager::LoadSelectedSystem(TMnuIdioma _mnuIdioma)
{
    TClassMenu &menu = menuOrFail();
    menu.ClearSystemLists();
    const TClassInfoSistema *info = menu.SistemaSelecionadoInfo();
    if (!info)
        return;
    // A group ID of 0 means the system has no such group and the load is skipped; the matching
    // FREG value is the byte offset of the group's first record.
    if (info->FID_GrupoFalhas != 0)
        LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuFalhas, info->FREG_GrupoFalhas, info->FID_GrupoFalhas);
    if (info->FID_GrupoFalhasGen != 0)
        LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuFalhasGen, info->FREG_GrupoFalhasGen, info->FID_GrupoFalhasGen);
    if (info->FID_GrupoParametros != 0) {
        if (info->FID_GrupoVisualGraph != 0)
            LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuVisualGraph, info->FREG_GrupoVisualGraph,
                           info->FID_GrupoVisualGraph);
        LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuParamPorGrupo, info->FREG_GrupoParametros, info->FID_GrupoParametros);
    }
    menu.LoadSystemQuestions();
    if (info->FID_GrupoAtuadores != 0) {
        // Each association then loads its actuator's parameters from its own offset, all appended
        // to FListaParamPorAtuador.
        LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuAssocGrupoAtuadores, info->FREG_GrupoAtuadores,
                       quint16(info->FID_GrupoAtuadores));
        const auto associacoes = menu.FListaAssocGrupoAtuadores;
        for (const auto &a : associacoes)
            LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuParamPorAtuador, a.FREG_PARAM_POR_ATUADOR, a.FID_ATUADOR);
    }
    if (info->FID_GrupoAjustes != 0) {
        LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuAssocGrupoAjustes, info->FREG_GrupoAjustes,
                       quint16(info->FID_GrupoAjustes));
        const auto associacoes = menu.FListaAssocGrupoAjustes;
        for (const auto &a : associacoes)
            LoadMnuObjects(_mnuIdioma, TMnuTipo::mnuParamPorAjuste, a.FREG_PARAM_POR_AJUSTE, a.FID_AJUSTE);
    }
    // Built last because they combine the associations and parameter lists loaded above.
    menu.LoadAtuadores();
    menu.LoadAjustes();
}
