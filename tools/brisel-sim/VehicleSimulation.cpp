/*
 * Plays a VehicleProfile behind a ScannerSimulator. It installs one handler per command byte,
 * keeps the state of the ECU being diagnosed, and produces the frames a scanner would send back. A
 * program is loaded first (LoadProgram); then a program model is chosen (ProgramModel), which sets
 * m_current and the two model bytes m_m that most later commands must start with (TakesM).
 * Communication, identification, faults, live data and tests follow from there. Tick runs from the
 * simulator's ticker: it sends live frames on their period and plays test steps as they fall due,
 * pausing while a step waits for a button or a data entry. When the ECU changes, the faults left
 * after a clear are kept per system and model, and the automatic search, AI and gateway exchanges
 * keep their own state across commands.
 */
#include "VehicleSimulation.h"

#include "Clock.h"
#include "FrameCodec.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

QByteArray word(int v)
{
    QByteArray b(2, '\0');
    // High byte first, and only the low 16 bits are kept: 0x1234 becomes 12 34.
    b[0] = char((v >> 8) & 0xFF);
    b[1] = char(v & 0xFF);
    return b;
}

QByteArray floatBE(double v)
{
    // The value is narrowed to single precision and its IEEE bits are stored high byte first: 1.0
    // becomes 3F 80 00 00.
    const float f = float(v);
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    QByteArray b(4, '\0');
    qToBigEndian(bits, b.data());
    return b;
}

QByteArray uint32BE(double v)
{
    // Clamped to 0..4294967295, then truncated: -5 becomes 0 and 12.7 becomes 12.
    const quint32 u = v <= 0 ? 0 : v >= 4294967295.0 ? 0xFFFFFFFFu : quint32(v);
    QByteArray b(4, '\0');
    qToBigEndian(u, b.data());
    return b;
}

QByteArray latin1z(const QString &text)
{
    // The text as Latin-1 followed by a zero: "Hé" becomes 48 E9 00.
    return text.toLatin1() + '\0';
}

// Data bytes of a frame.
constexpr int kMaxData = FrameCodec::kMaxData;
// A live record is 2 id bytes, 1 format byte and 4 value bytes.
constexpr int kRecord = 7;

// A text parameter goes as pieces of three characters marked FF in their fourth byte, the
// last piece without the mark: always at least one marked piece, so that every reading
// starts a new text on the PC's side.
int textPieces(const QString &text)
{
    // The number of three-character pieces, rounded up, and never fewer than one: "" gives 1,
    // "ABC" gives 1 and "ABCD" gives 2.
    return std::max<int>(1, int((text.size() + 2) / 3));
}

} // namespace

VehicleSimulation::VehicleSimulation(VehicleProfile profile, ScannerSimulator &sim, Clock &clock)
    : m_profile(std::move(profile)), m_sim(sim), m_clock(clock), m_onMs(clock.nowMs())
{
    Install();
    m_sim.SetTicker([this] { Tick(); });
    // The profile's files are added to the simulator's file store once, when the simulation is
    // built.
    for (const auto &[name, bytes] : m_profile.files)
        m_sim.Files().Add(name, bytes);
}

VehicleSimulation::~VehicleSimulation()
{
    // The simulator may live on: nothing of ours is called any more.
    m_sim.SetTicker({});
    m_sim.ResetHandlers();
}

QByteArray VehicleSimulation::M() const
{
    return m_m;
}

bool VehicleSimulation::TakesM(const QByteArray &data) const
{
    // Needs a programmed model, and the first two data bytes must equal the bytes of the last
    // ProgramModel. After model 01 02, "01 02 00 05" is taken and "01 03 00 05" is not.
    return m_current && data.size() >= 2 && data.left(2) == m_m;
}

