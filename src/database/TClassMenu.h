#pragma once

#include "MnuTextPool.h"
#include "TClassAdaptador.h"
#include "TClassAjusteCompleto.h"
#include "TClassAjustes.h"
#include "TClassArquivoAdaptador.h"
#include "TClassAssociacao_Grupo_Ajustes.h"
#include "TClassAssociacao_Grupo_Atuadores.h"
#include "TClassAtuadorCompleto.h"
#include "TClassAtuadores.h"
#include "TClassComando_Ajuste.h"
#include "TClassComando_Atuador.h"
#include "TClassFalhas.h"
#include "TClassGrupoAdaptador.h"
#include "TClassInfoSistema.h"
#include "TClassInfo_Solicitada.h"
#include "TClassMSG_ADIC_FALHAS.h"
#include "TClassMontGrupoModSis.h"
#include "TClassMontadora.h"
#include "TClassMsgUsuario.h"
#include "TClassPARAMETRO_POR_AJUSTE.h"
#include "TClassParametro_Por_Atuador.h"
#include "TClassParametros_Por_Grupo.h"
#include "TClassSagenValores.h"
#include "TClassSiglaSistema.h"
#include "TClassSistemaRegGrupos.h"
#include "TClassStatus_Falha.h"
#include "TClassStatus_Parametros.h"
#include "TClassTipo_Info_ECU.h"
#include "TClassVisualGraph.h"
#include "TMnuTipo.h"

#include <QByteArray>
#include <QUuid>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The vehicle database in memory and the user's current selection in it. The loader fills
// the lists; lookups answer the first element with the key, or null. Pointers handed out
// stay valid while the list they point into is not reloaded (the per-system lists are
// refilled at each system load).
class TClassMenu
{
public:
    TClassMenu();
    ~TClassMenu();
    TClassMenu(const TClassMenu &) = delete;
    TClassMenu &operator=(const TClassMenu &) = delete;

    // Selection setters: each stores its argument and nothing else.
    void SetCategoriaSelecionada(TMontadoraCategoria _categoriaSelecionada)
    {
        FCategoriaSelecionada = _categoriaSelecionada;
    }
    void SetMontadoraSelecionada(TClassMontadora *_montadora) { FMontadoraSelecionada = _montadora; }
    void SetGrupoSelecionado(TClassGrupoModelo *_grupo) { FGrupoSelecionado = _grupo; }
    void SetModeloSelecionado(TClassModelo *_modelo) { FModeloSelecionado = _modelo; }
    void SetSiglaSelecionada(TClassSiglaSistema *_sigla) { FSiglaSelecionada = _sigla; }
    void SetSistemaSelecionado(TClassAssocSistema *_sistema) { FSistemaSelecionado = _sistema; }
    void SetInfoSistemaSelecionado(TClassInfoSistema *_infoSistema) { FSistemaSelecionadoInfo = _infoSistema; }
    void SetAdaptadorSelecionado(TClassAdaptador *_adaptador) { FAdaptadorSelecionado = _adaptador; }
    void SetBuscaAutomatica(bool _value) { FBuscaAutomatica = _value; }

    TMontadoraCategoria CategoriaSelecionada() const { return FCategoriaSelecionada; }
    TClassMontadora *MontadoraSelecionada() const { return FMontadoraSelecionada; }
    TClassGrupoModelo *GrupoSelecionado() const { return FGrupoSelecionado; }
    TClassModelo *ModeloSelecionado() const { return FModeloSelecionado; }
    TClassSiglaSistema *SiglaSelecionada() const { return FSiglaSelecionada; }
    TClassAssocSistema *SistemaSelecionado() const { return FSistemaSelecionado; }
    TClassInfoSistema *SistemaSelecionadoInfo() const { return FSistemaSelecionadoInfo; }
    TClassAdaptador *AdaptadorSelecionado() const { return FAdaptadorSelecionado; }
    bool BuscaAutomatica() const { return FBuscaAutomatica; }
    bool SistemaDiesel() const { return FCategoriaSelecionada == TMontadoraCategoria::montPesados; }

