/*
 * Maps each database table's fixed record layout onto its object's fields by byte offset and
 * width. MnuRecord does the reading, so an offset past a short record gives 0 or empty text rather
 * than failing. Fields are packed with no alignment, and each offset equals the previous one plus
 * its width. For two record types, DecodeRecordNumbers fills only the numeric fields, and
 * DecodeRecord calls it and then adds the text fields.
 */
#include "MnuRecordLayouts.h"

#include "TClassAdaptador.h"
#include "TClassAjustes.h"
#include "TClassArquivoAdaptador.h"
#include "TClassAssocSistema.h"
#include "TClassAssociacao_Grupo_Ajustes.h"
#include "TClassAssociacao_Grupo_Atuadores.h"
#include "TClassAtuadores.h"
#include "TClassComando_Ajuste.h"
#include "TClassComando_Atuador.h"
#include "TClassDefaultMnuValue.h"
#include "TClassFalhas.h"
#include "TClassGrupoAdaptador.h"
#include "TClassInfoSistema.h"
#include "TClassInfo_Solicitada.h"
#include "TClassMSG_ADIC_FALHAS.h"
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

// The order matters: the words are removed first, which leaves the empty brackets that the last
// step removes. For example, "VOLVO (PESADOS)" becomes "VOLVO ()" and then "VOLVO". Matching is
// case-sensitive, so "Pesados" stays.
QString CleanManufacturerName(const QString &_nome)
{
    QString r = MnuRecord::trimText(_nome);
    r.remove(QStringLiteral("PESADOS"), Qt::CaseSensitive);
    r.remove(QStringLiteral("HEAVY"), Qt::CaseSensitive);
    r.remove(QStringLiteral(" ()"), Qt::CaseSensitive);
    return r;
}

void DecodeRecord(const MnuRecord &_r, TClassDefaultMnuValue &_o)
{
    DecodeRecordNumbers(_r, _o);
    _o.FNome = _r.text(8, 22);
}

// The links to the previous and next record sit at 0 and 4, and the 16-bit ID sits at 30, just
// after the 22-byte name that starts at 8.
void DecodeRecordNumbers(const MnuRecord &_r, TClassDefaultMnuValue &_o)
{
    _o.FRegAnterior = _r.u32(0);
    _o.FRegPosterior = _r.u32(4);
    _o.FID = _r.u16(30);
}

void DecodeRecord(const MnuRecord &_r, TClassAssocSistema &_o)
{
    DecodeRecordNumbers(_r, _o);
    _o.FNome = _r.text(8, 22);
    _o.FSigla = _r.text(30, 2);
    _o.FFaixaAno = _r.text(32, 8);
}

// In this layout a 32-bit ID takes the place of the next-record link. The name covers 8 to 29, the
// initials 30 to 31 and the year range 32 to 39. Bytes 40 to 49 are not read here.
void DecodeRecordNumbers(const MnuRecord &_r, TClassAssocSistema &_o)
{
    _o.FRegAnterior = _r.u32(0);
    _o.FID = _r.u32(4);
    _o.FModeloCF = _r.u8(50);
    _o.FAdaptadorID = _r.u8(51);
    _o.FModeloFLX = _r.u16(52);
    _o.FInfoSolicitada = _r.u8(54);
    _o.FQtdDtcBuscaAutom = _r.u8(55);
    _o.FCRC = _r.u64(56);
}

// Bytes 2 and 3, between the two-character initials and the name, are not read.
void DecodeRecord(const MnuRecord &_r, TClassSiglaSistema &_o)
{
    _o.FSigla = _r.text(0, 2);
    _o.FNome = _r.text(4, 28);
}

void DecodeRecord(const MnuRecord &_r, TClassAdaptador &_o)
{
    _o.FID = _r.u32(0);
    _o.FNome = _r.text(4, 24);
    _o.FProgramacao = _r.u64(28);
}

void DecodeRecord(const MnuRecord &_r, TClassGrupoAdaptador &_o)
{
    _o.FID = _r.u32(0);
    _o.FAdaptador_1 = _r.u16(4);
    _o.FAdaptador_2 = _r.u16(6);
}

void DecodeRecord(const MnuRecord &_r, TClassArquivoAdaptador &_o)
{
    _o.FID = _r.u32(0);
    _o.FFileName = _r.text(4, 20);
}

