// The USB transport through the real QSerialPort, against a scripted scanner on a
// pseudo-terminal.

#include "Clock.h"
#include "DebugCapture.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_USB.h"
#include "TransportFactory.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace std::chrono_literals;

QByteArray Bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The scanner's side of a pseudo-terminal. Each complete frame received (LEN CMD DATA
// CHK1 CHK2) is recorded and answered with the next scripted reply, written chunk by
// chunk with a pause between chunks; an empty reply is silence.
class PtyPeer
{
public:
    using Reply = std::vector<QByteArray>;

    // A peer that outlives every test by far; past it the thread ends on its own so that
    // a broken test cannot keep CTest waiting.
    static constexpr auto kLifetime = 8s;
    static constexpr auto kChunkPause = 30ms;

    PtyPeer()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
        // Raw, or the line discipline would echo and translate the frames.
        termios tio{};
        tcgetattr(m_master, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_master, TCSANOW, &tio);
        // Held open so that the master never sees a hang-up between the product's opens.
        m_slave = ::open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    }

    ~PtyPeer()
    {
        Stop();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool Ok() const { return m_master >= 0 && m_slave >= 0; }
    QString SlavePath() const { return m_slavePath; }

    void Start(std::vector<Reply> script)
    {
        m_script = std::move(script);
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }

    // The scanner goes away: the product's next read of the slave fails.
    void CloseMaster()
    {
        Stop();
        ::close(m_master);
        m_master = -1;
    }

    std::vector<QString> Received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void Stop()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
    }

    void Run(std::stop_token stop)
    {
        const auto deadline = std::chrono::steady_clock::now() + kLifetime;
        QByteArray pending;
        size_t next = 0;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char buf[256];
            const ssize_t n = (p.revents & POLLIN) ? ::read(m_master, buf, sizeof buf) : -1;
            if (n <= 0) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            pending.append(buf, n);
            while (!pending.isEmpty() && pending.size() >= quint8(pending[0]) + 3) {
                const qsizetype len = quint8(pending[0]) + 3;
                {
                    std::lock_guard lock(m_mutex);
                    m_received.push_back(Hex(pending.left(len)));
                }
                pending.remove(0, len);
                if (next < m_script.size())
                    Send(m_script[next++], stop);
            }
        }
    }

    void Send(const Reply &reply, const std::stop_token &stop)
    {
        for (size_t i = 0; i < reply.size() && !stop.stop_requested(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(kChunkPause);
            if (::write(m_master, reply[i].constData(), size_t(reply[i].size())) != reply[i].size())
                return;
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::vector<Reply> m_script;
    mutable std::mutex m_mutex;
    std::vector<QString> m_received;
    std::jthread m_thread;
};

class UsbSerialSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_peer.Ok()) << "no pseudo-terminal";
        ASSERT_TRUE(m_dir.isValid());
        // Unique per process: the serial port's lock file is named after it and CTest may
        // run tests side by side.
        m_link = m_dir.filePath(QStringLiteral("scanner%1").arg(::getpid()));
        ASSERT_TRUE(QFile::link(m_peer.SlavePath(), m_link));
        tokens.push_back(m_session.Event_Desconectado.Subscribe([this] { ++m_desconectados; }));
        tokens.push_back(m_session.Event_Conectado.Subscribe([this] { ++m_outrasNotificacoes; }));
        tokens.push_back(m_session.Event_ConnectionError.Subscribe([this] { ++m_outrasNotificacoes; }));
        tokens.push_back(
            m_session.Event_ConnectionErrorWithMessage.Subscribe([this](const QString &) { ++m_outrasNotificacoes; }));
    }

    // Connects and drops the connect log lines so that each test sees only its own.
    void Conectar()
    {
        m_session.Conectar(m_link, TTypeConexao::tcUSB);
        ASSERT_TRUE(m_session.GetConectado());
        m_log.clear();
    }

    DebugCapture m_log;
    PtyPeer m_peer;
    QTemporaryDir m_dir;
    QString m_link;
    int m_desconectados = 0;
    int m_outrasNotificacoes = 0;
    TClass_Brisel m_session{
        std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, TransportFactory::Create(TTypeConexao::tcUSB)),
        Clock::system()};
    std::vector<EventToken> tokens; // dropped first
};

// A second open of a held port fails on the first one's lock: "in use", not a missing
// port; the holder keeps its port.
TEST_F(UsbSerialSession, SecondOpenOfAHeldPortSaysInUse)
{
    Conectar();
    TClass_USB second;
    second.Conectar(m_link);
    EXPECT_FALSE(second.Conectado());
    EXPECT_TRUE(second.PortaEmUso()) << second.UltimoErro().toStdString();
    EXPECT_TRUE(m_session.GetConectado());

    TClass_USB missing;
    missing.Conectar(m_dir.filePath(QStringLiteral("nothing-here")));
    EXPECT_FALSE(missing.Conectado());
    EXPECT_FALSE(missing.PortaEmUso());
    EXPECT_EQ(missing.UltimoErro(), QStringLiteral("No such file or directory"));

    // Once the holder lets go, the port opens again.
    m_session.Desconectar();
    second.Conectar(m_link);
    EXPECT_TRUE(second.Conectado()) << second.UltimoErro().toStdString();
    EXPECT_FALSE(second.PortaEmUso());
}