    // Lookups.
    TClassSiglaSistema *GetSigla(const QString &_sigla);
    TClassAdaptador *GetAdaptadorByID(qint32 _id);
    TClassArquivoAdaptador *GetArquivoAdaptadorByID(qint32 _id);
    TClassGrupoAdaptador *GetGrupoAdaptadorByID(qint32 _id);
    TClassInfo_Solicitada *GetInfoSolicitadaByID(quint8 _id);
    TClassTipo_Info_ECU *GetInfoEcuByID(quint16 _id);
    TClassMsgUsuario *GetMsgUsuarioByID(quint16 _id);
    TClassStatus_Parametros *GetStatusParamByID(quint16 _id);
    TClassFalhas *GetFalhaByScannerID(quint64 _id);
    TClassFalhas *GetFalhaByFalhaHexa(const QString &_codHex);
    TClassStatus_Falha *GetStatusFalhaByID(quint16 _id);
    TClassMSG_ADIC_FALHAS *GetMsgAdicFalhaByID(quint16 _id);
    TClassAtuadores *GetAtuadorByID(quint16 _id);
    TClassComando_Atuador *GetComandoAtuadorByID(quint8 _id);
    TClassAjustes *GetAjusteByID(quint16 _id);
    TClassComando_Ajuste *GetComandoAjusteByID(quint8 _id);
    TClassAtuadorCompleto *GetAtuadorCompletoByID(quint16 _id);
    TClassAjusteCompleto *GetAjusteCompletoByID(quint16 _id);
    TClassParametros_Por_Grupo *GetParamSystemByID(quint16 _id);
    TClassVisualGraph *GetParamVGSystemByID(quint16 _id);
    TClassSagenValores *GetSagenValor(quint16 _grupoId, quint16 _paramId);
    bool IsPidVariavel(quint16 _pid) const;
    TClassMontadora *GetMontadoraById(quint16 _id);
    TClassSistemaRegGrupos *GetSistemaRegGruposByID(qint32 _id);
    // True when the selected system's AI group has reference values for the parameter.
    bool GetIsParamIA(quint16 _id);

    // Selection operations.
    TClassInfoSistema *GetInfoSistemaByID();
    bool SetSistemaByID(qint32 _sisID);
    bool SetInfoByModelID(qint32 _modelID);
    // Builds and selects the generic OBD vehicle; the caller sets the category first.
    bool SetObdGenerico();
    // The selection as "manufacturer \ group \ model \ acronym \ system".
    QString GetInfoRodapeSelecao() const;

    // Fills FListaInfoSolicitada with the questions of the selected system, in the order
    // of the two hex digits of FInfo_Solicitada (high first). Always empties the list first,
    // so nothing of an earlier system is left; digits 0 and A to F name no question.
    void LoadSystemQuestions();
    // Empties every per-system list (parameters, gauges, faults, actuators, adjustments and
    // their parameters and complete entries, questions). Run before each system load.
    void ClearSystemLists();
    // Rebuild the complete actuator and adjustment entries of the selected system from the
    // associations, titles, captions and parameter lists loaded for it. A system without
    // actuators (group 0) gets an empty list whatever associations are loaded.
    void LoadAtuadores();
    void LoadAjustes();

    // Search index.
    void LoadSearcValues(TMontadoraCategoria _categoria);
    TClassMontGrupoModSis *GetMontGrModSisByGUID(TMontadoraCategoria _categoriaSelecionada, const QString &_guid);
    // The search row the user picked last, followed down by the selection screens prepared
    // after it; null when there is none. Points into the search index of its category.
    TClassMontGrupoModSis *PesquisaPendente() const { return FPesquisaPendente; }
    void SetPesquisaPendente(TClassMontGrupoModSis *_linha) { FPesquisaPendente = _linha; }

    // Titles of parameter _reg (record number in the type-11 table, untrimmed). Loads the
    // table on first use. False and empty texts when the record is not wholly in the file.
    bool GetParamInfo(qint64 _reg, QString &_titulo, QString &_tituloUnidade);
    // How GetParamInfo gets the title table when it is not there yet (set by the loader).
    void SetParamTablesLoader(std::function<void()> _loader) { FLoadParamTables = std::move(_loader); }

    // The pool of the texts the bulk load shared out into this model: it goes with the
    // model, the texts with their last holder (see MnuTextPool).
    MnuTextPool &TextPool() { return FTextPool; }
    const MnuTextPool &TextPool() const { return FTextPool; }

