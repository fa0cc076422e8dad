#pragma once

#include "EventSlot.h"
#include "RecordingHeader.h"
#include "RecordingWriter.h"
#include "TClassParamBase.h"

#include <QString>

#include <functional>
#include <memory>
#include <set>

class Clock;
class QIODevice;
class TClassParamManager;

// Records a live-data reading: every value the parameter manager takes from the scanner's
// frames, stamped with the monotonic and the wall-clock time, goes to a RecordingWriter with
// the text the screen shows. The screen's record button starts and stops it; the reading
// itself goes on whatever happens to the recording.
class LiveDataRecorder
{
public:
    // Milliseconds since 1970 UTC.
    using RelogioParede = std::function<qint64()>;

    // Without _busca, state texts are named as the manager names them.
    LiveDataRecorder(TClassParamManager &_manager, Clock &_clock, TClassParamBase::TBuscaStatus _busca = {},
                     RelogioParede _parede = {}, RecordingWriter::Politica _politica = {});
    ~LiveDataRecorder();
    LiveDataRecorder(const LiveDataRecorder &) = delete;
    LiveDataRecorder &operator=(const LiveDataRecorder &) = delete;

    // Starts a recording in a new file of _pasta named by vehicle, system and time. The
    // header gets the start times and the manager's parameters. False with _Erro when the
    // file cannot be made.
    bool Inicia(const QString &_pasta, RecordingHeader _header, QString &_Erro);
    // The same on a device open for writing.
    bool Inicia(std::unique_ptr<QIODevice> _device, RecordingHeader _header, QString &_Erro);
    // Ends the recording; what was queued is written first.
    void Para();

    bool Gravando() const { return FWriter && FWriter->Gravando(); }
    // The file of the current or last recording.
    QString Caminho() const { return FCaminho; }
    qint64 Perdidos() const { return FWriter ? FWriter->Perdidos() : 0; }
    qint64 Escritos() const { return FWriter ? FWriter->Escritos() : 0; }

    // The recording stopped on a write error; the file keeps what was written before.
    EventSlot<const QString &> FEvent_Erro;

private:
    void Prepara(RecordingHeader &_header);
    bool Comeca(QString &_Erro, const std::function<bool(RecordingWriter &)> &_abre);

    TClassParamManager &FManager;
    Clock &FClock;
    TClassParamBase::TBuscaStatus FBusca;
    RelogioParede FParede;
    const RecordingWriter::Politica FPolitica;
    std::unique_ptr<RecordingWriter> FWriter;
    QString FCaminho;
    std::set<quint16> FConhecidos;
    EventToken FTokenValor;
    EventToken FTokenErro;
};
