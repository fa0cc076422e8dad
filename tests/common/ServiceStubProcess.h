/*
 * Runs the stub server as a child process tied to the object's lifetime, with its request log in a
 * temporary folder. Start reads the first line of standard output as JSON naming the chosen ports
 * and scheme, which Port and BaseUrl then read. Requests re-reads the whole log on each call, one
 * JSON object per line, and ClearLog empties it so that a test can separate the requests of one
 * step from the next.
 */
#pragma once

// The service-stub executable started on free ports, with its request log, for tests that
// talk to it over HTTP(S).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <vector>

class ServiceStubProcess
{
public:
    // Bounds each single wait: for the start, for the first output line and for the shutdown.
    static constexpr int kWaitMs = 15000;

    ~ServiceStubProcess() { Stop(); }

    // Starts it with _Args plus free ports and a request log; false when it did not come up
    // (Error() says why).
    bool Start(const QStringList &_Args)
    {
        if (!m_dir.isValid())
            return false;
        QStringList args = _Args;
        for (const char *s : {"update", "general", "auth", "report", "sgw"})
            args << QStringLiteral("--%1-port").arg(QLatin1String(s)) << QStringLiteral("0");
        args << QStringLiteral("--log") << LogFile();
        m_proc.setProgram(QStringLiteral(SERVICE_STUB_EXE));
        m_proc.setArguments(args);
        m_proc.start();
        if (!m_proc.waitForStarted(kWaitMs))
            return false;
        // Empty body: waits until a whole line is buffered, the process exits or a wait times out;
        // in the last two cases readLine may return an empty or partial line, which then fails the
        // parse.
        while (!m_proc.canReadLine() && m_proc.state() == QProcess::Running && m_proc.waitForReadyRead(kWaitMs)) {
        }
        const QByteArray line = m_proc.readLine().trimmed();
        try {
            m_ports = nlohmann::json::parse(line.toStdString());
        } catch (const std::exception &) {
            // The unparsable line followed by standard error becomes the error text.
            m_error = QString::fromLocal8Bit(line + m_proc.readAllStandardError());
            return false;
        }
        return true;
    }

    void Stop()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            // A polite terminate comes first; kill is used only when the process has not ended
            // within the wait.
            m_proc.terminate();
            if (!m_proc.waitForFinished(kWaitMs)) {
                m_proc.kill();
                m_proc.waitForFinished(kWaitMs);
            }
        }
    }

    QString Error() const { return m_error; }
    // A service missing from the port JSON gives 0.
    int Port(const char *_Service) const { return m_ports.value(_Service, 0); }
    // "http://127.0.0.1:PORT/" (or https).
    QString BaseUrl(const char *_Service) const
    {
        // The scheme is http unless the stub reported another.
        return QStringLiteral("%1://127.0.0.1:%2/")
            .arg(QString::fromStdString(m_ports.value("scheme", std::string("http"))))
            .arg(Port(_Service));
    }
    QString LogFile() const { return m_dir.filePath(QStringLiteral("requests.log")); }

    // Every logged request so far.
    std::vector<nlohmann::json> Requests() const
    {
        std::vector<nlohmann::json> lines;
        QFile f(LogFile());
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (!line.isEmpty())
                lines.push_back(nlohmann::json::parse(line.toStdString()));
        }
        return lines;
    }
    // The paths of the requests with _Method, in order.
    QStringList Paths(const char *_Method = "GET") const
    {
        QStringList paths;
        for (const auto &r : Requests())
            if (r.value("method", std::string()) == _Method)
                paths << QString::fromStdString(r.value("path", std::string()));
        return paths;
    }
    // Truncates the log to zero length, so later Requests return only requests logged afterwards.
    void ClearLog() const { QFile(LogFile()).resize(0); }

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    nlohmann::json m_ports;
    QString m_error;
};