void DecodeRecord(const MnuRecord &_r, TClassSistemaRegGrupos &_o)
{
    _o.FID = _r.u32(0);
    _o.FRegistro = _r.u32(4);
}

// Each group is a 16-bit ID followed by the 32-bit record position of that group. From the
// actuator group onward, the IDs widen to 32 bits. The 9-byte connector text covers 47 to 55.
void DecodeRecord(const MnuRecord &_r, TClassInfoSistema &_o)
{
    _o.FId_Sistema = _r.u16(0);
    _o.FID_Modelo = _r.u16(2);
    _o.FID_ModeloFlx = _r.u16(4);
    _o.FID_GrupoFalhas = _r.u16(6);
    _o.FREG_GrupoFalhas = _r.u32(8);
    _o.FID_GrupoFalhasGen = _r.u16(12);
    _o.FREG_GrupoFalhasGen = _r.u32(14);
    _o.FID_GrupoParametros = _r.u16(18);
    _o.FREG_GrupoParametros = _r.u32(20);
    _o.FID_GrupoVisualGraph = _r.u16(24);
    _o.FREG_GrupoVisualGraph = _r.u32(26);
    _o.FID_GrupoAtuadores = _r.u32(30);
    _o.FREG_GrupoAtuadores = _r.u32(34);
    _o.FID_GrupoAjustes = _r.u32(38);
    _o.FREG_GrupoAjustes = _r.u32(42);
    _o.FInfo_Solicitada = _r.u8(46);
    _o.FLocal_Conector = _r.text(47, 9);
    _o.FID_GrupoSagen = _r.u16(56);
    _o.FREG_ValoresSagen = _r.u32(58);
}

void DecodeRecord(const MnuRecord &_r, TClassMsgUsuario &_o)
{
    _o.FID = _r.u16(0);
    _o.FTitulo = _r.text(2, 250);
}

void DecodeRecord(const MnuRecord &_r, TClassStatus_Parametros &_o)
{
    _o.FID_STATUS = _r.u16(0);
    _o.FTITULO_STATUS = _r.text(2, 30);
}

void DecodeRecord(const MnuRecord &_r, TClassParametros_Por_Grupo &_o)
{
    _o.FID_GRUPO_PARAMETRO = _r.u16(0);
    _o.FID_PARAMETRO = _r.u16(2);
    // The byte is read as signed, so 0xFF gives -1.
    _o.FNumerico = qint8(_r.u8(4));
}

void DecodeRecord(const MnuRecord &_r, TClassVisualGraph &_o)
{
    _o.FID_GRUPO_VISUALGRAPH = _r.u16(0);
    _o.FID_PARAMETRO = _r.u16(2);
    // Both limits are 32-bit floats widened to double.
    _o.FLIMITE_INFERIOR = _r.f32(4);
    _o.FLIMITE_SUPERIOR = _r.f32(8);
}

void DecodeRecord(const MnuRecord &_r, TClassAjustes &_o)
{
    _o.FID_AJUSTE = _r.u16(0);
    _o.FTITULO_AJUSTE = _r.text(2, 60);
}

void DecodeRecord(const MnuRecord &_r, TClassAtuadores &_o)
{
    _o.FID_ATUADOR = _r.u16(0);
    _o.FTITULO_ATUADOR = _r.text(2, 60);
}

// In the layout115 form, the data-entry field grows from one byte to two, which moves the
// parameter record position from 10 to 11. The unused data-entry field of each form is set to
// zero, so a reused object keeps no old value.
void DecodeRecord(const MnuRecord &_r, TClassAssociacao_Grupo_Ajustes &_o, bool _layout115)
{
    _o.FID_GRUPO_AJUSTES = _r.u32(0);
    _o.FID_AJUSTE = _r.u16(4);
    _o.FID_COMANDO = _r.u8(6);
    _o.FINICIA_AJUSTANDO = _r.u8(7);
    _o.FESPERA_CMD_SAIDA = _r.u8(8);
    if (_layout115) {
        _o.FENTRADA_DADOS = 0;
        _o.FENTRADA_DADOS_NEW = _r.u16(9);
        _o.FREG_PARAM_POR_AJUSTE = _r.u32(11);
    } else {
        _o.FENTRADA_DADOS = _r.u8(9);
        _o.FENTRADA_DADOS_NEW = 0;
        _o.FREG_PARAM_POR_AJUSTE = _r.u32(10);
    }
}

