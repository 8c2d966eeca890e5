#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace testenv {

// A real HTTP(S) server on 127.0.0.1 and a free port, serving from its own thread. Register
// handlers on server() before start().
class HttpTestServer {
public:
    HttpTestServer() : m_server(std::make_unique<httplib::Server>()) {}
    HttpTestServer(const std::string& certificate, const std::string& key)
        : m_server(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str())),
          m_scheme("https") {}
    ~HttpTestServer() { stop(); }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    httplib::Server& server() { return *m_server; }

    void start(const std::string& host = "127.0.0.1") {
        m_host = host;
        m_port = m_server->bind_to_any_port(host.c_str());
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() only reaches a server that has entered its accept loop.
        for (int i = 0; i < 5000 && !m_server->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void stop() {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    int port() const { return m_port; }
    std::string url(const std::string& path) const {
        return m_scheme + "://" + m_host + ":" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::string m_scheme = "http";
    std::string m_host;
    int m_port = 0;
    std::thread m_thread;
};

// An address on which nothing listens: a port that was free a moment ago.
inline std::string unreachableUrl() {
    HttpTestServer probe;
    probe.start();
    const std::string url = probe.url("/");
    probe.stop();
    return url;
}

}  // namespace testenv