void VehicleSimulation::Install()
{
    using R = Response;
    // on binds a member that takes only the data. onCmd also passes the command byte, so one
    // method can serve several commands.
    const auto on = [this](quint8 cmd, R (VehicleSimulation::*f)(const QByteArray &)) {
        m_sim.SetHandler(cmd, [this, f](const QByteArray &d) { return (this->*f)(d); });
    };
    const auto onCmd = [this](quint8 cmd, R (VehicleSimulation::*f)(quint8, const QByteArray &)) {
        m_sim.SetHandler(cmd, [this, cmd, f](const QByteArray &d) { return (this->*f)(cmd, d); });
    };
    on(ByteComando(TComandoBrisel::cbCarregaPrograma), &VehicleSimulation::LoadProgram);
    on(ByteComando(TComandoBrisel::cbProgramarModelo), &VehicleSimulation::ProgramModel);
    on(ByteComando(TComandoBrisel::cbInicioComunicacao), &VehicleSimulation::StartCommunication);
    on(ByteComando(TComandoBrisel::cbCodigoUCE), &VehicleSimulation::EcuIdentification);
    on(ByteComando(TComandoBrisel::cbSolicitaFalhas), &VehicleSimulation::ReadFaults);
    on(ByteComando(TComandoBrisel::cbApagaFalhas), &VehicleSimulation::ClearFaults);
    on(ByteComando(TComandoBrisel::cbLimpaPIDS), &VehicleSimulation::ClearParameters);
    on(ByteComando(TComandoBrisel::cbConfiguraPID), &VehicleSimulation::SelectParameter);
    on(ByteComando(TComandoBrisel::cbSelecionaTodosPids), &VehicleSimulation::SelectAll);
    on(ByteComando(TComandoBrisel::cbIniciaContinuo), &VehicleSimulation::StartLive);
    on(ByteComando(TComandoBrisel::cbFinalizaContinuo), &VehicleSimulation::StopLive);
    // All twelve actuator and adjustment commands go to TestCommand, which tells them apart by
    // their byte.
    for (TComandoBrisel c :
         {TComandoBrisel::cbConfiguraAtuador, TComandoBrisel::cbIniciaAtuador, TComandoBrisel::cbIncAtuador,
          TComandoBrisel::cbDecAtuador, TComandoBrisel::cbFinalizaAtuador, TComandoBrisel::cbPassoAtuador,
          TComandoBrisel::cbConfiguraAjuste, TComandoBrisel::cbIniciaAjuste, TComandoBrisel::cbIncAjuste,
          TComandoBrisel::cbDecAjuste, TComandoBrisel::cbFinalizaAjuste, TComandoBrisel::cbPassoAjuste})
        onCmd(ByteComando(c), &VehicleSimulation::TestCommand);
    // The PC answers the scanner's messages with the message's own command byte.
    for (quint8 c : {0x43, 0x50})
        onCmd(c, &VehicleSimulation::Answer);
    for (TComandoBrisel c : {TComandoBrisel::cbEntradaDados, TComandoBrisel::cbEntradaDadosNew})
        onCmd(ByteComando(c), &VehicleSimulation::DataEntry);
    for (TComandoBrisel c : {TComandoBrisel::cbInfoLastSystem, TComandoBrisel::cbBuscaAutomatica})
        onCmd(ByteComando(c), &VehicleSimulation::Info);
    m_sim.SetHandler(ByteComando(TComandoBrisel::cbProgramarAdaptador), [](const QByteArray &) {
        return ScannerSimulator::Ack(ByteComando(TComandoBrisel::cbProgramarAdaptador));
    });
    on(ByteComando(TComandoBrisel::cbStartLogV4), &VehicleSimulation::StartLog);
    on(ByteComando(TComandoBrisel::cbSagen), &VehicleSimulation::Ai);
    on(ByteComando(TComandoBrisel::cbVIN), &VehicleSimulation::Vin);
    on(ByteComando(TComandoBrisel::cbSgw), &VehicleSimulation::Gateway);
    // A reset ends whatever runs; a hard reset too, without an answer.
    m_sim.SetHandler(ByteComando(TComandoBrisel::cbReset), [this](const QByteArray &) {
        // Streaming, the running test and talking stop. The loaded system, the current ECU and its
        // faults are kept.
        m_streaming = false;
        m_test.reset();
        m_talking = false;
        return ScannerSimulator::Ack(ByteComando(TComandoBrisel::cbReset));
    });
    m_sim.SetHandler(ByteComando(TComandoBrisel::cbHardReset), [this](const QByteArray &) {
        m_streaming = false;
        m_test.reset();
        m_talking = false;
        return Response{};
    });
}

// ---- time ------------------------------------------------------------------------------

void VehicleSimulation::Tick()
{
    const qint64 now = m_clock.nowMs();
    // The live period has a floor of 10 ms, the same floor StartLive uses.
    const qint64 period = std::max(m_profile.livePeriodMs, 10);
    // Sends one batch for each period that has passed, each stamped with its scheduled time. With
    // a period of 500, m_nextLiveMs at 1000 and now at 1600, it sends the batches for 1000 and
    // 1500 and leaves the next one due at 2000.
    while (m_streaming && now >= m_nextLiveMs) {
        // Nobody read for a long while: a scanner does not queue old readings.
        if (now - m_nextLiveMs > 5 * period)
            m_nextLiveMs = now;
        // The curve time is the scheduled time minus switch-on, not the current time.
        for (const QByteArray &data : LiveFrames(m_nextLiveMs - m_onMs))
            m_sim.SendUnsolicited(0x35, data);
        m_nextLiveMs += period;
    }
    // Plays steps in order while none is waiting for an answer and the next one is due. Each step
    // pushes dueMs testStepDelayMs past now, so later steps follow after that delay.
    while (m_test && m_test->await == RunningTest::Await::None && m_test->next < m_test->test->steps.size()
           && now >= m_test->dueMs) {
        // next moves on before the step is played, so a step that waits is not played again when
        // RunSteps resumes.
        const TestStep &s = m_test->test->steps[m_test->next++];
        const QByteArray m = M();
        m_test->dueMs = now + testStepDelayMs;
        switch (s.kind) {
        case TestStep::Kind::Message:
            m_sim.SendUnsolicited(0x52, m + word(s.textId) + word(s.button1) + word(s.button2));
            m_test->await = RunningTest::Await::Button;
            break;
        case TestStep::Kind::TimedMessage:
            // The frame carries whole seconds (2500 ms goes as 2), and the next step waits the
            // full timeMs.
            m_sim.SendUnsolicited(0x53, m + word(s.textId) + word(s.timeMs / 1000));
            m_test->dueMs = now + s.timeMs;
            break;
        case TestStep::Kind::DataEntry:
            m_sim.SendUnsolicited(0x56, m + word(s.textId) + QByteArray(1, char(s.length)));
            m_test->await = RunningTest::Await::Entry;
            break;
        // Unlike the other steps, this frame has no model bytes. It carries a preset flag of 1
        // when a preset exists, then the preset ending in a zero.
        case TestStep::Kind::DataEntryNew: {
            QByteArray d;
            d.append(char(s.entryKind));
            d.append(char(s.entrySubkind));
            d.append(word(s.textId));
            d.append(char(s.length));
            d.append(char(s.decimals));
            d.append(char(s.preset.isEmpty() ? 0 : 1));
            d.append(latin1z(s.preset));
            m_sim.SendUnsolicited(0x59, d);
            m_test->await = RunningTest::Await::EntryNew;
            break;
        }
        case TestStep::Kind::Status:
            // The model bytes, a zero word, then the text id.
            m_sim.SendUnsolicited(0x46, m + word(0) + word(s.textId));
            break;
        case TestStep::Kind::Wait:
            m_test->dueMs = now + s.timeMs;
            break;
        case TestStep::Kind::End:
        // The code itself is the command byte, sent with the model bytes. Ending the test here
        // also ends the loop.
        case TestStep::Kind::Refuse:
            m_sim.SendUnsolicited(s.code, m);
            m_test.reset();
            break;
        }
    }
}

