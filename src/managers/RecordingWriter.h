#pragma once

#include "EventSlot.h"
#include "RecordedValue.h"
#include "RecordingFormat.h"
#include "RecordingHeader.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>

class QIODevice;
class QObject;

// Writes one recording file on a thread of its own, so that the screens never wait for the
// disk. Values go through a bounded queue: when the disk falls behind and the queue is full,
// a value is not queued but counted, and a gap record says how many were lost and when.
// Whatever reached the queue before is written. The file reaches the operating system at
// least every intervaloEscritaMs and the disk at least every intervaloSyncMs, so a crash
// loses at most the last fraction of a second and a power cut the last seconds.
//
// A write error (full disk, device gone) stops the recording: the file keeps every record
// written before, FEvent_Erro is raised on the thread that made the writer (through its
// event loop) and every later Grava answers false.
class RecordingWriter
{
public:
    struct Politica
    {
        // Values waiting to be written; about 64 bytes each in memory.
        qsizetype capacidade = 20000;
        qint64 intervaloEscritaMs = 200;
        qint64 intervaloSyncMs = 2000;
    };

    explicit RecordingWriter(Politica _politica);
    RecordingWriter() : RecordingWriter(Politica{}) {}
    // Closes the recording (Fecha).
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter &) = delete;
    RecordingWriter &operator=(const RecordingWriter &) = delete;

    // Creates the file (never over an existing one), writes the preamble and the header and
    // starts the thread. False with the reason in _Erro when the file cannot be made.
    bool Abre(const QString &_caminho, const RecordingHeader &_header, QString &_Erro);
    // The same on a device already open for writing (tests give failing or slow ones).
    bool Abre(std::unique_ptr<QIODevice> _device, const RecordingHeader &_header, QString &_Erro);

    // Queues a value. Never waits for the disk: false when the value was lost (queue full)
    // or the recording is not running.
    bool Grava(RecordedValue _value);
    // A parameter first seen after the start; never dropped, it is tiny and rare.
    bool GravaParametro(const RecordingHeader::Parameter &_param);

    // Writes what is queued and the end record, and closes the file. Waits for the thread.
    void Fecha();

    // Open and not stopped by an error.
    bool Gravando() const { return FAberto && !FFalhou.load(); }
    QString Erro() const;
    qint64 Perdidos() const;
    qint64 Escritos() const { return FEscritos.load(); }
    const QString &Caminho() const { return FCaminho; }

    // The write error that stopped the recording (the device's message).
    EventSlot<const QString &> FEvent_Erro;

private:
    using Item = std::variant<RecordedValue, QByteArray, RecordingFormat::Gap>;

    bool Inicia(const RecordingHeader &_header, QString &_Erro);
    void Executa();
    bool Escreve(const QByteArray &_bytes);
    void Sincroniza();
    void Falha(const QString &_texto);

    const Politica FPolitica;
    std::unique_ptr<QIODevice> FDevice;
    QString FCaminho;
    bool FAberto = false;
    // Lives on the creating thread: the error is handed over through its event loop.
    std::unique_ptr<QObject> FContexto;

    mutable std::mutex FMutex;
    std::condition_variable FAcorda;
    std::deque<Item> FFila;
    qsizetype FValoresNaFila = 0;
    qint64 FPerdidos = 0;
    bool FParar = false;
    QString FErro;
    std::atomic<bool> FFalhou{false};
    std::atomic<qint64> FEscritos{0};
    std::thread FThread;
};
