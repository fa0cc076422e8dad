/*
 * Holds the menu model: the vehicle tree split into two category lists, flat lookup tables loaded
 * from the database, and the current selection from manufacturer down to system and its info
 * record. Lookups are linear walks that return a pointer to the first matching element, valid
 * while its list is not rebuilt. Selecting a system sets the acronym, then the system, then its
 * info, because the info lookup reads the selected system. The per-system question, actuator and
 * adjustment lists are then built from the info's group IDs. The search index gives each system
 * row a GUID whose low 48 bits encode its position, so a GUID maps back to its row without a walk.
 */
#include "TClassMenu.h"

#include "AppError.h"
#include "MnuPrefetch.h"
#include "MnuTable.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"

namespace {

// Linear scan returning the address of the first element _igual accepts, or nullptr; with
// duplicate IDs the later elements are never found.
template <typename List, typename Pred>
auto findFirst(List &_lista, Pred _igual) -> typename List::value_type *
{
    for (auto &e : _lista)
        if (_igual(e))
            return &e;
    return nullptr;
}

// Function-local static, created on first use and empty until SetMenuModel installs a model.
std::unique_ptr<TClassMenu> &globalMenu()
{
    static std::unique_ptr<TClassMenu> menu;
    return menu;
}

// The C++ escape gives a blank, one backslash and a blank.
const QString kSeparadorRodape = QStringLiteral(" \\ ");

// Keeps arithmetic on the 48-bit row field wrapping inside 48 bits.
constexpr quint64 kMascara48 = (quint64(1) << 48) - 1;

// Reads bytes 2 to 7 of data4, the last six bytes of the UUID, as a big-endian 48-bit number.
quint64 low48(const QUuid &_u)
{
    quint64 v = 0;
    for (int k = 2; k < 8; ++k)
        v = (v << 8) | _u.data4[k];
    return v;
}

// Writes the low 48 bits of _v back into the same six bytes, last byte first, leaving the other 80
// bits of _u unchanged; the inverse of low48.
QUuid withLow48(QUuid _u, quint64 _v)
{
    for (int k = 7; k >= 2; --k) {
        _u.data4[k] = uchar(_v & 0xFF);
        _v >>= 8;
    }
    return _u;
}

// True when the 80 bits outside the row field are equal, that is, when both GUIDs carry the same
// base.
bool sameBase(const QUuid &_a, const QUuid &_b)
{
    return _a.data1 == _b.data1 && _a.data2 == _b.data2 && _a.data3 == _b.data3 && _a.data4[0] == _b.data4[0]
           && _a.data4[1] == _b.data4[1];
}

} // namespace

// Null until SetMenuModel has been called.
TClassMenu *MenuModel()
{
    return globalMenu().get();
}

// Replacing the model destroys the previous one, so pointers taken from it, the selection
// included, no longer refer to a live object.
void SetMenuModel(std::unique_ptr<TClassMenu> _menu)
{
    globalMenu() = std::move(_menu);
}

TClassMenu::TClassMenu() = default;
TClassMenu::~TClassMenu() = default;

TClassSiglaSistema *TClassMenu::GetSigla(const QString &_sigla)
{
    return findFirst(FListaSigla, [&](const auto &e) { return e.FSigla == _sigla; });
}

// A negative ID returns nullptr before the cast; -1 would otherwise become 4294967295 and could
// match an entry. The other ByID lookups with a signed ID do the same.
TClassAdaptador *TClassMenu::GetAdaptadorByID(qint32 _id)
{
    if (_id < 0)
        return nullptr;
    return findFirst(FListaAdaptador, [&](const auto &e) { return e.FID == quint32(_id); });
}

TClassArquivoAdaptador *TClassMenu::GetArquivoAdaptadorByID(qint32 _id)
{
    if (_id < 0)
        return nullptr;
    return findFirst(FListaArquivoAdaptador, [&](const auto &e) { return e.FID == quint32(_id); });
}

TClassGrupoAdaptador *TClassMenu::GetGrupoAdaptadorByID(qint32 _id)
{
    if (_id < 0)
        return nullptr;
    return findFirst(FListaGrupoAdaptador, [&](const auto &e) { return e.FID == quint32(_id); });
}

TClassInfo_Solicitada *TClassMenu::GetInfoSolicitadaByID(quint8 _id)
{
    return findFirst(FListaInfoSolicitadaCompleta, [&](const auto &e) { return e.FID_INFO == _id; });
}

