/*
 * Reads, writes and builds JSON control lists that pair file names with CRC-64/WE values.
 * LoadCrcFileContent opens FPath + FFileName, bounds its size and hands the bytes to Parse. Parse
 * filters each entry through SafeFileName and IsCrcText before appending it to FLista, where
 * GetInfoCrc looks entries up by exact name. ToJson and ComputeFolder work the other way:
 * ComputeFolder turns a folder's files into entries, and ToJson turns entries into list text.
 */
#include "TClassFileCrcControlManager.h"

#include "AppError.h"
#include "Crc64We.h"
#include "SafeFileName.h"
#include "TClassSystemDebug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <iterator>
#include <limits>

namespace {

using json = nlohmann::json;

// Member by name without regard to case; null when absent.
const json *Member(const json &object, const char *name)
{
    // This is a linear scan of the object's keys; when two keys differ only in case, the first in
    // iteration order wins.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (QString::fromStdString(it.key()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

QString Text(const json *value)
{
    if (!value)
        return {};
    // Only strings and unsigned numbers give text, so a crc written as the number 123 becomes
    // "123". Negative numbers, floats, booleans and null give an empty text.
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_number_unsigned())
        return QString::number(value->get<std::uint64_t>());
    return {};
}

qint64 Size(const json *value)
{
    if (!value)
        return -1;
    if (value->is_number_unsigned()) {
        const std::uint64_t v = value->get<std::uint64_t>();
        // Values above the qint64 range become -1, the same as unknown, rather than wrapping to a
        // negative number.
        return v <= std::uint64_t(std::numeric_limits<qint64>::max()) ? qint64(v) : -1;
    }
    if (value->is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(value->get<std::string>()).toLongLong(&ok);
        // A size string like "1024" gives 1024, while "-5" or "12kb" gives -1.
        return ok && v >= 0 ? v : -1;
    }
    return -1;
}

} // namespace

TClassFileCrcControlManager::TClassFileCrcControlManager(QString _path, QString _fileName)
    : FPath(std::move(_path)), FFileName(std::move(_fileName))
{
}

bool TClassFileCrcControlManager::IsCrcText(const QString &_Crc)
{
    // Example: "0" passes and "007" fails on the leading zero. "18446744073709551616" has 20
    // digits and passes the length and digit checks, but fails toULongLong because it exceeds 64
    // bits.
    if (_Crc.isEmpty() || _Crc.size() > 20 || (_Crc.size() > 1 && _Crc.startsWith(QLatin1Char('0'))))
        return false;
    for (const QChar c : _Crc)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    _Crc.toULongLong(&ok);
    return ok;
}

QString TClassFileCrcControlManager::Parse(const QByteArray &_Bytes, std::vector<TClassFileCrcControlValue> &_Lista)
{
    json doc;
    try {
        // Only the array and its objects matter: anything nested deeper is dropped while
        // parsing, so a hostile list cannot build a deep tree.
        const json::parser_callback_t shallow = [](int depth, json::parse_event_t, json &) { return depth <= 2; };
        doc = json::parse(_Bytes.constData(), _Bytes.constData() + _Bytes.size(), shallow);
    } catch (const std::exception &e) {
        // A syntax error, including truncated input, comes back as the exception's message.
        return QString::fromUtf8(e.what());
    }
    if (!doc.is_array())
        return QStringLiteral("o conteúdo não é uma lista");
    // Entries gather in a local vector and are appended only after every element has proved to be
    // an object, so an early return leaves _Lista unchanged.
    std::vector<TClassFileCrcControlValue> lidos;
    lidos.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const json &item = doc[i];
        // A non-object element rejects the whole list, while a bad name or CRC drops only that
        // entry.
        if (!item.is_object())
            return QStringLiteral("o elemento %1 não é um objeto").arg(i);
        TClassFileCrcControlValue v;
        v.FFn = Text(Member(item, "fn"));
        v.FCrc = Text(Member(item, "crc"));
        v.FSize = Size(Member(item, "size"));
        const QString motivo = SafeFileName::RejectReason(v.FFn);
        if (!motivo.isEmpty()) {
            // The logged name is cut to 300 characters because a rejected name can be up to any
            // length.
            AddDebug(QStringLiteral("Nome de arquivo rejeitado (") + motivo + QStringLiteral("): ") + v.FFn.left(300));
            continue;
        }
        if (!IsCrcText(v.FCrc)) {
            AddDebug(QStringLiteral("CRC inválido, arquivo ignorado: ") + v.FFn + QStringLiteral(" - ")
                     + v.FCrc.left(40));
            continue;
        }
        lidos.push_back(std::move(v));
    }
    _Lista.insert(_Lista.end(), std::make_move_iterator(lidos.begin()), std::make_move_iterator(lidos.end()));
    return {};
}

