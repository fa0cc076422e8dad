#pragma once

#include <QString>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <thread>

// A cpp-httplib server on 127.0.0.1 and a free port, served by its own thread while the
// object lives. Routes are set on server() before start().
class LocalServer
{
public:
    LocalServer() : m_server(std::make_unique<httplib::Server>()) {}
    LocalServer(const QString &certFile, const QString &keyFile)
        : m_server(std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                        keyFile.toLocal8Bit().constData())),
          m_https(true)
    {
    }
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    httplib::Server &server() { return *m_server; }

    // On a free port, or on _port when given (false when it is taken).
    bool start(int _port = 0)
    {
        if (!m_server->is_valid())
            return false;
        if (_port > 0)
            m_port = m_server->bind_to_port("127.0.0.1", _port) ? _port : -1;
        else
            m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() only works on a running server: wait until the thread has it running.
        for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_server->is_running();
    }

    void stop()
    {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    int port() const { return m_port; }
    // "http://127.0.0.1:port/" (or https), with the host given.
    QString baseUrl(const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("%1://%2:%3/")
            .arg(m_https ? QStringLiteral("https") : QStringLiteral("http"), host)
            .arg(m_port);
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_https = false;
    int m_port = 0;
    std::thread m_thread;
};