    // The data, filled by the loader.
    std::vector<TClassMontGrupoModSis> FListaMontGrModSisOtto;
    std::vector<TClassMontGrupoModSis> FListaMontGrModSisDiesel;
    std::vector<std::unique_ptr<TClassMontadora>> FListaOtto;
    std::vector<std::unique_ptr<TClassMontadora>> FListaDiesel;
    std::vector<TClassSiglaSistema> FListaSigla;
    std::vector<TClassAdaptador> FListaAdaptador;
    std::vector<TClassGrupoAdaptador> FListaGrupoAdaptador;
    std::vector<TClassArquivoAdaptador> FListaArquivoAdaptador;
    std::vector<TClassSistemaRegGrupos> FListaSistemaRegGrupo;
    std::vector<TClassInfoSistema> FListaInfoSistema; // in file order
    std::vector<TClassParametros_Por_Grupo> FListaParamPorGrupo;
    std::vector<TClassVisualGraph> FListaVisualgraph;
    std::vector<TClassAssociacao_Grupo_Ajustes> FListaAssocGrupoAjustes;
    std::vector<TClassAssociacao_Grupo_Atuadores> FListaAssocGrupoAtuadores;
    std::vector<TClassPARAMETRO_POR_AJUSTE> FListaParamPorAjuste;
    std::vector<TClassParametro_Por_Atuador> FListaParamPorAtuador;
    // The selected system's complete actuator and adjustment entries, in association order.
    std::vector<TClassAtuadorCompleto> FListaAssocGrupoAtuBySystem;
    std::vector<TClassAjusteCompleto> FListaAssocGrupoAjuBySystem;
    std::vector<TClassFalhas> FListaFalhas;
    std::vector<TClassSagenValores> FListaSagenValores;
    std::vector<quint16> FListaPidsVariaveis;
    std::vector<TClassMsgUsuario> FListaMsgUsuario;
    std::vector<TClassStatus_Parametros> FListaStatusParametros;
    std::vector<TClassAjustes> FListaAjustes;
    std::vector<TClassAtuadores> FListaAtuadores;
    std::vector<TClassComando_Ajuste> FListaComandoAjuste;
    std::vector<TClassComando_Atuador> FListaComandoAtuador;
    std::vector<TClassMSG_ADIC_FALHAS> FListaMsgAdicFalhas;
    std::vector<TClassStatus_Falha> FListaStatusFalha;
    std::vector<TClassInfo_Solicitada> FListaInfoSolicitadaCompleta;
    std::vector<TClassInfo_Solicitada> FListaInfoSolicitada;
    std::vector<TClassTipo_Info_ECU> FListaInfoEcu;

    // The on-demand tables, whole files; empty until first loaded.
    std::optional<QByteArray> FJsonContentFalhas;
    std::optional<QByteArray> FJsonContentTituloFalhas;
    std::optional<QByteArray> FJsonContentParamPorGrupo;
    std::optional<QByteArray> FJsonContentVisualgraph;
    std::optional<QByteArray> FJsonContentParametros;
    std::optional<QByteArray> FJsonContentAssocGrupoAtuadores;
    std::optional<QByteArray> FJsonContentAssocGrupoAjustes;
    std::optional<QByteArray> FJsonContentParamPorAtuador;
    std::optional<QByteArray> FJsonContentParamPorAjuste;

private:
    template <typename Lista, typename Pertence>
    void AddParametros(std::vector<TClassParamBase> &_destino, const Lista &_lista, Pertence _pertence);
    std::vector<TClassMontGrupoModSis> *searchList(TMontadoraCategoria _categoria);

    bool FBuscaAutomatica = false;
    TMontadoraCategoria FCategoriaSelecionada = TMontadoraCategoria::montOtto;
    TClassMontadora *FMontadoraSelecionada = nullptr;
    TClassGrupoModelo *FGrupoSelecionado = nullptr;
    TClassModelo *FModeloSelecionado = nullptr;
    TClassSiglaSistema *FSiglaSelecionada = nullptr;
    TClassAssocSistema *FSistemaSelecionado = nullptr;
    TClassInfoSistema *FSistemaSelecionadoInfo = nullptr;
    TClassAdaptador *FAdaptadorSelecionado = nullptr;
    TClassMontGrupoModSis *FPesquisaPendente = nullptr;

    // The generic OBD selection lies outside the manufacturer lists; owned here.
    std::unique_ptr<TClassMontadora> FObdMontadora;
    std::unique_ptr<TClassSiglaSistema> FObdSigla;

    // Row GUIDs of a category share a random base and count up from it in their last 48
    // bits: unique, and a GUID leads straight to its row without a table of half a
    // million entries.
    QUuid FGuidBaseOtto;
    QUuid FGuidBaseDiesel;

    std::function<void()> FLoadParamTables;

    MnuTextPool FTextPool;
};

// The process-wide menu model: none until the bulk load creates it. Replacing it frees the
// previous one (tests install and reset their own).
TClassMenu *MenuModel();
void SetMenuModel(std::unique_ptr<TClassMenu> _menu);
