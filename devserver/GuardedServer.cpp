/*
 * Runs httplib's server with its connection handling replaced. httplib accepts a socket and queues
 * it on ConnectionThreads; on that thread process_and_close_socket wraps it in a Transport and a
 * Connection, and serveConnection loops over its requests. Each head is read by the Connection
 * first, and only a complete one goes on to httplib's process_request. A head that breaks a limit
 * is answered here instead, and passed to the recorder, since httplib never sees it. One template
 * covers plain and TLS, and make picks between them.
 */
#include "devserver/GuardedServer.h"

#include <type_traits>

#include "devserver/ConnectionThreads.h"

namespace devserver {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
        case 408:
            return "Request Timeout";
        case 414:
            return "URI Too Long";
        // Stands for 431, the one other status that refusalStatus gives.
        default:
            return "Request Header Fields Too Large";
    }
}

// The request line, as far as it goes, and the answer of a refused request.
void describeRefusal(std::string_view requestLine, int status, httplib::Request& request,
                     httplib::Response& response) {
    // For "GET /a?b HTTP/1.1" the method is GET, the target "/a?b" and the path "/a". A line cut
    // off before its second blank gives what there is of the target; one without any blank leaves
    // all three empty.
    const size_t methodEnd = requestLine.find(' ');
    if (methodEnd != std::string_view::npos) {
        request.method = requestLine.substr(0, methodEnd);
        const std::string_view rest = requestLine.substr(methodEnd + 1);
        request.target = rest.substr(0, rest.find(' '));
        request.path =
            httplib::detail::decode_url(request.target.substr(0, request.target.find('?')), false);
    }
    response.status = status;
    response.set_content("error " + std::to_string(status) + '\n', "text/plain; charset=utf-8");
}

// Written out by hand because httplib's own response writer is not involved. The length is taken
// from the body that describeRefusal set, so that must run first.
std::string answerText(const httplib::Response& response) {
    return "HTTP/1.1 " + std::to_string(response.status) + ' ' + reasonPhrase(response.status) +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body;
}

int refusalStatus(Connection::Head head) {
    switch (head) {
        case Connection::Head::TimedOut:
            return 408;
        case Connection::Head::RequestLineTooLong:
            return 414;
        case Connection::Head::TooLarge:
            return 431;
        default:
            // No answer is due: serveConnection then just drops the connection.
            return 0;
    }
}

// Inherits from httplib's server to reach its protected members: the listening socket and the
// hooks that take over a connection. Members of Base need `this->`, as Base depends on the
// template argument.
template <class Base>
class GuardedServerOf final : public Base, public GuardedServer {
public:
    template <typename... Arguments>
    GuardedServerOf(const ConnectionLimits& limits, size_t connectionLimit,
                    RefusalRecorder recorder, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...),
          m_limits(limits),
          m_recorder(std::move(recorder)) {
        // httplib owns the queue it is given.
        this->new_task_queue = [connectionLimit] { return new ConnectionThreads(connectionLimit); };
        // What httplib announces in its Keep-Alive header.
        this->set_keep_alive_max_count(limits.requestsPerConnection);
        this->set_keep_alive_timeout(
            std::chrono::duration_cast<std::chrono::seconds>(limits.idleTimeout).count());
    }

    httplib::Server& http() override { return *this; }

    bool serve(platform::UniqueFd listening) override {
        // httplib owns the descriptor from here on. Setting it directly stands in for httplib's
        // own bind step, which listen_after_bind expects to have happened.
        this->svr_sock_ = listening.release();
        return this->listen_after_bind();
    }

private:
    // httplib's stop() sets the listening socket to INVALID_SOCKET, so this turns true without a
    // flag of our own.
    bool isStopping() const { return this->svr_sock_ == INVALID_SOCKET; }

    bool process_and_close_socket(socket_t socket) override {
        // Takes ownership before anything can fail, so that the socket has an owner on each way
        // out.
        platform::UniqueFd owned(socket);
        std::unique_ptr<Transport> transport;
        // Must be `if constexpr`: the plain server has no ssl_context(), so the TLS branch would
        // not compile for it.
        if constexpr (std::is_base_of_v<httplib::SSLServer, Base>)
            transport = Transport::tls(this->ssl_context(), std::move(owned));
        else
            transport = Transport::plain(std::move(owned));
        if (!transport)
            return false;
        Connection connection(std::move(transport), m_limits, [this] { return isStopping(); });
        serveConnection(connection);
        return true;
    }

    void serveConnection(Connection& connection) {
        if (!connection.handshake())
            return;
        for (size_t served = 0; served < m_limits.requestsPerConnection; ++served) {
            const Connection::Head head = connection.readHead();
            if (head != Connection::Head::Complete) {
                if (const int status = refusalStatus(head))
                    refuse(connection, status);
                return;
            }
            // Settled before the request is processed, because httplib needs it to announce in the
            // answer that the connection closes. With requestsPerConnection at 3, the request with
            // served == 2 is the last.
            const bool last = served + 1 == m_limits.requestsPerConnection || isStopping();
            bool closed = false;
            // Past the body limit, the stream no longer stands at the start of a request.
            if (!this->process_request(connection, last, closed, nullptr) || closed || last ||
                connection.isOverBodyLimit()) {
                break;
            }
        }
        connection.close();
    }

    void refuse(Connection& connection, int status) {
        httplib::Request request;
        httplib::Response response;
        describeRefusal(connection.requestLine(), status, request, response);
        // Runs on the connection's own thread, so the recorder must stand being called by several
        // threads at once.
        if (m_recorder)
            m_recorder(request, response);
        connection.refuse(answerText(response));
    }

    const ConnectionLimits m_limits;
    const RefusalRecorder m_recorder;
};

}  // namespace

std::unique_ptr<GuardedServer> GuardedServer::make(const std::string& certificateFile,
                                                   const std::string& keyFile,
                                                   const ConnectionLimits& limits,
                                                   size_t connectionLimit,
                                                   RefusalRecorder recorder) {
    // Without a certificate the key file is ignored and the server is plain.
    if (certificateFile.empty()) {
        return std::make_unique<GuardedServerOf<httplib::Server>>(limits, connectionLimit,
                                                                  std::move(recorder));
    }
    return std::make_unique<GuardedServerOf<httplib::SSLServer>>(
        limits, connectionLimit, std::move(recorder), certificateFile.c_str(), keyFile.c_str());
}

// Works through the Connection registered for the calling thread, so it must be asked on the
// thread that answers the request; on a thread without one it is false.
bool isOverBodyLimit() {
    const Connection* connection = Connection::ofThisThread();
    return connection && connection->isOverBodyLimit();
}

}  // namespace devserver
