#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Unpacks the update archives. An archive from the server is not trusted: before anything is
// written every entry is checked (a relative path of plain names that stays under the
// destination, no symbolic link, no encrypted entry, at most kMaxEntries entries and
// kMaxTotalBytes announced); while unpacking the bytes really written are counted against
// the same cap, so a header that lies stops at the cap. Each entry goes to a temporary file
// beside its target and is renamed over it only when complete: an interrupted unpack never
// leaves half a file under a real name.
class TClassKestromZip
{
public:
    struct Limites
    {
        int maxEntries = 4096;
        qint64 maxTotalBytes = 512LL * 1024 * 1024;
    };

    TClassKestromZip() = default;
    explicit TClassKestromZip(Limites _Limites) : FLimites(_Limites) {}

    // Unpacks _OriginFolder + _FileName into _DestinationFolder (created first), overwriting.
    // Raises AppError "O arquivo ZIP não foi encontrado: <name>", "Não foi possível criar o
    // diretório de destino: <folder>", or the reason a hostile or broken archive is refused.
    void UnzipFileTo(const QString &_OriginFolder, const QString &_FileName, const QString &_DestinationFolder);

    // The same for an archive path; false with the reason in _Erro instead of raising.
    bool ExtractAll(const QString &_Archive, const QString &_Folder, QString *_Erro = nullptr);

    // Entries at the start, the running count after each, and the end (also after an error).
    std::function<void(int _Total)> FOnInicio;
    std::function<void(int _Feitos)> FOnProgresso;
    std::function<void()> FOnFim;

    // Empty when _Entry (a name inside an archive) may be unpacked under a folder, else the
    // reason.
    static QString EntryRejectReason(const QString &_Entry);

private:
    void Extract(const QString &_Archive, const QString &_Destination);

    Limites FLimites;
};