void VehicleSimulation::RunSteps(qint64 delayMs)
{
    // Does nothing without a running test. Otherwise it clears the wait and schedules the next
    // step delayMs from now.
    if (!m_test)
        return;
    m_test->await = RunningTest::Await::None;
    m_test->dueMs = m_clock.nowMs() + delayMs;
}

// ---- system program and communication ------------------------------------------------

VehicleSimulation::Response VehicleSimulation::LoadProgram(const QByteArray &data)
{
    if (data.size() < 2)
        return ScannerSimulator::Reply(0xFF, {});
    // The system id is read low byte first: 34 12 gives 0x1234.
    m_loadedSystem = quint8(data[0]) | (quint32(quint8(data[1])) << 8);
    m_streaming = false;
    m_test.reset();
    // An ECU keeps what a clear left of its faults while another one is diagnosed.
    if (m_current)
        m_faultsLeft[{m_current->system, m_current->modelFlx}] = m_activeFaults;
    // Clearing m_current makes the next ProgramModel treat its ECU as new, so its faults are
    // restored from m_faultsLeft.
    m_current = nullptr;
    m_talking = false;
    Response r = ScannerSimulator::Ack(0xB3);
    // The program named in the command may also be a file put on the scanner (--files).
    const qsizetype end = data.indexOf('\0', 2);
    // The program name runs from byte 2 to the first zero after it. Without a zero, or with an
    // empty name, the program is empty.
    const QString program = end > 2 ? QString::fromLatin1(data.mid(2, end - 2)) : QString();
    // The ready frame 00 is sent when the profile has the system, plays any system, or holds the
    // named program as a file; otherwise 5A is sent. Either is delayed by readyDelayMs, and by at
    // least 1.
    if (m_profile.FindSystem(m_loadedSystem) || m_profile.anySystem
        || (!program.isEmpty() && m_sim.Files().Find(program))) {
        NoteRecentAccess(m_loadedSystem);
        m_sim.SendUnsolicited(0x00, {}, std::max(readyDelayMs, 1));
    } else
        m_sim.SendUnsolicited(0x5A, {}, std::max(readyDelayMs, 1)); // no program for this system
    return r;
}

void VehicleSimulation::NoteRecentAccess(quint32 system)
{
    // As the scanner does: the access to a loaded system moves to the front of its list of
    // recent accesses, with the time of the load.
    const QByteArray *file = m_sim.Files().Find(QStringLiteral("LSYSLOAD.INF"));
    // Nothing happens unless the file exists and has more than its header.
    if (!file || file->size() <= ScannerFiles::kHeaderBytes)
        return;
    QByteArray text = file->mid(ScannerFiles::kHeaderBytes);
    text.truncate(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
    nlohmann::ordered_json list =
        nlohmann::ordered_json::parse(QString::fromLatin1(text).toStdString(), nullptr, false);
    if (!list.is_array())
        return;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Entries that are not objects, or that lack sistema_id, are skipped; sistema_id is
        // compared with the system as a JSON number.
        if (!it->is_object() || !it->contains("sistema_id") || (*it)["sistema_id"] != system)
            continue;
        nlohmann::ordered_json access = *it;
        // Local time in the form dd/MM/yyyy hh:mm:ss.
        access["str_data"] = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toStdString();
        list.erase(it);
        // Only the first matching entry moves, and the return right after the rewrite avoids using
        // the iterator that erase invalidated.
        list.insert(list.begin(), access);
        m_sim.Files().Add(QStringLiteral("LSYSLOAD.INF"), ScannerFiles::RecordFile(list));
        return;
    }
}

VehicleSimulation::Response VehicleSimulation::ProgramModel(const QByteArray &data)
{
    if (data.size() != 2)
        return ScannerSimulator::Reply(0xFF, {});
    // The model is read high byte first, unlike the system id in LoadProgram: 01 02 gives 0x0102.
    const quint16 model = quint16((quint8(data[0]) << 8) | quint8(data[1]));
    // With no program loaded (system 0), any system with this model matches.
    const VehicleSystem *s = m_loadedSystem ? m_profile.Find(m_loadedSystem, model) : m_profile.Find(0, model);
    if (!s && m_profile.anySystem) {
        // The substitute is rebuilt only when it is not already the current ECU for this system
        // and model, so faults cleared on it survive when the same model is programmed again. When
        // it is rebuilt, m_current is reset so that the branch below treats it as a new ECU.
        if (m_current != &m_substitute || m_substitute.system != m_loadedSystem || m_substitute.modelFlx != model) {
            m_substitute = *m_profile.anySystem;
            m_substitute.system = m_loadedSystem;
            m_substitute.modelFlx = model;
            m_current = nullptr;
        }
        s = &m_substitute;
    }
    if (!s)
        return ScannerSimulator::Reply(0xFD, data);
    // Only a change of ECU resets the gateway, saves the previous ECU's faults, loads the new
    // ECU's saved or profile faults, and clears the selection; programming the same model again
    // keeps all of these.
    if (s != m_current) {
        m_gatewayOpen = false;
        m_gatewayAnswered = false;
        if (m_current)
            m_faultsLeft[{m_current->system, m_current->modelFlx}] = m_activeFaults;
        m_current = s;
        const auto left = m_faultsLeft.find({s->system, s->modelFlx});
        m_activeFaults = left != m_faultsLeft.end() ? left->second : s->faults;
        m_selected.clear();
    }
    // The raw two bytes become the prefix that TakesM checks, and streaming stops.
    m_m = data;
    m_streaming = false;
    return ScannerSimulator::Reply(0x01, data);
}

