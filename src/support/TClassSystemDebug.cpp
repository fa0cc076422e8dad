#include "TClassSystemDebug.h"

#include "DebugCapture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <atomic>

namespace {

const char kBom[] = "\xEF\xBB\xBF";
const QString kExtensao = QStringLiteral(".ndbg");
const QString kMarcador = QStringLiteral("orva6_debug.txt");

// File names sort in time order and never collide within one millisecond.
QString Carimbo()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_HHmmsszzz"));
}

// Read without the lock: the off path of AddDebug must stay a single load.
std::atomic<bool> g_ativo{false};

struct Estado
{
    QMutex mutex;
    QString path;
    std::unique_ptr<TClassSystemDebug> instancia;
};

// Function-local so that it exists before any static initialiser logs.
Estado &estado()
{
    static Estado e;
    return e;
}

} // namespace

TClassSystemDebug::TClassSystemDebug(const QString &_FilePath)
{
    try {
        FFilePath = QDir::fromNativeSeparators(_FilePath);
        // Empty stays empty (current folder) rather than becoming the root folder.
        if (!FFilePath.isEmpty() && !FFilePath.endsWith(QLatin1Char('/')))
            FFilePath += QLatin1Char('/');
        AbreArquivo();
    } catch (...) {
    }
}

TClassSystemDebug::~TClassSystemDebug()
{
    FechaArquivo();
}

bool TClassSystemDebug::ArquivoAberto() const
{
    return FArquivo != nullptr;
}

void TClassSystemDebug::AbreArquivo()
{
    if (FArquivo)
        return;
    FFileName = Carimbo() + kExtensao;
    auto arquivo = std::make_unique<QFile>(FFilePath + FFileName);
    // A folder we cannot write leaves us without a file: later lines are dropped quietly.
    if (!arquivo->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    arquivo->write(kBom, 3);
    arquivo->flush();
    FArquivo = std::move(arquivo);
}

void TClassSystemDebug::FechaArquivo()
{
    if (!FArquivo)
        return;
    FArquivo->close();
    FArquivo.reset();
}

void TClassSystemDebug::AddText(const QString &_Text)
{
    if (!FArquivo)
        return;
    try {
        QByteArray linha = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        linha += ": ";
        linha += _Text.toUtf8();
        linha += "\r\n";
        // One write and a flush per line: the file must be readable up to the last call
        // even if the process dies right after it.
        FArquivo->write(linha);
        FArquivo->flush();
    } catch (...) {
    }
}

void TClassSystemDebug::AddInfo(const QString &_Text)
{
    try {
        if (!FInfo)
            FInfo = std::make_unique<QStringList>();
        FInfo->append(_Text);
    } catch (...) {
    }
}

void TClassSystemDebug::LimpaInfo()
{
    // The list stays: a cleared list still prints its header on the next save.
    if (FInfo)
        FInfo->clear();
}

void TClassSystemDebug::SaveDebug(const QString &_Tag, bool _CriarNovo)
{
    try {
        if (FArquivo) {
            if (FInfo) {
                AddText(QStringLiteral("*************** INFOS ADICIONAIS"));
                for (const QString &info : std::as_const(*FInfo))
                    AddText(QStringLiteral("*** ") + info);
            }
            FechaArquivo();
            const QString atual = FFilePath + FFileName;
            // QFile::rename refuses an existing target; the file then keeps its opening name.
            if (QFile::exists(atual))
                QFile::rename(atual, FFilePath + Carimbo() + QLatin1Char('_') + _Tag + kExtensao);
        }
        if (_CriarNovo)
            AbreArquivo();
    } catch (...) {
    }
}

void AddDebug(const QString &_Text)
{
    try {
        if (DebugCapture::active())
            DebugCapture::record(_Text);
        if (!g_ativo.load(std::memory_order_relaxed))
            return;
        Estado &e = estado();
        QMutexLocker lock(&e.mutex);
        if (!e.instancia)
            e.instancia = std::make_unique<TClassSystemDebug>(e.path);
        e.instancia->AddText(_Text);
    } catch (...) {
    }
}

void AddDebugInfo(const QString &_Text)
{
    if (!g_ativo.load(std::memory_order_relaxed))
        return;
    Estado &e = estado();
    QMutexLocker lock(&e.mutex);
    if (e.instancia)
        e.instancia->AddInfo(_Text);
}

void LimpaDebugInfo()
{
    Estado &e = estado();
    QMutexLocker lock(&e.mutex);
    if (e.instancia)
        e.instancia->LimpaInfo();
}

void SaveDebugFile(const QString &_Tag, bool _CriarNovo)
{
    // Not gated by the switch: a file opened while on is still saved after it went off.
    Estado &e = estado();
    QMutexLocker lock(&e.mutex);
    if (e.instancia)
        e.instancia->SaveDebug(_Tag, _CriarNovo);
}

bool GetDebugAtivo()
{
    return g_ativo.load();
}

void SetDebugAtivo(bool _Ativo)
{
    g_ativo.store(_Ativo);
}

QString GetDebugPath()
{
    Estado &e = estado();
    QMutexLocker lock(&e.mutex);
    return e.path;
}

void SetDebugPath(const QString &_Path)
{
    Estado &e = estado();
    QMutexLocker lock(&e.mutex);
    e.path = _Path;
}

bool DebugLigado()
{
    return g_ativo.load(std::memory_order_relaxed) || DebugCapture::active();
}

void IniciaDebug(const QString &_DocumentFolder)
{
    try {
        g_ativo.store(false);
        // Only the presence of the marker counts; its content is never read.
        if (!QFileInfo(QDir(_DocumentFolder), kMarcador).isFile())
            return;
        g_ativo.store(true);
        AddDebug(QStringLiteral("Sistema em Debug"));
    } catch (...) {
    }
}

TClassSystemDebug *DebugInstance()
{
    Estado &e = estado();
    QMutexLocker lock(&e.mutex);
    return e.instancia.get();
}

void EncerraDebug()
{
    Estado &e = estado();
    QMutexLocker lock(&e.mutex);
    e.instancia.reset();
    g_ativo.store(false);
}
