/*
 * Keeps the local data folders equal to the server's CRC control lists. A service-pack control
 * file and four control lists are prepared, downloaded and loaded; CheckList then compares each
 * listed file's CRC64 with the local copy and fills FUpdateList, which DownloadFilesToUpdate
 * drains. Every transfer goes through DownloadFile, which writes a ".temp" file beside the target,
 * checks size, CRC and an optional caller check, and renames it over the target only when all
 * pass. Prepare calls must come before the matching Download and Load calls, and without
 * SetHttpLib every download fails.
 */
#include "TClassUpdateManager.h"

#include "AppError.h"
#include "Crc64We.h"
#include "DialogService.h"
#include "SafeFileName.h"
#include "TClassHttpLib.h"
#include "TClassMnuManager.h"
#include "TClassSelfUpdate.h"
#include "TClassSystemDebug.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The temp copy sits in the target's own folder, so the final rename never crosses folders.
const QString kTempSuffix = QStringLiteral(".temp");
// This name is exempt from the language filter in CheckList.
constexpr const char *kDatabaseControlFile = "M000.MNU";

// Renames over an existing target in one step (rename(2), MoveFileEx with replace).
bool ReplaceFile(const QString &_From, const QString &_To)
{
    // The error_code overload turns a failed rename into false instead of an exception; UTF-16
    // paths keep non-ASCII names intact.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(_From.toStdU16String()), std::filesystem::path(_To.toStdU16String()),
                            ec);
    return !ec;
}

// Reads at most _Max bytes from the start of the file; _Ok is false and the result empty when the
// file cannot be opened.
QByteArray ReadHead(const QString &_Path, qint64 _Max, bool *_Ok)
{
    QFile f(_Path);
    *_Ok = f.open(QIODevice::ReadOnly);
    // read(n) reserves n bytes: never more than the file holds.
    return *_Ok ? f.read(qMin(_Max, f.size() + 1)) : QByteArray();
}

} // namespace

TClassUpdateManager::TClassUpdateManager()
    : FPathManager(std::make_unique<TClassPathManager>()),
      FFileDefaultControlCrc(QStringLiteral("FileCrcControl.json")), FFileSPControl(QStringLiteral("spctrl.txt"))
{
}

TClassUpdateManager::~TClassUpdateManager() = default;

// ---- service-pack control file

void TClassUpdateManager::PrepareFileSP()
{
    // Pairs "spctrl.txt" with the local document folder and the official server folder;
    // DownloadFileSP and LoadFileSP use this record, so it must run first.
    FFileSP = TClassFileEssential(FFileSPControl, FPathManager->PathDocOrva6(), FPathManager->PathServerOficial());
}

QString TClassUpdateManager::FirstLine(const QByteArray &_Bytes)
{
    QByteArray bytes = _Bytes;
    // Example: "\xEF\xBB\xBFSP52;x\r\nmore" loses the UTF-8 mark, is cut at the first '\n' and
    // loses the '\r', giving "SP52;x".
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype fim = bytes.indexOf('\n');
    QString linha = QString::fromUtf8(fim < 0 ? bytes : bytes.left(fim));
    if (linha.endsWith(QLatin1Char('\r')))
        linha.chop(1);
    return linha;
}

std::optional<qint32> TClassUpdateManager::ParseSPLine(const QString &_Linha, QString *_Texto)
{
    // Example: "SP52;abc" has ";" at 4, so mid(2, 2) is "52" and 52 is returned; with no ";" at
    // all, pv is -1 and nothing is returned.
    const qsizetype pv = _Linha.indexOf(QLatin1Char(';'));
    // A ";" within the two skipped characters leaves no number (mid() would take the rest).
    const QString numero = pv < 2 ? QString() : _Linha.mid(2, pv - 2);
    if (_Texto)
        *_Texto = numero;
    // Digits only: the number becomes part of a server folder name.
    if (numero.isEmpty() || numero.size() > 9)
        return std::nullopt;
    for (const QChar c : numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return numero.toInt();
}

bool TClassUpdateManager::DownloadFileSP(QString &_Erro)
{
    // No CRC and no expected size exist for this file, only the size cap; the check keeps a copy
    // whose first line gives no number from replacing the old one.
    _Erro = DownloadFile(FFileSP, {}, -1, kMaxSPFileBytes, [](const QString &_Temp) {
        bool ok = false;
        const QByteArray bytes = ReadHead(_Temp, kMaxSPFileBytes, &ok);
        if (ok && ParseSPLine(FirstLine(bytes)))
            return QString();
        return QStringLiteral("Arquivo de controle de SP inválido: spctrl.txt");
    });
    return _Erro.isEmpty();
}

void TClassUpdateManager::LoadFileSP()
{
    // A missing file and one that cannot be opened raise the same message; a bad number quotes at
    // most 40 characters of what was read.
    const QString path = FFileSP.FLocalPath + FFileSP.FFileName;
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("Arquivo de controle de SP não existe."));
    bool ok = false;
    const QByteArray bytes = ReadHead(path, kMaxSPFileBytes, &ok);
    if (!ok)
        throw AppError(QStringLiteral("Arquivo de controle de SP não existe."));
    QString texto;
    const std::optional<qint32> sp = ParseSPLine(FirstLine(bytes), &texto);
    if (!sp)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(texto.left(40)));
    FSP = *sp;
}

