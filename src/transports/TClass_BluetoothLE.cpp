/*
 * Runs the LE link for the session on top of a BleLink from the factory. LocalizarDevices starts a
 * search bounded by a one-second tick timer and keeps the found list. Conectar picks a device by
 * name and walks connect, service discovery, characteristic discovery and subscription in
 * event-loop waits bounded by one deadline. EnviaFrame writes in link-sized pieces, OnValor queues
 * incoming values under a mutex and LerFrame hands them out, while drops are posted through
 * FGuarda to run from the event loop. Desconectar or a failed connection frees the link and its
 * subscriptions, and the next Link() call builds and wires a new one.
 */
#include "TClass_BluetoothLE.h"

#include "EsperaCondicao.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <QMutexLocker>
#include <QObject>

#include <algorithm>

QString TClass_BluetoothLE::NormalizaUuid(const QString &_uuid)
{
    // Example: " abc-1 " becomes "{ABC-1}"; an already braced value keeps its braces, so case and
    // braces no longer affect comparisons.
    QString u = _uuid.trimmed().toUpper();
    if (!u.startsWith(QLatin1Char('{')))
        u.prepend(QLatin1Char('{'));
    if (!u.endsWith(QLatin1Char('}')))
        u.append(QLatin1Char('}'));
    return u;
}

TClass_BluetoothLE::TClass_BluetoothLE(const QString &_uuidService, const QString &_uuidWrite, const QString &_uuidRead,
                                       TFabricaLink _fabrica, Clock &_clock)
    : FFabrica(std::move(_fabrica)), FUUID_Service(NormalizaUuid(_uuidService)), FUUID_Write(NormalizaUuid(_uuidWrite)),
      FUUID_Read(NormalizaUuid(_uuidRead)), FClock(_clock), FGuarda(std::make_unique<QObject>())
{
    FtmrTimeoutSearch.setInterval(kIntervaloBuscaMs);
    QObject::connect(&FtmrTimeoutSearch, &QTimer::timeout, &FtmrTimeoutSearch, [this] { OnTimerBusca(); });
    // The link is built now so the first search already has its callbacks wired.
    Link();
}

TClass_BluetoothLE::~TClass_BluetoothLE()
{
    FtmrTimeoutSearch.stop();
    FTokensLink.clear();
    FBTLE.reset();
}

BleLink &TClass_BluetoothLE::Link() const
{
    if (FBTLE)
        return *FBTLE;
    // A disconnect freed the previous one: the facade may be kept for another search or
    // connect, so a new component takes its place.
    FBTLE = FFabrica();
    // Link is const but builds and wires the link lazily, hence the cast.
    auto *self = const_cast<TClass_BluetoothLE *>(this);
    FTokensLink.push_back(FBTLE->discoveryFinished.Subscribe([self] {
        // A search end counts only when LocalizarDevices asked for it and no connection is up; the
        // flag is cleared so each search delivers its list once.
        if (!self->FCanCallDeviceList || self->Conectado())
            return;
        self->FCanCallDeviceList = false;
        self->FtmrTimeoutSearch.stop();
        self->FDeviceList = self->FBTLE->discoveredDevices();
        // FEvent_FimBusca is posted on FGuarda, so it runs after this callback returns and is
        // dropped if the facade is destroyed first.
        QMetaObject::invokeMethod(
            self->FGuarda.get(),
            [self] {
                if (self->FEvent_FimBusca)
                    self->FEvent_FimBusca();
            },
            Qt::QueuedConnection);
    }));
    FTokensLink.push_back(FBTLE->valueReceived.Subscribe([self](const QByteArray &_v) { self->OnValor(_v); }));
    FTokensLink.push_back(FBTLE->dropped.Subscribe([self] {
        // The drop is handled from the event loop, not inside the platform notification.
        QMetaObject::invokeMethod(
            self->FGuarda.get(), [self] { self->OnQueda(); }, Qt::QueuedConnection);
    }));
    return *FBTLE;
}

void TClass_BluetoothLE::Status(const QString &_texto)
{
    if (FEvent_DebugStatus)
        FEvent_DebugStatus(_texto);
}