VehicleSimulation::Response VehicleSimulation::StartCommunication(const QByteArray &data)
{
    if (!TakesM(data))
        return ScannerSimulator::Reply(0xFD, data);
    // Talks only when the profile says it communicates and SetEcuSilent has not silenced it. The
    // answer, 40 or 41, follows after protocolDelayMs, and at least 1.
    m_talking = m_current->communicates && !m_silent;
    m_sim.SendUnsolicited(m_talking ? 0x40 : 0x41, M(), std::max(protocolDelayMs, 1));
    return ScannerSimulator::Ack(0x12);
}

void VehicleSimulation::DropEcu()
{
    m_talking = false;
    // 41 is sent after 1 ms, and only when a model is programmed.
    if (m_current)
        m_sim.SendUnsolicited(0x41, M(), 1);
}

void VehicleSimulation::SetEcuSilent(bool silent)
{
    m_silent = silent;
    if (silent)
        DropEcu();
}

VehicleSimulation::Response VehicleSimulation::EcuIdentification(const QByteArray &data)
{
    // The scanner takes the request in any case; the identification comes only from an ECU
    // that is talking now and answers identification requests at all.
    Response r = ScannerSimulator::Ack(0x14);
    if (!TakesM(data) || !m_talking || !m_current->identifies)
        return r;
    // An ECU code left empty in the profile falls back to the scanner profile's ECU code.
    const QString code = m_current->ecuCode.isEmpty() ? m_sim.Profile().ecuCode() : m_current->ecuCode;
    r.unsolicited << FrameCodec::Build(0x14, M() + latin1z(code));
    // Each ecuInfo line becomes one 0x15 frame: the id as a word, then the text ending in a zero.
    for (const auto &[id, value] : m_current->ecuInfo)
        r.unsolicited << FrameCodec::Build(0x15, word(id) + latin1z(value));
    return r;
}

// ---- faults ---------------------------------------------------------------------------------

QList<QByteArray> VehicleSimulation::FaultFrames() const
{
    QList<QByteArray> frames;
    const QByteArray m = M();
    // total counts every active fault, of every form, so index and total in the new-form frames
    // number each fault among all of them. With [New, Generic, NewExt], the new frames carry 1 of
    // 3 and 3 of 3.
    const int total = int(m_activeFaults.size());
    int index = 0;
    // Generic and old known faults go page by page, several per frame.
    std::map<std::pair<int, int>, QByteArray> pages;
    for (const VehicleFault &f : m_activeFaults) {
        ++index;
        switch (f.form) {
        case VehicleFault::Form::New:
        case VehicleFault::Form::NewExt: {
            const bool ext = f.form == VehicleFault::Form::NewExt;
            QByteArray d;
            d.append(char(index));
            d.append(char(total));
            d.append(char(f.bytes.size()));
            d.append(f.bytes);
            d.append(char(f.status));
            d.append(ext ? word(f.message) : QByteArray(1, char(f.message)));
            frames << FrameCodec::Build(ext ? 0x17 : 0x16, d);
            break;
        }
        case VehicleFault::Form::Reserved:
            frames << FrameCodec::Build(0x34, m + f.bytes);
            break;
        case VehicleFault::Form::Generic:
            // A generic record is 3 bytes: the fault byte, the status and the low byte of the
            // message. Records are grouped by frame command and page, and the map sends the 32
            // pages before the 36 pages, each in ascending page order.
            pages[{0x32, f.page}] += f.bytes + QByteArray(1, char(f.status)) + QByteArray(1, char(f.message));
            break;
        case VehicleFault::Form::OldKnown:
            pages[{0x36, f.page}] += f.bytes;
            break;
        }
    }
    for (const auto &[key, records] : pages) {
        const int size = key.first == 0x32 ? 3 : 1;
        // The 6 header bytes are the 2 model bytes, a zero word, the page and the count, which
        // leaves room for this many whole records in each frame.
        const int perFrame = (kMaxData - 6) / size;
        for (qsizetype at = 0; at < records.size(); at += qsizetype(perFrame) * size) {
            const QByteArray part = records.mid(at, qsizetype(perFrame) * size);
            QByteArray d = m + word(0);
            d.append(char(key.second));
            // Each frame holds its own record count in one byte, not the page total.
            d.append(char(part.size() / size));
            frames << FrameCodec::Build(quint8(key.first), d + part);
        }
    }
    // The closing 37 frame is sent even when there are no faults.
    frames << FrameCodec::Build(0x37, m);
    return frames;
}

VehicleSimulation::Response VehicleSimulation::ReadFaults(const QByteArray &data)
{
    if (!TakesM(data))
        return ScannerSimulator::Reply(0xFD, data);
    Response r = ScannerSimulator::Ack(0x13);
    r.unsolicited = FaultFrames();
    return r;
}

