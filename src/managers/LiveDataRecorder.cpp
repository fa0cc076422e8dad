/*
 * Feeds a RecordingWriter from the parameter manager's value event. Both Inicia overloads fill the
 * header through Prepara and let Comeca open a fresh writer on a file or a device. Only an open
 * that succeeds subscribes to the writer's errors and to the manager's values, and each value is
 * stamped with both clocks. Para, also run by the destructor, drops the value subscription and
 * closes the writer.
 */
#include "LiveDataRecorder.h"

#include "Clock.h"
#include "HexaString.h"
#include "RecordingFileName.h"
#include "TClassParamManager.h"

#include <QDateTime>
#include <QIODevice>

namespace {

// One parameter as the header lists it; used both for the header and for parameters first seen
// during the recording.
RecordingHeader::Parameter parametro(const TClassParamContinuo &_p)
{
    return {_p.FID, _p.FTitulo, _p.FTituloUnidade, _p.FLimInferior, _p.FLimSuperior};
}

} // namespace

LiveDataRecorder::LiveDataRecorder(TClassParamManager &_manager, Clock &_clock, TClassParamBase::TBuscaStatus _busca,
                                   RelogioParede _parede, RecordingWriter::Politica _politica)
    : FManager(_manager), FClock(_clock), FBusca(std::move(_busca)), FParede(std::move(_parede)),
      FPolitica(_politica)
{
    // When no wall clock is given, the system's milliseconds since the epoch are used.
    if (!FParede)
        FParede = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

LiveDataRecorder::~LiveDataRecorder()
{
    Para();
}

void LiveDataRecorder::Prepara(RecordingHeader &_header)
{
    _header.inicioMonoMs = FClock.nowMs();
    _header.inicioWallMs = FParede();
    _header.parametros.clear();
    // FConhecidos restarts with each recording, so each parameter ID is written once, either in
    // the header or with its first value.
    FConhecidos.clear();
    for (int i = 0; i < FManager.GetParamCount(); ++i) {
        const TClassParamContinuo *p = FManager.GetParamByIndex(i);
        if (FConhecidos.insert(p->FID).second)
            _header.parametros.push_back(parametro(*p));
    }
}

bool LiveDataRecorder::Inicia(const QString &_pasta, RecordingHeader _header, QString &_Erro)
{
    Prepara(_header);
    const QDateTime inicio = QDateTime::fromMSecsSinceEpoch(_header.inicioWallMs).toLocalTime();
    const QString veiculo = QStringList{_header.fabricante, _header.modelo}.join(u' ');
    const QString caminho = RecordingFileName::Caminho(_pasta, veiculo, _header.sistema, inicio);
    if (caminho.isEmpty()) {
        _Erro = QStringLiteral("no file name for the recording");
        return false;
    }
    const bool ok =
        Comeca(_Erro, [&](RecordingWriter &_writer) { return _writer.Abre(caminho, _header, _Erro); });
    // The path is kept only on success, so Caminho still names the last good file after a failed
    // start.
    if (ok)
        FCaminho = caminho;
    return ok;
}

bool LiveDataRecorder::Inicia(std::unique_ptr<QIODevice> _device, RecordingHeader _header, QString &_Erro)
{
    Prepara(_header);
    return Comeca(_Erro, [&](RecordingWriter &_writer) { return _writer.Abre(std::move(_device), _header, _Erro); });
}

bool LiveDataRecorder::Comeca(QString &_Erro, const std::function<bool(RecordingWriter &)> &_abre)
{
    // A failed open returns before any subscription, leaving the previous, closed writer in
    // FWriter.
    Para();
    _Erro.clear();
    auto writer = std::make_unique<RecordingWriter>(FPolitica);
    if (!_abre(*writer))
        return false;
    FWriter = std::move(writer);
    FTokenErro = FWriter->FEvent_Erro.Subscribe([this](const QString &_texto) {
        // A write error stops values from reaching the writer, while the reading itself goes on.
        FTokenValor.Reset();
        if (FEvent_Erro)
            FEvent_Erro(_texto);
    });
    FTokenValor = FManager.FEvent_ValorRecebido.Subscribe([this](const TClassParamManager::TValorRecebido &_v) {
        const TClassParamContinuo &p = _v.param;
        if (FConhecidos.insert(p.FID).second)
            FWriter->GravaParametro(parametro(p));
        RecordedValue r;
        r.monoMs = FClock.nowMs();
        r.wallMs = FParede();
        r.id = p.FID;
        r.formato = p.FFormato;
        r.armazenado = _v.armazenado;
        r.valor = HexaToBytes(_v.valor);
        r.texto = FBusca ? p.GetValorExibido(FBusca) : FManager.TextoExibido(p);
        FWriter->Grava(std::move(r));
    });
    return true;
}

void LiveDataRecorder::Para()
{
    FTokenValor.Reset();
    if (FWriter)
        FWriter->Fecha();
}