bool TClass_BluetoothLE::BTEnabled() const
{
    return Link().isPoweredOn();
}

void TClass_BluetoothLE::LocalizarDevices(int _Timeout)
{
    if (!Link().isPoweredOn()) {
        AddDebug(QStringLiteral("BT inativo"));
        throw LinkError(QStringLiteral("O Bluetooth do seu dispositivo não está ativo. Verifique!"));
    }
    FCanCallDeviceList = true;
    Link().startDiscovery(_Timeout);
    // Rounds up to whole ticks: a 2500 ms timeout gives 3 ticks, so the search is cancelled by
    // about 3000 ms if the platform has not ended it.
    FContagemBusca = (_Timeout + kIntervaloBuscaMs - 1) / kIntervaloBuscaMs;
    FtmrTimeoutSearch.start();
}

void TClass_BluetoothLE::OnTimerBusca()
{
    if (FContagemBusca > 0)
        --FContagemBusca;
    // Cancelling makes the link report the search end, which fills FDeviceList through the
    // discoveryFinished callback.
    if (FContagemBusca == 0) {
        FtmrTimeoutSearch.stop();
        if (FBTLE)
            FBTLE->cancelDiscovery();
    }
}

std::optional<BluetoothDevice> TClass_BluetoothLE::GetDeviceByName(const QString &_Name) const
{
    for (const BluetoothDevice &d : FDeviceList) {
        // The first exact name match wins when names repeat.
        if (d.name == _Name)
            return d;
    }
    return std::nullopt;
}

QStringList TClass_BluetoothLE::DiscoveredNames() const
{
    QStringList nomes;
    for (const BluetoothDevice &d : FDeviceList)
        nomes << d.name;
    return nomes;
}

void TClass_BluetoothLE::LimpaCaracteristicas()
{
    FGattWrite.clear();
    FGattRead.clear();
}

void TClass_BluetoothLE::FalhaConexao(const QString &_log)
{
    AddDebug(_log);
    Status(QStringLiteral("Não conectado: ") + FDeviceName);
    // A half-open connection is not left behind for the next attempt.
    FTokensLink.clear();
    FBTLE.reset();
    LimpaCaracteristicas();
    if (FEvent_ConnectionError)
        FEvent_ConnectionError();
}

