#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include "devserver/Connection.h"
#include "platform/files/UniqueFd.h"

namespace devserver {

// httplib's server, plain or TLS, with every connection served under ConnectionLimits.
//
// httplib 0.11 cannot bound a request's head: it limits the length of a line, not how many there
// are, and waits for each line anew, on a pool of one thread per core. Its read timeout is per
// line and its keep-alive count per connection, so neither helps; its pre-routing handler runs
// once the head has been read whole; a larger pool only raises the number of dawdling clients
// it takes. So each connection gets a thread of its own (ConnectionThreads, up to a limit), and a
// Connection reads every head within its bounds and deadline before httplib parses it, and caps
// what a body may read; httplib still parses, routes and answers.
class GuardedServer {
public:
    // What a request that was refused before httplib saw it is recorded as.
    using RefusalRecorder = std::function<void(const httplib::Request&, const httplib::Response&)>;

    virtual ~GuardedServer() = default;

    virtual httplib::Server& http() = 0;
    // Serves the listening socket until http().stop(); false when the socket fails.
    virtual bool serve(platform::UniqueFd listening) = 0;

    // TLS when `certificateFile` is given; check http().is_valid().
    static std::unique_ptr<GuardedServer> make(const std::string& certificateFile,
                                               const std::string& keyFile,
                                               const ConnectionLimits& limits,
                                               size_t connectionLimit, RefusalRecorder recorder);
};

// Whether the request that httplib answers on this thread read past ConnectionLimits::bodyBytes
// (a chunked body or one without a length); httplib then answers 400, which means 413.
bool isOverBodyLimit();

}  // namespace devserver