VehicleSimulation::Response VehicleSimulation::ClearFaults(const QByteArray &data)
{
    if (!TakesM(data))
        return ScannerSimulator::Reply(0xFD, data);
    if (GatewayLocked())
        return ScannerSimulator::Reply(0xFF, data.left(1));
    // Persistent faults stay; only the working copy changes, never the profile.
    std::erase_if(m_activeFaults, [](const VehicleFault &f) { return !f.persistent; });
    Response r = ScannerSimulator::Ack(0x15);
    r.unsolicited << FrameCodec::Build(0x38, M());
    return r;
}

// ---- live data --------------------------------------------------------------------------

VehicleSimulation::Response VehicleSimulation::ClearParameters(const QByteArray &data)
{
    if (!TakesM(data))
        return ScannerSimulator::Reply(0xFD, data);
    m_selected.clear();
    return ScannerSimulator::Reply(0xF8, M());
}

VehicleSimulation::Response VehicleSimulation::SelectParameter(const QByteArray &data)
{
    if (!TakesM(data) || data.size() < 4)
        return ScannerSimulator::Reply(0xFD, data);
    // The parameter id is read high byte first from bytes 2 and 3.
    const quint16 id = quint16((quint8(data[2]) << 8) | quint8(data[3]));
    if (!m_current->Parameter(id))
        return ScannerSimulator::Reply(0xFF, {}); // this ECU has no such value
    // A parameter selected twice is kept once, in the order of its first selection. The reply
    // echoes the first four bytes followed by 01.
    if (std::find(m_selected.begin(), m_selected.end(), id) == m_selected.end())
        m_selected.push_back(id);
    return ScannerSimulator::Reply(0x30, data.left(4) + QByteArray(1, '\x01'));
}

VehicleSimulation::Response VehicleSimulation::SelectAll(const QByteArray &data)
{
    if (!TakesM(data))
        return ScannerSimulator::Reply(0xFD, data);
    m_selected.clear();
    // Replaces any earlier selection with all of the ECU's parameters, in profile order.
    for (const VehicleParameter &p : m_current->parameters)
        m_selected.push_back(p.id);
    return ScannerSimulator::Ack(0x35);
}

VehicleSimulation::Response VehicleSimulation::StartLive(const QByteArray &data)
{
    if (!TakesM(data))
        return ScannerSimulator::Reply(0xFD, data);
    m_streaming = true;
    // The first batch is due one period after the start.
    m_nextLiveMs = m_clock.nowMs() + std::max(m_profile.livePeriodMs, 10);
    return ScannerSimulator::Ack(0x31);
}

VehicleSimulation::Response VehicleSimulation::StopLive(const QByteArray &)
{
    // Stops without checking the model bytes.
    m_streaming = false;
    return ScannerSimulator::Ack(0x32);
}

QList<QByteArray> VehicleSimulation::LiveFrames(qint64 tMs) const
{
    QList<QByteArray> records;
    std::optional<QByteArray> filler;
    for (quint16 id : m_selected) {
        const VehicleParameter *p = m_current ? m_current->Parameter(id) : nullptr;
        // Ids with no parameter on the current ECU are skipped.
        if (!p)
            continue;
        const QByteArray head = word(p->id) + QByteArray(1, char(p->format));
        if (p->format == 0x6F) {
            int pieces = 0;
            // The piece count is the largest over all of the curve's texts, so every reading has
            // the same number of records whatever text is current. With texts {"OK","FAILED"},
            // both take 2 pieces and "OK" is padded with zeros.
            for (const QString &t : p->curve.texts)
                pieces = std::max(pieces, textPieces(t));
            const QByteArray text = p->curve.Text(tMs).toLatin1();
            // Marked pieces (the text, padded to the same count every time), then the end.
            for (int i = 0; i < pieces; ++i) {
                QByteArray piece = text.mid(i * 3, 3);
                piece.append(QByteArray(3 - piece.size(), '\0'));
                records << head + piece + QByteArray(1, '\xFF');
            }
            // After the marked pieces comes a closing record of four zero bytes.
            records << head + QByteArray(4, '\0');
            continue;
        }
        const double v = p->curve.Number(tMs);
        // Formats 8E and 93 go as unsigned 32-bit integers; every other numeric format goes as a
        // float.
        const QByteArray value = p->format == 0x8E || p->format == 0x93 ? uint32BE(v) : floatBE(v);
        records << head + value;
        // The first numeric record becomes the filler; text records never do.
        if (!filler)
            filler = records.back();
    }
    // Every frame has the same length: the PC resynchronises on the first frame's head.
    const int perFrame = (kMaxData - 2) / kRecord;
    QList<QByteArray> frames;
    // At least one frame is built; with no records it holds only the model bytes, and the loop
    // stops after it.
    for (qsizetype at = 0; at < records.size() || frames.isEmpty(); at += perFrame) {
        QByteArray d = M();
        qsizetype n = 0;
        for (; n < perFrame && at + n < records.size(); ++n)
            d += records[at + n];
        // Only frames after the first are padded, and only when a filler exists. With room for 3
        // and 5 records, the second frame holds r3, r4 and the filler. With text records only, the
        // last frame may be short.
        if (at > 0 && filler) {
            for (; n < perFrame; ++n)
                d += *filler;
        }
        frames << d;
        if (records.isEmpty())
            break;
    }
    return frames;
}

// ---- actuator tests and adjustments -------------------------------------------------------

