#pragma once

#include "TClass_JsonIni.h"

#include <QString>

#include <functional>
#include <memory>

// The local configuration: the single process-wide store kept in "conf_locais.jsn" in the
// "files" folder, and the free accessors the rest of the program uses. Every accessor does
// nothing, or gives its default, while the store does not exist.

namespace ConfLocalNomes {
inline const QString Arquivo = QStringLiteral("conf_locais.jsn");
// A file that could not be read is kept under this name (an older one is replaced).
inline const QString ArquivoInvalido = QStringLiteral("conf_locais.jsn.bad");

inline const QString AppConfig = QStringLiteral("APP_CONFIG");
inline const QString Idioma = QStringLiteral("IDIOMA");
inline const QString IdiomaApp = QStringLiteral("IDIOMA_APP");
inline const QString Oem = QStringLiteral("OEM");
inline const QString Homolog = QStringLiteral("HOMOLOG");

inline const QString Equipamento = QStringLiteral("EQUIPAMENTO");
inline const QString TipoConexao = QStringLiteral("TIPO_CONEXAO");
inline const QString PortaUsb = QStringLiteral("PORTA_USB");
inline const QString DeviceName = QStringLiteral("DEVICE_NAME");
inline const QString NrSerie = QStringLiteral("NR_SERIE");
inline const QString Uuid = QStringLiteral("UUID");
} // namespace ConfLocalNomes

// Receives the store and its full file name right after loading (the dictionary reads or
// initialises the language keys there, before "OEM" is added).
using TEntregaConfLocal = std::function<void(TClass_JsonIni &_JsonConfLocal, const QString &_FileName)>;

// Start-up: loads "conf_locais.jsn" from _PathFiles. A missing file gives an empty store;
// a file that is not JSON, or whose JSON is not a store, gives an empty store too and is
// renamed to "conf_locais.jsn.bad" so that what was in it is not lost (a store error is also
// logged and saved under the tag "ConfLocaisErro"). Then hands the store to _Entrega, writes
// "OEM" 0 when absent and reads the homologation switch. A bad file never stops start-up.
void LoadConfLocal(const QString &_PathFiles, const TEntregaConfLocal &_Entrega = {});

TClass_JsonIni *ConfLocal();
QString ConfLocalFileName();
// "HOMOLOG" as read at start-up; a change takes effect at the next start.
bool ConfLocalHomologacao();

void ConfLocalAddString(const QString &_Categoria, const QString &_Chave, const QString &_Valor);
void ConfLocalAddInteger(const QString &_Categoria, const QString &_Chave, qint32 _Valor);
void ConfLocalAddBoolean(const QString &_Categoria, const QString &_Chave, bool _Valor);
QString ConfLocalReadString(const QString &_Categoria, const QString &_Chave, const QString &_Default);
qint32 ConfLocalReadInteger(const QString &_Categoria, const QString &_Chave, qint32 _Default);
bool ConfLocalReadBoolean(const QString &_Categoria, const QString &_Chave, bool _Default);
// Saves the store to _Path + "conf_locais.jsn". False (and a log line) when there is no
// store or the file could not be written; the previous file then stays as it was.
bool ConfLocalSave(const QString &_Path);

// The configuration side of forgetting the last scanner: empties the five "EQUIPAMENTO"
// keys and saves the store to _Path + "conf_locais.jsn". True when saved.
bool ZeraConfLocalConexao(TClass_JsonIni *_JsonConfLocal, const QString &_Path);

// Installs a store (or none) and the homologation switch without reading a file: for a
// caller that builds its configuration itself (tools, tests).
void UsaConfLocal(std::unique_ptr<TClass_JsonIni> _Store, bool _Homologacao = false);
// Drops the store at the end of the program (nothing is saved: ConfLocalSave does that).
void EncerraConfLocal();