TClassTipo_Info_ECU *TClassMenu::GetInfoEcuByID(quint16 _id)
{
    return findFirst(FListaInfoEcu, [&](const auto &e) { return e.FID_TIPO == _id; });
}

TClassMsgUsuario *TClassMenu::GetMsgUsuarioByID(quint16 _id)
{
    return findFirst(FListaMsgUsuario, [&](const auto &e) { return e.FID == _id; });
}

TClassStatus_Parametros *TClassMenu::GetStatusParamByID(quint16 _id)
{
    return findFirst(FListaStatusParametros, [&](const auto &e) { return e.FID_STATUS == _id; });
}

// FID_SCANNER is 16 bits wide, so an _id above 65535 never matches.
TClassFalhas *TClassMenu::GetFalhaByScannerID(quint64 _id)
{
    return findFirst(FListaFalhas, [&](const auto &e) { return quint64(e.FID_SCANNER) == _id; });
}

TClassFalhas *TClassMenu::GetFalhaByFalhaHexa(const QString &_codHex)
{
    // An empty code (all-zero fault bytes) names no fault: database faults that only the old
    // forms report have no code of the new forms.
    if (_codHex.isEmpty())
        return nullptr;
    return findFirst(FListaFalhas, [&](const auto &e) { return e.FCOD_HEX == _codHex; });
}

TClassStatus_Falha *TClassMenu::GetStatusFalhaByID(quint16 _id)
{
    return findFirst(FListaStatusFalha, [&](const auto &e) { return e.FID_TITULO_FALHA == _id; });
}

TClassMSG_ADIC_FALHAS *TClassMenu::GetMsgAdicFalhaByID(quint16 _id)
{
    return findFirst(FListaMsgAdicFalhas, [&](const auto &e) { return e.FID_MSG == _id; });
}

TClassAtuadores *TClassMenu::GetAtuadorByID(quint16 _id)
{
    return findFirst(FListaAtuadores, [&](const auto &e) { return e.FID_ATUADOR == _id; });
}

TClassComando_Atuador *TClassMenu::GetComandoAtuadorByID(quint8 _id)
{
    return findFirst(FListaComandoAtuador, [&](const auto &e) { return e.FID_COMANDO == _id; });
}

TClassAjustes *TClassMenu::GetAjusteByID(quint16 _id)
{
    return findFirst(FListaAjustes, [&](const auto &e) { return e.FID_AJUSTE == _id; });
}

TClassComando_Ajuste *TClassMenu::GetComandoAjusteByID(quint8 _id)
{
    return findFirst(FListaComandoAjuste, [&](const auto &e) { return e.FID_COMANDO == _id; });
}

TClassAtuadorCompleto *TClassMenu::GetAtuadorCompletoByID(quint16 _id)
{
    return findFirst(FListaAssocGrupoAtuBySystem, [&](const auto &e) { return e.FID_ATUADOR == _id; });
}

TClassAjusteCompleto *TClassMenu::GetAjusteCompletoByID(quint16 _id)
{
    return findFirst(FListaAssocGrupoAjuBySystem, [&](const auto &e) { return e.FID_AJUSTE == _id; });
}

TClassParametros_Por_Grupo *TClassMenu::GetParamSystemByID(quint16 _id)
{
    return findFirst(FListaParamPorGrupo, [&](const auto &e) { return e.FID_PARAMETRO == _id; });
}

TClassVisualGraph *TClassMenu::GetParamVGSystemByID(quint16 _id)
{
    return findFirst(FListaVisualgraph, [&](const auto &e) { return e.FID_PARAMETRO == _id; });
}

TClassSagenValores *TClassMenu::GetSagenValor(quint16 _grupoId, quint16 _paramId)
{
    return findFirst(FListaSagenValores,
                     [&](const auto &e) { return e.FID_GRUPO_SAGEN == _grupoId && e.FID_PARAMETRO == _paramId; });
}

bool TClassMenu::IsPidVariavel(quint16 _pid) const
{
    for (quint16 p : FListaPidsVariaveis)
        if (p == _pid)
            return true;
    return false;
}

// Searches only the list of the selected category; any other category gives nullptr.
TClassMontadora *TClassMenu::GetMontadoraById(quint16 _id)
{
    std::vector<std::unique_ptr<TClassMontadora>> *lista = nullptr;
    if (FCategoriaSelecionada == TMontadoraCategoria::montOtto)
        lista = &FListaOtto;
    else if (FCategoriaSelecionada == TMontadoraCategoria::montPesados)
        lista = &FListaDiesel;
    else
        return nullptr;
    for (auto &m : *lista)
        if (m->FID == _id)
            return m.get();
    return nullptr;
}