// ---- control lists

void TClassUpdateManager::PrepareCrcControlList()
{
    const TClassPathManager &p = *FPathManager;
    // All four lists share the name FFileDefaultControlCrc and differ only in their local and
    // server folders.
    FListFileEssential = {
        {FFileDefaultControlCrc, p.PathAdap(), p.PathServerAdap()},
        {FFileDefaultControlCrc, p.PathLocal(), p.PathServerLocal()},
        {FFileDefaultControlCrc, p.PathDictionary(), p.PathServerDictionary()},
        {FFileDefaultControlCrc, p.PathMnu(), p.PathServerMnu()},
    };
    // Each manager reads the copy that DownloadCrcControlList placed in the same folder.
    FCrcFileAdaptador = std::make_unique<TClassFileCrcControlManager>(p.PathAdap(), FFileDefaultControlCrc);
    FCrcFileLocalizacao = std::make_unique<TClassFileCrcControlManager>(p.PathLocal(), FFileDefaultControlCrc);
    FCrcFileMnu = std::make_unique<TClassFileCrcControlManager>(p.PathMnu(), FFileDefaultControlCrc);
    FCrcFileDictionary = std::make_unique<TClassFileCrcControlManager>(p.PathDictionary(), FFileDefaultControlCrc);
}

bool TClassUpdateManager::DownloadCrcControlList(QString &_Erro)
{
    _Erro.clear();
    for (const TClassFileEssential &f : FListFileEssential) {
        _Erro = DownloadFile(f, {}, -1, TClassFileCrcControlManager::kMaxListBytes, [&f](const QString &_Temp) {
            bool ok = false;
            // Reading one byte past the limit lets a list larger than kMaxListBytes be told apart
            // from one exactly at it. The parsed entries are thrown away: only whether Parse
            // returns an empty reason matters.
            const QByteArray bytes = ReadHead(_Temp, TClassFileCrcControlManager::kMaxListBytes + 1, &ok);
            std::vector<TClassFileCrcControlValue> lista;
            QString motivo = !ok ? QStringLiteral("não foi possível ler o arquivo")
                             : bytes.size() > TClassFileCrcControlManager::kMaxListBytes
                                 ? QStringLiteral("arquivo grande demais")
                                 : TClassFileCrcControlManager::Parse(bytes, lista);
            return motivo.isEmpty()
                       ? QString()
                       : QStringLiteral("Falha ao ler json: ") + f.FFileName + QStringLiteral(" - ") + motivo;
        });
        // Stops at the first failing list; lists fetched before it have already replaced their old
        // copies.
        if (!_Erro.isEmpty())
            return false;
    }
    return true;
}

bool TClassUpdateManager::LoadCrcControlList(QString &_Erro)
{
    _Erro.clear();
    try {
        // A null manager means PrepareCrcControlList was not called; it and any std::exception
        // from loading end up as text in _Erro.
        for (TClassFileCrcControlManager *m :
             {FCrcFileAdaptador.get(), FCrcFileLocalizacao.get(), FCrcFileMnu.get(), FCrcFileDictionary.get()}) {
            if (!m)
                throw AppError(QStringLiteral("listas de controle não preparadas"));
            m->LoadCrcFileContent();
        }
    } catch (const std::exception &e) {
        _Erro = QStringLiteral("Exceção ao carregar FileCrcControl. Ex: ") + AppError::Texto(e);
    }
    return _Erro.isEmpty();
}

// ---- what needs fetching