void TClass_BluetoothLE::Conectar(const QString &_DeviceName)
{
    // Previous connection state is cleared even when the name lookup below throws; the lookup uses
    // the last search's list.
    FServiceList.clear();
    FDeviceObj.reset();
    LimpaCaracteristicas();
    FDeviceName = _DeviceName;
    const std::optional<BluetoothDevice> device = GetDeviceByName(_DeviceName);
    if (!device)
        throw LinkError(QStringLiteral("Dispositivo não encontrado na lista de pareados."));
    FDeviceObj = device;

    // Every step is bounded by one deadline: a platform that never answers ends the attempt
    // with a connection error instead of a search screen that never closes.
    const qint64 inicio = FClock.nowMs();
    // Milliseconds left of the 30000 ms budget, never negative; after 28000 ms the one-second
    // pause below is cut to 1000 ms and the characteristics wait to 2000 ms.
    const auto restante = [&] { return std::max<qint64>(0, kTempoMaximoConexaoMs - (FClock.nowMs() - inicio)); };
    const QString tempoEsgotado = QStringLiteral("TClass_BluetoothLE.Conectar - tempo esgotado: ") + _DeviceName;
    BleLink *link = &Link();
    // A disconnect while waiting frees the component: the attempt is over.
    const auto vivo = [&] { return FBTLE.get() == link; };

    bool fim = false;
    QString erro;
    QStringList servicos;
    {
        // Tokens are scoped to this block so callbacks that write these locals unsubscribe before
        // later steps.
        EventToken achou = link->servicesDiscovered.Subscribe([&](const QStringList &_s) {
            servicos = _s;
            fim = true;
        });
        EventToken falhou = link->failed.Subscribe([&](const QString &_e) {
            erro = _e.isEmpty() ? QStringLiteral("?") : _e;
            fim = true;
        });
        link->connectToDevice(*device);
        // Waits until services or a failure arrive, or the link is freed.
        const bool respondeu = EsperaCondicao(FClock, restante(), [&] { return fim || !vivo(); });
        if (!vivo())
            return;
        if (!respondeu) {
            FalhaConexao(tempoEsgotado);
            return;
        }
    }
    // A platform failure raises the connection error but, unlike a timeout, does not free the
    // link.
    if (!erro.isEmpty()) {
        AddDebug(QStringLiteral("TClass_BluetoothLE.Conectar - ") + erro);
        if (FEvent_ConnectionError)
            FEvent_ConnectionError();
        return;
    }
    // A connect that found no services is reported through the message event instead.
    if (servicos.isEmpty()) {
        if (FEvent_ConnectionErrorWithMessage)
            FEvent_ConnectionErrorWithMessage(QStringLiteral("naoPossivelConectar"));
        return;
    }
    for (const QString &s : servicos)
        FServiceList << NormalizaUuid(s);
    for (int i = 0; i < FServiceList.size(); ++i) {
        const QString servico = FServiceList[i];
        // The firmware service is only logged; it is used further only when it equals the
        // configured service.
        if (servico == QLatin1String(kUuidFirmware))
            Status(QStringLiteral("Firmware Bluetooth: ") + servico);
        if (servico != FUUID_Service)
            continue;
        // The scanner's module needs a moment after the service discovery.
        EsperaCondicao(FClock, std::min<qint64>(kPausaServicoMs, restante()), [&] { return !vivo(); });
        if (!vivo())
            return;
        bool lidas = false;
        QStringList caracteristicas;
        EventToken token = link->characteristicsDiscovered.Subscribe([&](const QStringList &_c) {
            caracteristicas = _c;
            lidas = true;
        });
        // The UUID is passed as the platform reported it; QtBleLink normalizes its own key.
        link->discoverCharacteristics(servicos[i]);
        const bool respondeu = EsperaCondicao(FClock, std::min<qint64>(kEsperaCaracteristicasMs, restante()),
                                              [&] { return lidas || !vivo(); });
        if (!vivo())
            return;
        // A characteristics wait that times out ends the attempt only when the whole budget is
        // spent; otherwise the loop goes on.
        if (!respondeu && restante() == 0) {
            FalhaConexao(tempoEsgotado);
            return;
        }
        // An empty list, from an error or a timeout, skips this service.
        if (caracteristicas.isEmpty()) {
            Status(QStringLiteral("Não foram encontradas as característica do serviço."));
            continue;
        }
        for (const QString &c : caracteristicas) {
            if (NormalizaUuid(c) == FUUID_Write)
                FGattWrite = c;
            else if (NormalizaUuid(c) == FUUID_Read)
                FGattRead = c;
        }
        // A refused subscription clears FGattRead so Conectado stays false and the attempt ends as
        // not connected.
        if (!FGattRead.isEmpty() && !link->subscribe(servicos[i], FGattRead)) {
            AddDebug(QStringLiteral("TClass_BluetoothLE.Conectar - notificação recusada: ") + link->errorString());
            FGattRead.clear();
        }
    }
    // Conectado needs both characteristics and a live link; waits up to 3000 ms within the budget.
    const bool conectado = EsperaCondicao(FClock, std::min<qint64>(kEsperaConectadoMs, restante()),
                                          [&] { return Conectado() || !vivo(); });
    if (!vivo())
        return;
    if (conectado) {
        if (FEvent_Conectado)
            FEvent_Conectado();
        return;
    }
    // A spent budget frees the link through FalhaConexao; otherwise the link is kept and a plain
    // connection error is raised.
    if (restante() == 0) {
        FalhaConexao(tempoEsgotado);
        return;
    }
    Status(QStringLiteral("Não conectado: ") + _DeviceName);
    if (FEvent_ConnectionError)
        FEvent_ConnectionError();
}

bool TClass_BluetoothLE::Conectado() const
{
    // Connected only with a device chosen, both characteristics found and the link reporting
    // itself up.
    return FDeviceObj && !FGattWrite.isEmpty() && !FGattRead.isEmpty() && FBTLE && FBTLE->isConnected();
}