TClassSistemaRegGrupos *TClassMenu::GetSistemaRegGruposByID(qint32 _id)
{
    if (_id < 0)
        return nullptr;
    return findFirst(FListaSistemaRegGrupo, [&](const auto &e) { return e.FID == quint32(_id); });
}

// A parameter counts when the selected system's Sagen group has a value for it; the result is
// false while no system info is selected.
bool TClassMenu::GetIsParamIA(quint16 _id)
{
    return FSistemaSelecionadoInfo && GetSagenValor(FSistemaSelecionadoInfo->FID_GrupoSagen, _id) != nullptr;
}

TClassInfoSistema *TClassMenu::GetInfoSistemaByID()
{
    if (!FSistemaSelecionado)
        return nullptr;
    const quint32 sistema = FSistemaSelecionado->FID;
    // Compared as unsigned: a system ID above 2^31 is still an ID, not "nothing".
    const TClassSistemaRegGrupos *reg =
        findFirst(FListaSistemaRegGrupo, [&](const auto &e) { return e.FID == sistema; });
    if (!reg)
        return nullptr;
    // The scan starts at the register's FRegistro divided by 62 instead of at 0, so 620 starts at
    // row 10. It takes the first row from there whose system ID and FModeloFLX both match the
    // selected system.
    const quint64 inicio = reg->FRegistro / 62;
    for (quint64 i = inicio; i < FListaInfoSistema.size(); ++i) {
        TClassInfoSistema &info = FListaInfoSistema[i];
        if (quint32(info.FId_Sistema) == sistema && info.FID_ModeloFlx == FSistemaSelecionado->FModeloFLX)
            return &info;
    }
    return nullptr;
}

// Only the selected model's systems are searched. The info is looked up last because
// GetInfoSistemaByID reads FSistemaSelecionado. An acronym missing from FListaSigla selects
// nullptr as the acronym.
bool TClassMenu::SetSistemaByID(qint32 _sisID)
{
    if (_sisID < 0 || !FModeloSelecionado)
        return false;
    for (auto &sistema : FModeloSelecionado->FLista) {
        if (sistema->FID != quint32(_sisID))
            continue;
        SetSiglaSelecionada(GetSigla(sistema->FSigla));
        SetSistemaSelecionado(sistema.get());
        SetInfoSistemaSelecionado(GetInfoSistemaByID());
        return true;
    }
    return false;
}

// Walks every manufacturer, group and model of the selected category and selects all three levels
// on a match. The acronym, system and info selections are left as they were.
bool TClassMenu::SetInfoByModelID(qint32 _modelID)
{
    std::vector<std::unique_ptr<TClassMontadora>> *lista = nullptr;
    if (FCategoriaSelecionada == TMontadoraCategoria::montOtto)
        lista = &FListaOtto;
    else if (FCategoriaSelecionada == TMontadoraCategoria::montPesados)
        lista = &FListaDiesel;
    else
        return false;
    if (_modelID < 0)
        return false;
    bool achou = false;
    for (auto &montadora : *lista) {
        for (auto &grupo : montadora->FLista) {
            for (auto &modelo : grupo->FLista) {
                if (modelo->FID == quint32(_modelID)) {
                    SetMontadoraSelecionada(montadora.get());
                    SetGrupoSelecionado(grupo.get());
                    SetModeloSelecionado(modelo.get());
                    achou = true;
                    break;
                }
            }
        }
    }
    return achou;
}