bool TClassUpdateManager::IsGeneric(const QString &_FileName)
{
    // The loader of our own is built and prepared once, on first need, and is used only while no
    // loader has been set.
    if (!FMnuManager) {
        if (!FOwnMnuManager) {
            FOwnMnuManager = std::make_unique<TClassMnuManager>(FPathManager->PathMnu());
            FOwnMnuManager->PrepareMnuList();
        }
        return FOwnMnuManager->FileIsGeneric(_FileName);
    }
    return FMnuManager->FileIsGeneric(_FileName);
}

// Adds each listed file whose local copy is missing or has another CRC; a file already listed for
// the same folder is not added twice.
void TClassUpdateManager::CheckList(const TClassFileCrcControlManager *_Lista, const QString &_LocalPath,
                                    const QString &_ServerPath, int _languageIndex)
{
    if (!_Lista)
        return;
    for (const TClassFileCrcControlValue &v : _Lista->Lista()) {
        // Example with _languageIndex 1: "M101.MNU" has digit '1' and is kept; "M201.MNU" is
        // skipped unless generic. A name with no "." or starting with "." gives a null digit and
        // is logged and skipped.
        if (_languageIndex >= 0) {
            // The digit before the first "." is the file's language.
            const qsizetype ponto = v.FFn.indexOf(QLatin1Char('.'));
            const QChar digito = ponto > 0 ? v.FFn.at(ponto - 1) : QChar();
            if (digito < QLatin1Char('0') || digito > QLatin1Char('9')) {
                AddDebug(QStringLiteral("Arquivo sem dígito de idioma ignorado: ") + v.FFn);
                continue;
            }
            // "M000.MNU" holds the database release for every language: its "0" is no language.
            if (digito.unicode() - u'0' != _languageIndex && !IsGeneric(v.FFn)
                && v.FFn.compare(QLatin1String(kDatabaseControlFile), Qt::CaseInsensitive) != 0)
                continue;
        }
        const QString local = _LocalPath + v.FFn;
        // The CRC text must match the list's text exactly.
        if (QFileInfo(local).isFile() && Crc64We::FileCrcText(local) == v.FCrc)
            continue;
        const bool repetido =
            std::any_of(FUpdateList.begin(), FUpdateList.end(), [&](const TClassFileUpdateControl &u) {
                return u.FLocalPath == _LocalPath && u.FFileName == v.FFn;
            });
        if (repetido)
            continue;
        FUpdateList.emplace_back(v.FFn, _LocalPath, _ServerPath, v.FCrc, v.FSize);
    }
}

void TClassUpdateManager::CheckUpdateDictionary()
{
    const TClassPathManager &p = *FPathManager;
    // Does not clear FUpdateList, so it adds to whatever is already there.
    CheckList(FCrcFileDictionary.get(), p.PathDictionary(), p.PathServerDictionary(), -1);
}

void TClassUpdateManager::CheckUpdateFiles(int _languageIndex)
{
    const TClassPathManager &p = *FPathManager;
    // Starts from an empty list, so only the present differences are fetched.
    FUpdateList.clear();
    CheckList(FCrcFileAdaptador.get(), p.PathAdap(), p.PathServerAdap(), -1);
    CheckList(FCrcFileLocalizacao.get(), p.PathLocal(), p.PathServerLocal(), -1);
    CheckList(FCrcFileMnu.get(), p.PathMnu(), p.PathServerMnu(), _languageIndex);
    CheckList(FCrcFileDictionary.get(), p.PathDictionary(), p.PathServerDictionary(), -1);
}

// ---- fetching

bool TClassUpdateManager::DownloadFilesToUpdate(QString &_Erro)
{
    _Erro.clear();
    const qint64 total = qint64(FUpdateList.size());
    AddDebug(QStringLiteral("******** Arquivos para Update: ") + QString::number(total));
    Dialogs().ShowProgress(QStringLiteral("Aguarde"), QStringLiteral("atualizandoArquivos"), false, {}, total);
    qint64 ordinal = 0;
    // A file leaves the list only after it was fetched; on failure it and the rest stay, and a
    // later call resumes there.
    while (!FUpdateList.empty()) {
        Dialogs().ProgressValue(++ordinal);
        const TClassFileUpdateControl &f = FUpdateList.front();
        // The listed size is both the expected size and the transfer cap, so a larger transfer is
        // cut off early.
        _Erro = DownloadFile(f, f.FCrc, f.FSize, f.FSize, {});
        if (!_Erro.isEmpty())
            break;
        FUpdateList.erase(FUpdateList.begin());
    }
    Dialogs().CloseProgress();
    return _Erro.isEmpty();
}

