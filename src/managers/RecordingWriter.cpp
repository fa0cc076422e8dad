/*
 * Records values to a file through a producer and a consumer. Abre writes the preamble and header
 * at once and starts a thread running Executa. Grava and GravaParametro append items to a queue
 * under FMutex, and the thread swaps the whole queue out, encodes it and writes it. FValoresNaFila
 * counts only values, so gap and parameter items never fill the queue. Fecha sets FParar and
 * joins, and the thread's last round adds the end record; a failed write goes through Falha
 * instead.
 */
#include "RecordingWriter.h"

#include <QFile>
#include <QObject>

#include <chrono>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

RecordingWriter::RecordingWriter(Politica _politica)
    : FPolitica(_politica), FContexto(std::make_unique<QObject>())
{
}

RecordingWriter::~RecordingWriter()
{
    Fecha();
}

bool RecordingWriter::Abre(const QString &_caminho, const RecordingHeader &_header, QString &_Erro)
{
    auto file = std::make_unique<QFile>(_caminho);
    // Unbuffered: the thread hands whole batches to the system itself, so nothing lingers in
    // a buffer of ours when the process dies.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        _Erro = file->errorString();
        return false;
    }
    if (Abre(std::move(file), _header, _Erro)) {
        FCaminho = _caminho;
        return true;
    }
    // Not even the header went in (a full disk): no empty recording is left behind.
    QFile::remove(_caminho);
    return false;
}

bool RecordingWriter::Abre(std::unique_ptr<QIODevice> _device, const RecordingHeader &_header, QString &_Erro)
{
    // A second Abre while recording is refused before FDevice is replaced, so the running thread
    // keeps its device.
    if (FAberto) {
        _Erro = QStringLiteral("recording already open");
        return false;
    }
    FDevice = std::move(_device);
    return Inicia(_header, _Erro);
}

bool RecordingWriter::Inicia(const RecordingHeader &_header, QString &_Erro)
{
    // Preamble and header go out in one write, so a short write fails the open.
    const QByteArray inicio =
        RecordingFormat::Preambulo() + RecordingFormat::Encode(RecordingFormat::Kind::Header, _header.ToJson());
    if (FDevice->write(inicio) != inicio.size()) {
        _Erro = FDevice->errorString();
        FDevice->close();
        return false;
    }
    Sincroniza();
    {
        // A writer may record again after Fecha.
        std::lock_guard lock(FMutex);
        FFila.clear();
        FValoresNaFila = 0;
        FPerdidos = 0;
        FParar = false;
        FErro.clear();
    }
    FFalhou = false;
    FEscritos = 0;
    FAberto = true;
    // The thread starts last, after the shared state is reset, so it never sees the previous
    // recording's queue.
    FThread = std::thread([this] { Executa(); });
    return true;
}

bool RecordingWriter::Grava(RecordedValue _value)
{
    if (!Gravando())
        return false;
    {
        std::lock_guard lock(FMutex);
        if (FParar)
            return false;
        if (FValoresNaFila >= FPolitica.capacidade) {
            // One gap record per run of lost values, in the place where they were lost.
            ++FPerdidos;
            // Example: values at 100, 110 and 120 ms that find the queue full become a single gap
            // item from 100 to 120 ms with 3 lost.
            auto *gap = FFila.empty() ? nullptr : std::get_if<RecordingFormat::Gap>(&FFila.back());
            if (gap) {
                ++gap->perdidos;
                gap->ateMonoMs = _value.monoMs;
            } else {
                FFila.emplace_back(RecordingFormat::Gap{_value.monoMs, _value.monoMs, 1});
            }
            return false;
        }
        FFila.emplace_back(std::move(_value));
        ++FValoresNaFila;
        // With capacity 20000 the wake-up is sent from the 10000th queued value on, after the lock
        // is released.
        if (FValoresNaFila < FPolitica.capacidade / 2)
            return true;
    }
    // Half full: the thread need not wait for its next round.
    FAcorda.notify_one();
    return true;
}

bool RecordingWriter::GravaParametro(const RecordingHeader::Parameter &_param)
{
    if (!Gravando())
        return false;
    // Encoded before the lock is taken and queued as raw bytes; it does not count toward
    // capacidade, so it is queued even while values are being dropped.
    const QByteArray bytes =
        RecordingFormat::Encode(RecordingFormat::Kind::Parameter, RecordingHeader::ParameterToJson(_param));
    std::lock_guard lock(FMutex);
    if (FParar)
        return false;
    FFila.emplace_back(bytes);
    return true;
}