// Builds a one-branch tree with fixed IDs (manufacturer 48, group 407, model 1107, system 700)
// outside the category lists, then selects every level of it. The group's full name is the
// translated generic name plus " AUTO". The model's full name adds " OBD" to it, and that is the
// prefix of the system's name.
bool TClassMenu::SetObdGenerico()
{
    auto montadora = std::make_unique<TClassMontadora>();
    montadora->SetNome(QString(), TraduzUpper(QStringLiteral("generico")));
    montadora->FID = 48;

    auto grupo = std::make_unique<TClassGrupoModelo>();
    grupo->SetNome(montadora->FNome, QStringLiteral("AUTO"));
    grupo->FID = 407;

    auto modelo = std::make_unique<TClassModelo>();
    modelo->SetNome(grupo->FFullName, QStringLiteral("OBD"));
    modelo->FID = 1107;

    auto sistema = std::make_unique<TClassAssocSistema>();
    sistema->FID = 700;
    sistema->SetNome(modelo->FFullName, QStringLiteral("J1962"));
    sistema->FSigla = QStringLiteral("IJ");
    sistema->FFaixaAno = QStringLiteral("(--~--)");
    sistema->FAdaptadorID = 75;
    sistema->FModeloFLX = 1;

    // Raw pointers are taken before the moves; the objects stay where they are on the heap, so the
    // pointers remain valid while FObdMontadora owns the tree.
    TClassAssocSistema *sistemaPtr = sistema.get();
    TClassModelo *modeloPtr = modelo.get();
    TClassGrupoModelo *grupoPtr = grupo.get();
    modelo->FLista.push_back(std::move(sistema));
    grupo->FLista.push_back(std::move(modelo));
    montadora->FLista.push_back(std::move(grupo));

    auto sigla = std::make_unique<TClassSiglaSistema>();
    sigla->FSigla = QStringLiteral("IJ");
    sigla->FNome = TraduzUpper(QStringLiteral("injecaoEletronica"));

    // The previous generic selection (if any) goes now; the new one replaces it whole.
    FObdMontadora = std::move(montadora);
    FObdSigla = std::move(sigla);

    // All six selection pointers are set here, with the info last because its lookup reads the
    // selected system.
    SetMontadoraSelecionada(FObdMontadora.get());
    SetGrupoSelecionado(grupoPtr);
    SetModeloSelecionado(modeloPtr);
    SetSiglaSelecionada(FObdSigla.get());
    SetSistemaSelecionado(sistemaPtr);
    SetInfoSistemaSelecionado(GetInfoSistemaByID());
    return true;
}

QString TClassMenu::GetInfoRodapeSelecao() const
{
    if (!FMontadoraSelecionada)
        return {};
    QString r = FMontadoraSelecionada->FNome;
    if (!FGrupoSelecionado)
        return r;
    r += kSeparadorRodape + FGrupoSelecionado->FNome;
    if (!FModeloSelecionado)
        return r;
    r += kSeparadorRodape + FModeloSelecionado->FNome;
    if (!FSiglaSelecionada)
        return r;
    r += kSeparadorRodape + FSiglaSelecionada->FNome;
    if (FSistemaSelecionado)
        r += kSeparadorRodape + FSistemaSelecionado->FNome;
    else if (FBuscaAutomatica)
        r += kSeparadorRodape + TraduzUpper(QStringLiteral("buscaAutomatica"));
    return r;
}

// Each hex digit of FInfo_Solicitada is a question ID, high digit first: 0x23 asks question 2 then
// question 3, and 0x20 asks only question 2. Digits 0 and A to F are skipped, as are IDs missing
// from the table; the questions found are copied.
void TClassMenu::LoadSystemQuestions()
{
    FListaInfoSolicitada.clear();
    if (!FSistemaSelecionadoInfo || FSistemaSelecionadoInfo->FInfo_Solicitada == 0)
        return;
    const quint8 b = FSistemaSelecionadoInfo->FInfo_Solicitada;
    for (quint8 digito : {quint8(b >> 4), quint8(b & 0x0F)}) {
        if (digito == 0 || digito > 9)
            continue;
        if (const TClassInfo_Solicitada *info = GetInfoSolicitadaByID(digito))
            FListaInfoSolicitada.push_back(*info);
    }
}

// Empties the per-system tables and the lists built from them, so the next system starts without
// entries of the previous one.
void TClassMenu::ClearSystemLists()
{
    FListaParamPorGrupo.clear();
    FListaVisualgraph.clear();
    FListaAssocGrupoAjustes.clear();
    FListaAssocGrupoAtuadores.clear();
    FListaParamPorAjuste.clear();
    FListaParamPorAtuador.clear();
    FListaFalhas.clear();
    FListaInfoSolicitada.clear();
    FListaAssocGrupoAtuBySystem.clear();
    FListaAssocGrupoAjuBySystem.clear();
}

// The parameters of _lista that _pertence accepts, with their titles and units.
template <typename Lista, typename Pertence>
void TClassMenu::AddParametros(std::vector<TClassParamBase> &_destino, const Lista &_lista, Pertence _pertence)
{
    for (const auto &p : _lista) {
        if (!_pertence(p))
            continue;
        // GetParamInfo clears both texts first, so a parameter whose record cannot be read is
        // still added, with an empty title and unit.
        QString titulo, unidade;
        GetParamInfo(p.FID_PARAMETRO, titulo, unidade);
        _destino.emplace_back(p.FID_PARAMETRO, titulo, unidade);
    }
}