// Returns empty on success; on every failure path the temp file is removed and the previous target
// stays in place.
QString TClassUpdateManager::DownloadFile(const TClassFileEssential &_File, const QString &_Crc, qint64 _Size,
                                          qint64 _MaxSize, const Verify &_Verify)
{
    const QString &nome = _File.FFileName;
    const QString temp = nome + kTempSuffix;
    const QString tempPath = _File.FLocalPath + temp;
    try {
        // The name is checked before anything touches the disk.
        const QString motivo = SafeFileName::RejectReason(nome);
        if (!motivo.isEmpty()) {
            AddDebug(QStringLiteral("Nome de arquivo rejeitado (") + motivo + QStringLiteral("): ") + nome);
            return QStringLiteral("Falha ao baixar arquivo:") + nome;
        }
        TClassHttpLib *http = FHttpLib;
        if (!http) {
            AddDebug(QStringLiteral("Sem cliente HTTP para baixar: ") + nome);
            return QStringLiteral("Falha ao baixar arquivo:") + nome;
        }
        // A temp file left from an earlier attempt is removed before fetching again.
        QFile::remove(tempPath);
        // The transfer stops as soon as it grows past what the list promises.
        struct ProgressBound
        {
            TClassHttpLib *http;
            ~ProgressBound() { http->SetProgresso({}); }
        } bound{http};
        if (_MaxSize >= 0)
            http->SetProgresso(
                [_MaxSize](qint64 _Recebidos, qint64 _Total) { return _Recebidos <= _MaxSize && _Total <= _MaxSize; });
        const bool baixou = http->GetFile(_File.FServerPath, _File.FLocalPath, temp, nome);
        if (!baixou) {
            QFile::remove(tempPath);
            return QStringLiteral("Falha ao baixar arquivo:") + nome;
        }
        if (!QFileInfo(tempPath).isFile())
            return QStringLiteral("Falha ao baixar arquivo: ") + nome;

        QString erro;
        const qint64 tamanho = QFileInfo(tempPath).size();
        // Size is checked first, CRC only when the size passed; -1 and an empty CRC skip these
        // checks.
        if (_Size >= 0 && tamanho != _Size) {
            erro = QStringLiteral("Falha de tamanho de arquivo baixado. Calc: %1 - Info: %2 - Arquivo: %3")
                       .arg(tamanho)
                       .arg(_Size)
                       .arg(nome);
        } else if (!_Crc.isEmpty()) {
            const QString calc = Crc64We::FileCrcText(tempPath);
            if (calc != _Crc)
                erro = QStringLiteral("Falha de crc de arquivo baixado. Calc: ") + calc + QStringLiteral(" - Info: ")
                       + _Crc + QStringLiteral(" - Arquivo: ") + nome;
        }
        // The caller's check runs only on a file that passed size and CRC.
        if (erro.isEmpty() && _Verify)
            erro = _Verify(tempPath);
        if (!erro.isEmpty()) {
            AddDebug(erro);
            QFile::remove(tempPath);
            return erro;
        }
        // One rename replaces the target, so the old copy stays usable until the new one is
        // complete and checked.
        if (!ReplaceFile(tempPath, _File.FLocalPath + nome)) {
            QFile::remove(tempPath);
            return QStringLiteral("Falha ao renomear arquivo: ") + temp;
        }
        return {};
    } catch (const std::exception &e) {
        QFile::remove(tempPath);
        return QStringLiteral("Exceção ao baixar arquivo: ") + nome + QStringLiteral(" - Ex: ") + AppError::Texto(e);
    }
}

// ---- companion tool

void TClassUpdateManager::CheckUpdateIDE(qint64 _nrSerie)
{
    // Without an HTTP client the check is skipped silently.
    if (!FHttpLib)
        return;
    // The server root is what the path manager's "briselv6/" folder hangs from.
    QString raiz = FPathManager->PathServerBriselV6();
    raiz.chop(QStringLiteral("briselv6/").size());
    TClassSelfUpdate self(*FHttpLib, *FPathManager);
    self.FIdeServerFolder = TClassSelfUpdate::IdeServerFolder(raiz);
    // An empty folder keeps the default chosen by TClassSelfUpdate.
    if (!FIdeFolder.isEmpty())
        self.FIdeFolder = FIdeFolder;
    self.CheckUpdateIDE(_nrSerie);
}