bool TClassFileCrcControlManager::LoadCrcFileContent()
{
    // FPath is joined by plain concatenation, so it must end with a separator.
    QFile file(FPath + FFileName);
    if (!file.exists())
        throw AppError(QStringLiteral("Arquivo não encontrado: ") + FFileName);
    const QString prefixo = QStringLiteral("Falha ao ler json: ") + FFileName + QStringLiteral(" - ");
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(prefixo + file.errorString());
    if (file.size() > kMaxListBytes)
        throw AppError(prefixo + QStringLiteral("arquivo maior que %1 bytes").arg(kMaxListBytes));
    // read(n) reserves n bytes: ask for what the file holds (plus one to see it grow).
    const QByteArray bytes = file.read(file.size() + 1);
    // The extra byte requested above catches a file that grew past the limit after its size was
    // taken.
    if (bytes.size() > kMaxListBytes)
        throw AppError(prefixo + QStringLiteral("arquivo maior que %1 bytes").arg(kMaxListBytes));
    // Parse appends to FLista, so loading twice keeps both sets of entries.
    const QString erro = Parse(bytes, FLista);
    if (!erro.isEmpty())
        throw AppError(prefixo + erro);
    return true;
}

const TClassFileCrcControlValue *TClassFileCrcControlManager::GetInfoCrc(const QString &_fileName) const
{
    if (_fileName.isEmpty())
        return nullptr;
    // The match is exact and case-sensitive; if a name repeats, the first entry wins.
    for (const auto &v : FLista)
        if (v.FFn == _fileName)
            return &v;
    return nullptr;
}

QByteArray TClassFileCrcControlManager::ToJson(const std::vector<TClassFileCrcControlValue> &_Lista)
{
    // ordered_json keeps keys in insertion order, so each entry is written as fn, crc, then size.
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const auto &v : _Lista) {
        nlohmann::ordered_json item;
        item["fn"] = v.FFn.toStdString();
        item["crc"] = v.FCrc.toStdString();
        // A size of -1 (unknown) is left out rather than written.
        if (v.FSize >= 0)
            item["size"] = v.FSize;
        doc.push_back(std::move(item));
    }
    // The text is indented with one tab per level and ends with a newline.
    return QByteArray::fromStdString(doc.dump(1, '\t')) + '\n';
}

std::vector<TClassFileCrcControlValue>
TClassFileCrcControlManager::ComputeFolder(const QString &_Folder, const QString &_ListName, QString *_Erro)
{
    std::vector<TClassFileCrcControlValue> lista;
    // Hidden files are included, and QDir::Name sorts the result by name.
    const QFileInfoList files =
        QDir(_Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : files) {
        // The list file itself is skipped by name, and names SafeFileName refuses are dropped
        // without a debug line.
        if (fi.fileName() == _ListName || !SafeFileName::IsSafe(fi.fileName()))
            continue;
        QString erro;
        const std::optional<std::uint64_t> crc = Crc64We::ComputeFile(fi.absoluteFilePath(), &erro);
        if (!crc) {
            // Only the first unreadable file is reported in _Erro; later failures are skipped, and
            // the list still holds every file that could be read.
            if (_Erro && _Erro->isEmpty())
                *_Erro = fi.fileName() + QStringLiteral(": ") + erro;
            continue;
        }
        lista.push_back({Crc64We::ToText(*crc), fi.fileName(), fi.size()});
    }
    return lista;
}