// Builds one complete actuator entry per association of the selected system's actuator group, in
// table order, adding its title, button captions and parameters. Group 0 leaves the list empty; a
// missing title or command leaves those fields empty.
void TClassMenu::LoadAtuadores()
{
    FListaAssocGrupoAtuBySystem.clear();
    const quint32 grupo = FSistemaSelecionadoInfo ? FSistemaSelecionadoInfo->FID_GrupoAtuadores : 0;
    if (grupo == 0)
        return;
    for (const TClassAssociacao_Grupo_Atuadores &a : FListaAssocGrupoAtuadores) {
        if (a.FID_GRUPO_ATUADORES != grupo)
            continue;
        TClassAtuadorCompleto e;
        e.FID_GRUPO_ATUADORES = a.FID_GRUPO_ATUADORES;
        e.FID_ATUADOR = a.FID_ATUADOR;
        e.FID_COMANDO = a.FID_COMANDO;
        e.FINICIA_ATUANDO = a.FINICIA_ATUANDO;
        e.FESPERA_CMD_SAIDA = a.FESPERA_CMD_SAIDA;
        if (const TClassAtuadores *t = GetAtuadorByID(a.FID_ATUADOR))
            e.FTITULO_ATUADOR = t->FTITULO_ATUADOR;
        if (const TClassComando_Atuador *c = GetComandoAtuadorByID(a.FID_COMANDO)) {
            e.FCOMANDO_ON = c->FCOMANDO_ON;
            e.FCOMANDO_OFF = c->FCOMANDO_OFF;
            e.FCOMANDO_ADD = c->FCOMANDO_ADD;
        }
        // Parameters are matched on both the group ID and the actuator ID.
        AddParametros(e.FLISTA_PARAM, FListaParamPorAtuador, [&](const TClassParametro_Por_Atuador &p) {
            return p.FID_GRUPO_ATUADORES == a.FID_GRUPO_ATUADORES && p.FID_ATUADOR == a.FID_ATUADOR;
        });
        FListaAssocGrupoAtuBySystem.push_back(std::move(e));
    }
}

// Works as LoadAtuadores does, for the adjustment group, and also copies the two data-entry
// fields.
void TClassMenu::LoadAjustes()
{
    FListaAssocGrupoAjuBySystem.clear();
    const quint32 grupo = FSistemaSelecionadoInfo ? FSistemaSelecionadoInfo->FID_GrupoAjustes : 0;
    if (grupo == 0)
        return;
    for (const TClassAssociacao_Grupo_Ajustes &a : FListaAssocGrupoAjustes) {
        if (a.FID_GRUPO_AJUSTES != grupo)
            continue;
        TClassAjusteCompleto e;
        e.FID_GRUPO_AJUSTES = a.FID_GRUPO_AJUSTES;
        e.FID_AJUSTE = a.FID_AJUSTE;
        e.FID_COMANDO = a.FID_COMANDO;
        e.FINICIA_AJUSTANDO = a.FINICIA_AJUSTANDO;
        e.FESPERA_CMD_SAIDA = a.FESPERA_CMD_SAIDA;
        e.FENTRADA_DADOS = a.FENTRADA_DADOS;
        e.FENTRADA_DADOS_NEW = a.FENTRADA_DADOS_NEW;
        if (const TClassAjustes *t = GetAjusteByID(a.FID_AJUSTE))
            e.FTITULO_AJUSTE = t->FTITULO_AJUSTE;
        if (const TClassComando_Ajuste *c = GetComandoAjusteByID(a.FID_COMANDO)) {
            e.FCOMANDO_ON = c->FCOMANDO_ON;
            e.FCOMANDO_OFF = c->FCOMANDO_OFF;
            e.FCOMANDO_ADD = c->FCOMANDO_ADD;
        }
        AddParametros(e.FLISTA_PARAM, FListaParamPorAjuste, [&](const TClassPARAMETRO_POR_AJUSTE &p) {
            return p.FID_GRUPO_AJUSTES == a.FID_GRUPO_AJUSTES && p.FID_AJUSTE == a.FID_AJUSTE;
        });
        FListaAssocGrupoAjuBySystem.push_back(std::move(e));
    }
}

// Returns nullptr for any category other than the two that have an index.
std::vector<TClassMontGrupoModSis> *TClassMenu::searchList(TMontadoraCategoria _categoria)
{
    if (_categoria == TMontadoraCategoria::montOtto)
        return &FListaMontGrModSisOtto;
    if (_categoria == TMontadoraCategoria::montPesados)
        return &FListaMontGrModSisDiesel;
    return nullptr;
}