void DecodeRecord(const MnuRecord &_r, TClassAssociacao_Grupo_Atuadores &_o)
{
    _o.FID_GRUPO_ATUADORES = _r.u32(0);
    _o.FID_ATUADOR = _r.u16(4);
    _o.FID_COMANDO = _r.u8(6);
    _o.FINICIA_ATUANDO = _r.u8(7);
    _o.FESPERA_CMD_SAIDA = _r.u8(8);
    _o.FREG_PARAM_POR_ATUADOR = _r.u32(9);
}

// Both command tables share this layout: a one-byte ID and then three 16-character texts at 1, 17
// and 33, ending at byte 49.
template <typename T>
static void decodeCommand(const MnuRecord &_r, T &_o)
{
    _o.FID_COMANDO = _r.u8(0);
    _o.FCOMANDO_ON = _r.text(1, 16);
    _o.FCOMANDO_OFF = _r.text(17, 16);
    _o.FCOMANDO_ADD = _r.text(33, 16);
}

void DecodeRecord(const MnuRecord &_r, TClassComando_Ajuste &_o)
{
    decodeCommand(_r, _o);
}

void DecodeRecord(const MnuRecord &_r, TClassComando_Atuador &_o)
{
    decodeCommand(_r, _o);
}

void DecodeRecord(const MnuRecord &_r, TClassPARAMETRO_POR_AJUSTE &_o)
{
    _o.FID_GRUPO_AJUSTES = _r.u32(0);
    _o.FID_AJUSTE = _r.u16(4);
    _o.FID_PARAMETRO = _r.u16(6);
}

void DecodeRecord(const MnuRecord &_r, TClassParametro_Por_Atuador &_o)
{
    _o.FID_GRUPO_ATUADORES = _r.u32(0);
    _o.FID_ATUADOR = _r.u16(4);
    _o.FID_PARAMETRO = _r.u16(6);
}

// The fault code text covers 4 to 13 and the hex code text covers 14 to 23, so the 32-bit title ID
// starts at 24.
void DecodeRecord(const MnuRecord &_r, TClassFalhas &_o)
{
    _o.FID_GRUPO_FALHAS = _r.u16(0);
    _o.FID_SCANNER = _r.u16(2);
    _o.FFALHA_PC = _r.text(4, 10);
    _o.FCOD_HEX = _r.text(14, 10);
    _o.FID_TITULO = _r.u32(24);
}

void DecodeRecord(const MnuRecord &_r, TClassMSG_ADIC_FALHAS &_o)
{
    _o.FID_MSG = _r.u16(0);
    _o.FTitulo = _r.text(2, 50);
}

void DecodeRecord(const MnuRecord &_r, TClassStatus_Falha &_o)
{
    _o.FID_TITULO_FALHA = _r.u16(0);
    _o.FTitulo = _r.text(2, 30);
}

// Each part is a one-byte ID followed by a 20-character title, three times over: 0 and 1, then 21
// and 22, then 42 and 43.
void DecodeRecord(const MnuRecord &_r, TClassInfo_Solicitada &_o)
{
    _o.FID_INFO = _r.u8(0);
    _o.FTitulo = _r.text(1, 20);
    _o.FID_OPCAO_1 = _r.u8(21);
    _o.FTITULO_OPCAO_1 = _r.text(22, 20);
    _o.FID_OPCAO_2 = _r.u8(42);
    _o.FTITULO_OPCAO_2 = _r.text(43, 20);
}

void DecodeRecord(const MnuRecord &_r, TClassTipo_Info_ECU &_o)
{
    _o.FID_TIPO = _r.u16(0);
    _o.FTitulo = _r.text(2, 26);
}

// The layout matches the VisualGraph record: two 16-bit IDs and then two floats at 4 and 8.
void DecodeRecord(const MnuRecord &_r, TClassSagenValores &_o)
{
    _o.FID_GRUPO_SAGEN = _r.u16(0);
    _o.FID_PARAMETRO = _r.u16(2);
    _o.FVALOR_MIN = _r.f32(4);
    _o.FVALOR_MAX = _r.f32(8);
}