void TClass_BluetoothLE::Desconectar()
{
    AddDebug(QStringLiteral("TClass_BluetoothLib.Desconectar"));
    FCanCallDeviceList = false;
    FtmrTimeoutSearch.stop();
    LimpaCaracteristicas();
    // Subscriptions go before the link so it cannot call back during destruction.
    FTokensLink.clear();
    // The next search or connect makes another.
    FBTLE.reset();
}

void TClass_BluetoothLE::EnviaFrame(const HexaString &_Frame)
{
    if (_Frame.isEmpty()) {
        AddDebug(QStringLiteral("TClass_BluetoothLib.EnviaFrame - frame vazio"));
        return;
    }
    if (!Conectado())
        throw LinkError(QStringLiteral("Dispositivo não conectado"));
    const QByteArray bytes = HexaToBytes(_Frame);
    // Example: a 50-byte frame with a 20-byte maximum is sent as 20, 20 and 10 bytes; the floor of
    // 1 keeps the loop moving if the link reports zero or less.
    const qsizetype passo = std::max(1, FBTLE->maxWriteSize());
    for (qsizetype pos = 0; pos < bytes.size(); pos += passo) {
        if (!FBTLE->write(FUUID_Service, FGattWrite, bytes.mid(pos, passo))) {
            AddDebug(QStringLiteral("TClass_BluetoothLib.EnviaFrame. Exception: ") + FBTLE->errorString()
                     + QStringLiteral(". Frame enviado: ") + _Frame);
            // A failed piece disconnects; pieces already written are not recalled.
            Desconectar();
            throw LinkError(QStringLiteral("Falha ao enviar dados"));
        }
    }
    if (FEvent_BytesEnviados)
        FEvent_BytesEnviados(_Frame);
}

void TClass_BluetoothLE::OnValor(const QByteArray &_valor)
{
    // Each value is delivered once, in order, by the next read of the session.
    QMutexLocker lock(&FMutexRecepcao);
    FRecepcao.append(_valor);
    FBytesRecepcao += _valor.size();
    qsizetype descartados = 0;
    // Drops whole oldest values while the total exceeds 256 KiB, but always keeps the newest; a
    // single 300 KiB value stays alone in the queue.
    while (FBytesRecepcao > kMaxRecepcao && FRecepcao.size() > 1) {
        descartados += FRecepcao.constFirst().size();
        FBytesRecepcao -= FRecepcao.constFirst().size();
        FRecepcao.removeFirst();
    }
    if (descartados > 0)
        AddDebug(QStringLiteral("TClass_BluetoothLE - recepção cheia, descartados ") + QString::number(descartados)
                 + QStringLiteral(" bytes"));
}

bool TClass_BluetoothLE::LerFrame(QString &)
{
    QList<QByteArray> valores;
    {
        QMutexLocker lock(&FMutexRecepcao);
        // Swapping under the lock lets delivery below run without the mutex, while OnValor keeps
        // appending to the emptied queue.
        valores.swap(FRecepcao);
        FBytesRecepcao = 0;
    }
    for (const QByteArray &v : valores) {
        if (!v.isEmpty() && FEvent_BytesRecebidos)
            FEvent_BytesRecebidos(v);
    }
    // True when anything was queued, including empty values, which are not delivered.
    return !valores.isEmpty();
}

void TClass_BluetoothLE::ForcarLeitura()
{
    AddDebug(QStringLiteral("TClass_BluetoothLE.LerFrame"));
    // The value comes back through valueReceived and waits in the queue for LerFrame.
    if (Conectado())
        FBTLE->read(FUUID_Service, FGattRead);
}

void TClass_BluetoothLE::OnQueda()
{
    // A drop arriving after the characteristics were cleared, by Desconectar or an earlier drop,
    // is ignored.
    if (FGattWrite.isEmpty() && FGattRead.isEmpty())
        return;
    // What came before the drop still reaches the session.
    QString erro;
    LerFrame(erro);
    AddDebug(QStringLiteral("TClass_BluetoothLE - conexão perdida: ") + FDeviceName);
    // The link object is kept; clearing the characteristics is what makes Conectado false.
    LimpaCaracteristicas();
    if (FEvent_Desconectado)
        FEvent_Desconectado();
}