TEST_F(UsbSerialSession, ConnectLogsOpeningAndSpeed)
{
    m_session.Conectar(m_link, TTypeConexao::tcUSB);

    EXPECT_TRUE(m_session.GetConectado());
    EXPECT_EQ(m_session.GetPortaConectada(), m_link);
    const QStringList expected = {QStringLiteral("AbreSerial: ") + m_link,
                                  QStringLiteral("Abriu porta - Definir velocidade"),
                                  QStringLiteral("Velocidade definida")};
    EXPECT_EQ(m_log.lines(), expected);
}

TEST_F(UsbSerialSession, KeepAliveSendsItsFrameAndAcceptsTheAck)
{
    m_peer.Start({{Bytes("025580FF29")}});
    Conectar();

    EXPECT_TRUE(m_session.ConexaoAtiva());
    EXPECT_EQ(m_peer.Received(), std::vector<QString>{QStringLiteral("01 80 FF 7F")});
}

TEST_F(UsbSerialSession, ReplyInPiecesBehindAStrayZeroIsAccepted)
{
    m_peer.Start({{Bytes("00"), Bytes("02"), Bytes("5580"), Bytes("FF"), Bytes("29")}});
    Conectar();

    EXPECT_TRUE(m_session.ConexaoAtiva());
}

TEST_F(UsbSerialSession, UnansweredCommandTimesOutAndTheLinkStaysUsable)
{
    m_peer.Start({{}, {Bytes("025580FF29")}});
    Conectar();

    QString erro;
    EXPECT_FALSE(m_session.EnviaAguarda(QStringLiteral("81"), {}, QStringLiteral("55 81"), 300, erro));
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_TRUE(m_session.GetConectado());
    EXPECT_TRUE(m_session.ConexaoAtiva());
    EXPECT_EQ(m_peer.Received(), (std::vector<QString>{QStringLiteral("01 81 FF 7E"), QStringLiteral("01 80 FF 7F")}));
}

TEST_F(UsbSerialSession, PortThatCannotOpenStaysDisconnectedSilently)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing"));

    m_session.Conectar(missing, TTypeConexao::tcUSB);

    EXPECT_FALSE(m_session.GetConectado());
    EXPECT_EQ(m_desconectados, 0);
    EXPECT_EQ(m_outrasNotificacoes, 0);
    EXPECT_EQ(m_log.lines(), QStringList{QStringLiteral("AbreSerial: ") + missing});
    EXPECT_FALSE(m_session.EnviaComando(QStringLiteral("80"), {}));
}

TEST_F(UsbSerialSession, PeerGoneEndsTheReadOnceAndClosesThePort)
{
    Conectar();
    m_peer.CloseMaster();

    QString erro;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (erro.isEmpty() && std::chrono::steady_clock::now() < deadline)
        m_session.FazerLeitura(erro);

    EXPECT_EQ(erro, QStringLiteral("EXCP_USB_R_0001"));
    EXPECT_FALSE(m_session.GetConectado());
    EXPECT_EQ(m_desconectados, 1);
    // Later reads find the port closed: no second error, no second notification.
    for (int i = 0; i < 20; ++i)
        m_session.FazerLeitura(erro);
    EXPECT_EQ(m_log.count(QStringLiteral("FazerLeitura - Erro: EXCP_USB_R_0001")), 1);
    EXPECT_EQ(m_desconectados, 1);
    EXPECT_FALSE(m_session.EnviaComando(QStringLiteral("80"), {}));
}

struct PortName
{
    const char *given;
    const char *path;
};

void PrintTo(const PortName &c, std::ostream *os)
{
    *os << c.given;
}

class UsbSerialPortName : public ::testing::TestWithParam<PortName>
{};

TEST_P(UsbSerialPortName, MapsToADevicePath)
{
    EXPECT_EQ(TClass_USB::CaminhoPorta(QString::fromLatin1(GetParam().given)), QString::fromLatin1(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(UsbSerial, UsbSerialPortName,
                         ::testing::Values(PortName{"/tmp/x", "/tmp/x"}, PortName{"ttyUSB0", "/dev/ttyUSB0"},
                                           PortName{"/dev/ttyACM1", "/dev/ttyACM1"},
                                           PortName{"rfcomm0", "/dev/rfcomm0"},
                                           // With a slash, relative or not: a path, never under /dev.
                                           PortName{"demo/scanner", "demo/scanner"}, PortName{"./scanner", "./scanner"},
                                           PortName{"../demo/scanner", "../demo/scanner"}));

} // namespace

// Which enumerated ports are probed for a scanner.
TEST(UsbSerialPorts, CandidateFilter)
{
    struct Case
    {
        const char *descricao, *fabricante, *nome;
        bool candidata;
    } cases[] = {
        {"USB-Serial Controller", "Prolific", "ttyS4", true},
        {"", "FTDI usb", "ttyS5", true}, // the maker alone, any case
        {"Standard Serial over Bluetooth link", "", "ttyS6", true},
        {"BTHENUM device", "", "ttyS7", true},
        {"", "", "ttyUSB0", true}, // by name
        {"", "", "ttyACM3", true},
        {"", "", "rfcomm0", true},
        {"Communications Port", "(Standard port types)", "ttyS0", false},
        {"", "", "ttyS1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TClass_USB::PortaCandidata(c.descricao, c.fabricante, c.nome), c.candidata)
            << c.descricao << "/" << c.nome;
}