// Rebuilds a category's search index. A fresh random base GUID is drawn, then one row is added per
// system in tree order. Row n gets the base with its low 48 bits set to the base's plus n, wrapped
// at 2^48. GUIDs handed out before the rebuild carry the old base, so GetMontGrModSisByGUID
// refuses them.
void TClassMenu::LoadSearcValues(TMontadoraCategoria _categoria)
{
    std::vector<TClassMontGrupoModSis> *indice = searchList(_categoria);
    if (!indice)
        return;
    auto &montadoras = _categoria == TMontadoraCategoria::montOtto ? FListaOtto : FListaDiesel;
    QUuid &base = _categoria == TMontadoraCategoria::montOtto ? FGuidBaseOtto : FGuidBaseDiesel;
    base = QUuid::createUuid();
    const quint64 inicio = low48(base);
    // A rebuilt index leaves no pending row pointing into the old one.
    FPesquisaPendente = nullptr;
    indice->clear();
    // Counting first lets reserve make one allocation, so emplace_back does not move rows while
    // the index is built.
    size_t total = 0;
    for (auto &m : montadoras)
        for (auto &g : m->FLista)
            for (auto &mo : g->FLista)
                total += mo->FLista.size();
    indice->reserve(total);
    for (auto &m : montadoras) {
        for (auto &g : m->FLista) {
            for (auto &mo : g->FLista) {
                const auto &sistemas = mo->FLista;
                for (size_t i = 0; i < sistemas.size(); ++i) {
                    // The row copies the system's search text: ask for it a few systems ahead.
                    if (i + 4 < sistemas.size())
                        MnuPrefetch(&sistemas[i + 4]->Busca());
                    // indice->size() taken before the emplace is the new row's position.
                    indice->emplace_back(withLow48(base, (inicio + indice->size()) & kMascara48))
                        .Liga(m.get(), g.get(), mo.get(), sistemas[i].get());
                }
            }
        }
    }
}

// Inverts the GUID scheme without a walk. With base low bits 0xFFFFFFFFFFFE, row 3 was given
// (0xFFFFFFFFFFFE + 3) & mask = 1, and here (1 - 0xFFFFFFFFFFFE) & mask gives 3 back. Malformed
// text, another base or a position past the end give nullptr.
TClassMontGrupoModSis *TClassMenu::GetMontGrModSisByGUID(TMontadoraCategoria _categoriaSelecionada,
                                                         const QString &_guid)
{
    std::vector<TClassMontGrupoModSis> *indice = searchList(_categoriaSelecionada);
    if (!indice)
        return nullptr;
    const QUuid guid = QUuid::fromString(_guid);
    if (guid.isNull())
        return nullptr;
    const QUuid &base = _categoriaSelecionada == TMontadoraCategoria::montOtto ? FGuidBaseOtto : FGuidBaseDiesel;
    if (!sameBase(guid, base))
        return nullptr;
    const quint64 posicao = (low48(guid) - low48(base)) & kMascara48;
    if (posicao >= indice->size())
        return nullptr;
    TClassMontGrupoModSis &linha = (*indice)[size_t(posicao)];
    // The text form must match exactly (upper case, braces), as the walk of the list did.
    return linha.Guid() == _guid ? &linha : nullptr;
}

// Fills the title and unit of parameter record _reg from the parameters table. The tables are
// loaded through FLoadParamTables on first need. A failed load is logged, not thrown, and the call
// returns false. A negative _reg, or one at or past the table's capacity, also returns false. Both
// outputs are cleared first, so callers see empty texts whenever the result is false.
bool TClassMenu::GetParamInfo(qint64 _reg, QString &_titulo, QString &_tituloUnidade)
{
    _titulo.clear();
    _tituloUnidade.clear();
    if (!FJsonContentParametros && FLoadParamTables) {
        try {
            FLoadParamTables();
        } catch (const std::exception &e) {
            AddDebug(AppError::Texto(e));
        }
    }
    if (!FJsonContentParametros || _reg < 0)
        return false;
    const MnuTable tabela(*FJsonContentParametros, 64);
    if (_reg >= tabela.capacity())
        return false;
    // The two rawText calls read the record's title field and its unit field.
    const MnuRecord r = tabela.record(_reg);
    _titulo = r.rawText(4, 49);
    _tituloUnidade = r.rawText(53, 11);
    return true;
}
