#pragma once

// Field positions of every table record: the one place that knows the layouts.

#include "MnuRecord.h"

class TClassDefaultMnuValue;
class TClassAssocSistema;
class TClassSiglaSistema;
class TClassAdaptador;
class TClassGrupoAdaptador;
class TClassArquivoAdaptador;
class TClassSistemaRegGrupos;
class TClassInfoSistema;
class TClassMsgUsuario;
class TClassStatus_Parametros;
class TClassParametros_Por_Grupo;
class TClassVisualGraph;
class TClassAjustes;
class TClassAtuadores;
class TClassAssociacao_Grupo_Ajustes;
class TClassAssociacao_Grupo_Atuadores;
class TClassComando_Ajuste;
class TClassComando_Atuador;
class TClassPARAMETRO_POR_AJUSTE;
class TClassParametro_Por_Atuador;
class TClassFalhas;
class TClassMSG_ADIC_FALHAS;
class TClassStatus_Falha;
class TClassInfo_Solicitada;
class TClassTipo_Info_ECU;
class TClassSagenValores;

// Manufacturer names carry the category in some databases ("XYZ (PESADOS)"): the markers
// are removed from the trimmed name, case-sensitively; the rest is kept as it is.
QString CleanManufacturerName(const QString &_nome);

// Types 0 to 2 (the name untouched; the caller cleans manufacturer names).
void DecodeRecord(const MnuRecord &_r, TClassDefaultMnuValue &_o);
// Types 0 to 2 without the name (bytes 8 to 29), which the bulk load reads itself.
void DecodeRecordNumbers(const MnuRecord &_r, TClassDefaultMnuValue &_o);
void DecodeRecord(const MnuRecord &_r, TClassAssocSistema &_o);
// Type 3 without its texts (bytes 8 to 39), which the bulk load shares between records.
void DecodeRecordNumbers(const MnuRecord &_r, TClassAssocSistema &_o);
void DecodeRecord(const MnuRecord &_r, TClassSiglaSistema &_o);
void DecodeRecord(const MnuRecord &_r, TClassAdaptador &_o);
void DecodeRecord(const MnuRecord &_r, TClassGrupoAdaptador &_o);
void DecodeRecord(const MnuRecord &_r, TClassArquivoAdaptador &_o);
void DecodeRecord(const MnuRecord &_r, TClassSistemaRegGrupos &_o);
void DecodeRecord(const MnuRecord &_r, TClassInfoSistema &_o);
void DecodeRecord(const MnuRecord &_r, TClassMsgUsuario &_o);
void DecodeRecord(const MnuRecord &_r, TClassStatus_Parametros &_o);
void DecodeRecord(const MnuRecord &_r, TClassParametros_Por_Grupo &_o);
void DecodeRecord(const MnuRecord &_r, TClassVisualGraph &_o);
void DecodeRecord(const MnuRecord &_r, TClassAjustes &_o);
void DecodeRecord(const MnuRecord &_r, TClassAtuadores &_o);
// Releases above 114 have 15-byte records with a 16-bit data-entry field.
void DecodeRecord(const MnuRecord &_r, TClassAssociacao_Grupo_Ajustes &_o, bool _layout115);
void DecodeRecord(const MnuRecord &_r, TClassAssociacao_Grupo_Atuadores &_o);
void DecodeRecord(const MnuRecord &_r, TClassComando_Ajuste &_o);
void DecodeRecord(const MnuRecord &_r, TClassComando_Atuador &_o);
void DecodeRecord(const MnuRecord &_r, TClassPARAMETRO_POR_AJUSTE &_o);
void DecodeRecord(const MnuRecord &_r, TClassParametro_Por_Atuador &_o);
// The title (FTitulo) comes from the fault-title table, not from this record.
void DecodeRecord(const MnuRecord &_r, TClassFalhas &_o);
void DecodeRecord(const MnuRecord &_r, TClassMSG_ADIC_FALHAS &_o);
void DecodeRecord(const MnuRecord &_r, TClassStatus_Falha &_o);
void DecodeRecord(const MnuRecord &_r, TClassInfo_Solicitada &_o);
void DecodeRecord(const MnuRecord &_r, TClassTipo_Info_ECU &_o);
void DecodeRecord(const MnuRecord &_r, TClassSagenValores &_o);