const VehicleTest *VehicleSimulation::FindTest(quint8 cmd, quint16 id) const
{
    if (!m_current)
        return nullptr;
    // Command bytes up to 0x24, and 0x2D, search the actuators; all others search the adjustments.
    const bool actuator = cmd <= 0x24 || cmd == 0x2D;
    for (const VehicleTest &t : actuator ? m_current->actuators : m_current->adjustments) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

VehicleSimulation::Response VehicleSimulation::TestCommand(quint8 cmd, const QByteArray &data)
{
    if (!TakesM(data) || data.size() < 4)
        return ScannerSimulator::Reply(0xFD, data);
    // The item id is read high byte first from bytes 2 and 3.
    const quint16 id = quint16((quint8(data[2]) << 8) | quint8(data[3]));
    const VehicleTest *test = FindTest(cmd, id);
    // An item this ECU does not have: "invalid" for every command about it.
    if (!test || GatewayLocked())
        return ScannerSimulator::Reply(0xF4, M());
    // 20 and 27 answer 02 and 06 with the first four bytes echoed; 21 and 28 start the test,
    // replacing any that runs; 24 and 2B stop it.
    switch (cmd) {
    case 0x20:
        return ScannerSimulator::Reply(0x02, data.left(4));
    case 0x27:
        return ScannerSimulator::Reply(0x06, data.left(4));
    case 0x21:
    case 0x28:
        m_test = RunningTest{test, cmd};
        // The first step plays testStepDelayMs after the start.
        RunSteps(testStepDelayMs);
        return ScannerSimulator::Ack(cmd);
    case 0x24:
    case 0x2B:
        m_test.reset();
        return ScannerSimulator::Ack(cmd);
    default: // increment, decrement, step
        return ScannerSimulator::Ack(cmd);
    }
}

VehicleSimulation::Response VehicleSimulation::Answer(quint8 cmd, const QByteArray &data)
{
    // Logs the command in hex and the data after its two model bytes, as in "BTN 43 ...".
    m_answers
        << QStringLiteral("BTN %1 %2").arg(cmd, 2, 16, QLatin1Char('0')).toUpper().arg(FrameCodec::Hex(data.mid(2)));
    // Only a message step that waits for a button resumes; any other answer is just logged.
    if (m_test && m_test->await == RunningTest::Await::Button)
        RunSteps(testStepDelayMs);
    return ScannerSimulator::Ack(cmd);
}

VehicleSimulation::Response VehicleSimulation::DataEntry(quint8 cmd, const QByteArray &data)
{
    // The data holds the model bytes, a length byte, then the value; frames shorter than that
    // length are refused with FF.
    if (!TakesM(data) || data.size() < 3 || data.size() < 3 + quint8(data[2]))
        return ScannerSimulator::Reply(0xFF, {});
    const QByteArray value = data.mid(3, quint8(data[2]));
    // 56 is logged as hex and 59 as Latin-1 text, and each resumes only a step waiting for its own
    // kind of entry.
    if (cmd == 0x56) {
        m_answers << QStringLiteral("56 ") + FrameCodec::Hex(value);
        if (m_test && m_test->await == RunningTest::Await::Entry)
            RunSteps(testStepDelayMs);
    } else {
        m_answers << QStringLiteral("59 ") + QString::fromLatin1(value);
        if (m_test && m_test->await == RunningTest::Await::EntryNew)
            RunSteps(testStepDelayMs);
    }
    return ScannerSimulator::Ack(cmd);
}

// ---- what the scanner keeps, AI, VIN, gateway -------------------------------------------

VehicleSimulation::Response VehicleSimulation::Info(quint8 cmd, const QByteArray &data)
{
    // Every info and search command is logged with its command byte in front.
    m_info << QByteArray(1, char(cmd)) + data;
    if (cmd == 0x65)
        AutoSearch(data);
    return ScannerSimulator::Ack(cmd);
}

int VehicleSimulation::FaultCount(const VehicleSystem &system) const
{
    // The current ECU counts its working faults; any other system counts the faults saved for it,
    // or else those of its profile.
    if (&system == m_current)
        return int(m_activeFaults.size());
    const auto left = m_faultsLeft.find({system.system, system.modelFlx});
    return int(left != m_faultsLeft.end() ? left->second.size() : system.faults.size());
}

void VehicleSimulation::AutoSearch(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    const quint8 sub = quint8(data[0]);
    // Subcommands 00..05 each carry one text that ends at its first zero; 00 starts a new run and
    // records its date.
    if (sub <= 0x05) {
        QByteArray bytes = data.mid(1);
        if (bytes.indexOf('\0') >= 0)
            bytes.truncate(bytes.indexOf('\0'));
        const QString text = QString::fromLatin1(bytes);
        switch (sub) {
        case 0x00: // a new search: what an earlier one found is forgotten
            m_search = AutoSearchRun();
            m_search.date = text;
            break;
        case 0x01:
            m_search.manufacturer = text;
            break;
        case 0x02:
            m_search.group = text;
            break;
        case 0x03:
            m_search.model = text;
            break;
        case 0x04:
            m_search.system = text;
            break;
        default:
            m_search.years = text;
            break;
        }
        return;
    }
    // 06: total (1), index (1), program model (2), model (2), system (2), diesel (1), adapter (1).
    if (sub != 0x06 || data.size() < 11)
        return;
    const auto be16 = [&](int at) { return int((quint8(data[at]) << 8) | quint8(data[at + 1])); };
    const quint16 modelFlx = quint16(be16(3));
    m_search.modelId = be16(5);
    const quint32 systemId = quint32(be16(7));
    // Any nonzero diesel byte gives category 1.
    m_search.category = quint8(data[9]) != 0 ? 1 : 0;
    // Looks for the exact system and model, without anySystem.
    const VehicleSystem *s = m_profile.Find(systemId, modelFlx);
    // A system the vehicle has and whose ECU talks is found, with the faults it holds now; one
    // the scanner never finishes is never noted.
    if (s && s->communicates && !m_silent && !s->autoSearchSilent)
        m_search.found.push_back({FaultCount(*s), m_search.system, int(systemId), m_search.years});
    // The whole file is rewritten after each 06 with everything found so far, so LSYSBA.INF grows
    // as the search goes on.
    nlohmann::ordered_json systems = nlohmann::ordered_json::array();
    for (const AutoSearchRun::Found &f : m_search.found)
        systems.push_back({{"QTD_DTC", f.faults},
                           {"STR_SISTEMA", f.name.toStdString()},
                           {"SISTEMA_ID", f.system},
                           {"STR_ANO", f.years.toStdString()}});
    const nlohmann::ordered_json result = {{"STR_GRUPO_MODELO", m_search.group.toStdString()},
                                           {"STR_MONTADORA", m_search.manufacturer.toStdString()},
                                           {"STR_MODELO", m_search.model.toStdString()},
                                           {"CATEGORIA", m_search.category},
                                           {"MODELO_ID", m_search.modelId},
                                           {"STR_DATA", m_search.date.toStdString()},
                                           {"SISTEMAS_COMUNI", systems}};
    m_sim.Files().Add(QStringLiteral("LSYSBA.INF"), ScannerFiles::RecordFile(result));
    // The end of this system's search comes as a second acknowledgement, unless the system
    // is one the scanner never gets done with.
    if (!s || !s->autoSearchSilent)
        m_sim.SendUnsolicited(0x55, QByteArray(1, '\x65'), std::max(searchDelayMs, 1));
}

VehicleSimulation::Response VehicleSimulation::StartLog(const QByteArray &data)
{
    // Logged with 62 in front, and the second acknowledgement 55 62 follows after logDelayMs, and
    // at least 1.
    m_info << QByteArray(1, '\x62') + data;
    m_sim.SendUnsolicited(0x55, QByteArray(1, '\x62'), std::max(logDelayMs, 1));
    return ScannerSimulator::Ack(0x62);
}

VehicleSimulation::Response VehicleSimulation::Ai(const QByteArray &data)
{
    if (data.isEmpty())
        return ScannerSimulator::Reply(0xFF, {});
    const quint8 type = quint8(data[0]);
    if (type == 0x00) {
        // Missing bytes read as 0. A system of 0 makes Find match any system with the model, and
        // FindSystem is tried when no model matches.
        const quint16 modelFlx = data.size() >= 3 ? quint16((quint8(data[1]) << 8) | quint8(data[2])) : 0;
        const quint32 system = data.size() >= 5 ? (quint32(quint8(data[3])) << 8) | quint8(data[4]) : 0;
        // Two vehicles may number a system alike: the program model tells them apart.
        const VehicleSystem *s = m_profile.Find(system, modelFlx);
        if (!s)
            s = m_profile.FindSystem(system);
        // The loading asks for the analysis right after this check, before any program runs:
        // it is about the system checked here until a program is loaded.
        m_aiChecked = s;
        return ScannerSimulator::Reply(0x66, QByteArray::fromHex(s && s->aiAvailable ? "0001" : "0000"));
    }
    // Types other than 00 use the programmed ECU or, before any, the system of the last check.
    const VehicleSystem *ai = m_current ? m_current : m_aiChecked;
    const bool available = ai && ai->aiAvailable;
    Response r;
    if (type == 0x01 && available) {
        // One frame per fault, with the total and the position in one byte each, then the tips of
        // that fault numbered within it.
        const int total = int(ai->aiFaults.size());
        for (int i = 0; i < total; ++i) {
            const AiFault &f = ai->aiFaults[size_t(i)];
            QByteArray d = QByteArray::fromHex("0100");
            d.append(char(total));
            d.append(char(i + 1));
            d.append(floatBE(f.occurrence));
            d.append(latin1z(f.text));
            r.replies << FrameCodec::Build(0x66, d);
            for (int t = 0; t < f.tips.size(); ++t) {
                QByteArray tip = QByteArray::fromHex("0101");
                tip.append(char(i + 1));
                tip.append(char(f.tips.size()));
                tip.append(char(t + 1));
                tip.append(latin1z(f.tips[t]));
                r.replies << FrameCodec::Build(0x66, tip);
            }
        }
    } else if (type == 0x02 && available) {
        // The analysis takes its time, reporting its steps as it goes; the end frame answers.
        const int passos = kAiAnalysisSteps;
        const int duracao = std::max(aiAnalysisMs, passos);
        for (int v = 1; v <= passos; ++v)
            m_sim.SendUnsolicited(0x66,
                                  QByteArray::fromHex("0200") + QByteArray(1, char(passos)) + QByteArray(1, char(v)),
                                  qint64(duracao) * v / (passos + 1));
        m_sim.SendUnsolicited(0x66, QByteArray::fromHex("02FF"), duracao);
        // Everything is sent later, so the direct response stays empty.
        return r;
    } else if (type == 0x03 && available) {
        // One report at a time over aiReportsMs, then the end frame.
        const int total = int(ai->aiReports.size());
        // Reports are spaced the same way: 3 reports over 1000 ms go at 250, 500 and 750, and the
        // end at 1000.
        const int duracao = std::max(aiReportsMs, total + 1);
        for (int i = 0; i < total; ++i) {
            const AiReport &rep = ai->aiReports[size_t(i)];
            QByteArray d = QByteArray::fromHex("0300") + word(total) + word(i + 1) + word(rep.parameter);
            d.append(char(rep.classification));
            d.append(floatBE(rep.min));
            d.append(floatBE(rep.max));
            m_sim.SendUnsolicited(0x66, d, qint64(duracao) * (i + 1) / (total + 1));
        }
        m_sim.SendUnsolicited(0x66, QByteArray::fromHex("03FF"), duracao);
        return r;
    } else if (!available && type <= 0x03) {
        return ScannerSimulator::Reply(0x3E, {});
    } else {
        return ScannerSimulator::Reply(0xFF, {});
    }
    // Only type 01 reaches here, and its end frame 01 FF follows the faults and tips.
    r.replies << FrameCodec::Build(0x66, QByteArray(1, char(type)) + QByteArray(1, '\xFF'));
    return r;
}

VehicleSimulation::Response VehicleSimulation::Vin(const QByteArray &)
{
    // A zero byte, then the VIN ending in a zero.
    return ScannerSimulator::Reply(0xC6, QByteArray(1, '\0') + latin1z(m_profile.vin));
}

QByteArray VehicleSimulation::GatewaySignature(const QByteArray &_Challenge)
{
    // The key the service stand-in signs with: the maker's service and the gateway share it.
    return QMessageAuthenticationCode::hash(_Challenge, QByteArrayLiteral("orva6-stand-in-gateway-key"),
                                            QCryptographicHash::Sha256)
        .toHex()
        .toUpper();
}

bool VehicleSimulation::GatewayLocked() const
{
    // Only an ECU with a gateway can be locked, and only until it is opened; while locked, it
    // refuses clearing faults and tests.
    return m_current && m_current->gateway.present && !m_gatewayOpen;
}

VehicleSimulation::Response VehicleSimulation::Gateway(const QByteArray &data)
{
    if (data.isEmpty())
        return ScannerSimulator::Reply(0xFF, {});
    const quint8 sub = quint8(data[0]);
    const GatewayInfo *gw = m_current && m_current->gateway.present ? &m_current->gateway : nullptr;
    const auto text = [sub](const QString &t) {
        return ScannerSimulator::Reply(0x68, QByteArray(1, char(sub)) + latin1z(t));
    };
    // Subcommand 00 is always acknowledged, and 0A reports 01 only when a gateway is open, 00
    // otherwise, even without a gateway.
    if (sub == 0x00)
        return ScannerSimulator::Ack(0x68);
    if (sub == 0x0A)
        return ScannerSimulator::Reply(0x68,
                                       QByteArray(1, '\x0A') + QByteArray(1, gw && m_gatewayOpen ? '\x01' : '\x00'));
    // All other subcommands need a gateway and answer 3E without one.
    if (!gw)
        return ScannerSimulator::Reply(0x3E, {});
    switch (sub) {
    case 0x01:
        return text(m_profile.vin);
    case 0x02:
        return text(gw->serial);
    case 0x03:
        return text(gw->ecuCanId);
    case 0x04:
        return text(gw->certStoreUuid);
    case 0x05:
        return text(gw->ecuSerial);
    case 0x06:
        return text(gw->policy);
    case 0x07:
    case 0x08: {
        if (data.size() < 3)
            return ScannerSimulator::Reply(0xFF, {});
        // Each chunk frame holds an index, a total and text; a certificate chunk drops one
        // trailing zero. The certificate and the challenge answer share m_chunks.
        const int index = quint8(data[1]);
        const int total = quint8(data[2]);
        QByteArray chunk = data.mid(3);
        if (sub == 0x08 && chunk.endsWith('\0'))
            chunk.chop(1);
        // Index 0 restarts the buffer, and other chunks are appended in arrival order; the text is
        // complete when index + 1 equals total, as for index 2 of 3.
        if (index == 0)
            m_chunks.clear();
        m_chunks += QString::fromLatin1(chunk);
        if (index + 1 == total) {
            if (sub == 0x08) {
                m_certificate = m_chunks;
                // With the certificate in, the gateway wants the answer to its challenge.
                m_sim.SendUnsolicited(0x68, QByteArray::fromHex("070101") + latin1z(gw->challenge), 1);
            } else {
                m_challengeResponse = m_chunks;
                // Open only for the maker's certificate and its signature of this challenge.
                m_gatewayAnswered = true;
                // The gateway counts as answered either way, and opens only when both the
                // certificate prefix and the signature match.
                m_gatewayOpen = m_certificate.startsWith(QLatin1String(kGatewayCertificatePrefix))
                                && m_challengeResponse.toLatin1() == GatewaySignature(gw->challenge.toLatin1());
            }
        }
        return ScannerSimulator::Ack(0x68);
    }
    case 0x09:
        // The gateway's answer to the signed challenge: positive, negative, or the
        // profile's bytes before any answer.
        if (!m_gatewayAnswered)
            return ScannerSimulator::Reply(0x68, QByteArray(1, '\x09') + gw->track);
        // After an answer, the reply depends on whether the gateway opened.
        return ScannerSimulator::Reply(0x68, QByteArray::fromHex(m_gatewayOpen ? "09670301" : "097F2735"));
    default:
        return ScannerSimulator::Reply(0xFF, {});
    }
}