void RecordingWriter::Executa()
{
    using Relogio = std::chrono::steady_clock;
    auto ultimoSync = Relogio::now();
    bool pendenteSync = false;
    std::deque<Item> lote;
    for (;;) {
        bool parar = false;
        {
            std::unique_lock lock(FMutex);
            // Wakes after intervaloEscritaMs at the latest, and sooner when Fecha sets FParar or
            // the queue is half full.
            FAcorda.wait_for(lock, std::chrono::milliseconds(FPolitica.intervaloEscritaMs),
                             [this] { return FParar || FValoresNaFila >= FPolitica.capacidade / 2; });
            // The swap takes the whole queue and leaves Grava an empty one; resetting the value
            // count here is what makes room again.
            lote.swap(FFila);
            FValoresNaFila = 0;
            parar = FParar;
        }
        // Encoded and written outside the lock: Grava never waits for the disk.
        QByteArray bytes;
        qint64 valores = 0;
        for (const Item &item : lote) {
            if (const auto *v = std::get_if<RecordedValue>(&item)) {
                RecordingFormat::AppendValue(bytes, *v);
                ++valores;
            } else if (const auto *g = std::get_if<RecordingFormat::Gap>(&item)) {
                bytes += RecordingFormat::EncodeGap(*g);
            } else {
                bytes += std::get<QByteArray>(item);
            }
        }
        lote.clear();
        // The end record follows the last batch, so every item queued before Fecha is written
        // ahead of it.
        if (parar)
            bytes += RecordingFormat::Encode(RecordingFormat::Kind::End, {});
        if (!bytes.isEmpty()) {
            // On a failed write the thread ends at once, with no end record and no further sync.
            if (!Escreve(bytes))
                return;
            FEscritos += valores;
            pendenteSync = true;
        }
        // Syncs at most once per intervaloSyncMs and only after something was written, and always
        // on the stopping round.
        if (pendenteSync
            && (parar || Relogio::now() - ultimoSync >= std::chrono::milliseconds(FPolitica.intervaloSyncMs))) {
            Sincroniza();
            ultimoSync = Relogio::now();
            pendenteSync = false;
        }
        if (parar)
            return;
    }
}

bool RecordingWriter::Escreve(const QByteArray &_bytes)
{
    qsizetype feito = 0;
    while (feito < _bytes.size()) {
        const qint64 n = FDevice->write(_bytes.constData() + feito, _bytes.size() - feito);
        // A write may take only part of the data; the loop goes on from there, and a zero or
        // negative count is a failure.
        if (n <= 0) {
            Falha(FDevice->errorString());
            return false;
        }
        feito += n;
    }
    return true;
}

void RecordingWriter::Sincroniza()
{
    auto *file = qobject_cast<QFileDevice *>(FDevice.get());
    // Devices that are not files, or have no handle, are written but never synced.
    if (!file || file->handle() < 0)
        return;
#ifdef Q_OS_WIN
    _commit(file->handle());
#else
    ::fsync(file->handle());
#endif
}

void RecordingWriter::Falha(const QString &_texto)
{
    const QString texto = _texto.isEmpty() ? QStringLiteral("write failed") : _texto;
    {
        std::lock_guard lock(FMutex);
        FErro = texto;
        // Queued values are dropped, since nothing more is written after a failure.
        FFila.clear();
        FValoresNaFila = 0;
    }
    FFalhou = true;
    // Queued to FContexto, so FEvent_Erro runs on the thread that created the writer rather than
    // on the writing thread.
    QMetaObject::invokeMethod(
        FContexto.get(),
        [this, texto] {
            if (FEvent_Erro)
                FEvent_Erro(texto);
        },
        Qt::QueuedConnection);
}

void RecordingWriter::Fecha()
{
    if (!FAberto)
        return;
    {
        std::lock_guard lock(FMutex);
        FParar = true;
    }
    FAcorda.notify_one();
    if (FThread.joinable())
        FThread.join();
    FDevice->close();
    FAberto = false;
}

QString RecordingWriter::Erro() const
{
    std::lock_guard lock(FMutex);
    return FErro;
}

qint64 RecordingWriter::Perdidos() const
{
    std::lock_guard lock(FMutex);
    return FPerdidos;
}
