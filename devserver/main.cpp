// miruon-devserver: the service's web server as the agent and the updater see it, for the tests
// and for trying the suite out on one machine.
//
// It answers the sign-in (POST /mobile/desktop-token/, accounts from DATA/accounts.json), the
// reception report (GET /sms/redis-reception/), the version file and the setup program (from
// DATA/media/install/miruon/, streamed, HEAD included), the long poll of relayed messages
// (GET /sms/relayed-messages/, fed by "miruon-devserver queue" and POST /__devserver/messages)
// and small stand-ins for the member pages.
// An empty data folder is given a demo account and the suite's version file. Every request gets
// one line on standard output and, for end-to-end tests, one JSON record in DATA/requests.log
// and in GET /__devserver/requests; passwords are recorded by length only. Requests it cannot
// make sense of, or that exceed its limits, get a 4xx answer and never stop it, nor keep it from
// answering others. --help lists the details.

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devserver/AccountFile.h"
#include "devserver/DemoData.h"
#include "devserver/GuardedServer.h"
#include "devserver/ListeningSocket.h"
#include "devserver/MediaFolder.h"
#include "devserver/MessageQueues.h"
#include "devserver/Options.h"
#include "devserver/Outbox.h"
#include "devserver/QueueCommand.h"
#include "devserver/RequestRecorder.h"
#include "devserver/Routes.h"
#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"

using namespace devserver;

namespace {

constexpr int kUsageError = 2;
constexpr int kStartError = 1;
// The sign-in form is tiny; a large body is a mistake or an attack, answered with 413.
constexpr size_t kPayloadLimit = 1 << 20;
// Connections served at once; each holds a thread, a socket and at most one file.
constexpr size_t kConnectionLimit = 256;

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "miruon-devserver: %s\n", message.c_str());
    return code;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

ConnectionLimits connectionLimits() {
    ConnectionLimits limits;
    // Room for the chunk framing of a body at the limit, and for skipping one over it.
    limits.bodyBytes = 2 * kPayloadLimit;
    return limits;
}

void configure(httplib::Server& server, RequestRecorder& recorder) {
    server.set_payload_max_length(kPayloadLimit);
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // httplib checks the limit against a Content-Length only.
        if (response.status == 400 && isOverBodyLimit())
            response.status = 413;
        if (response.body.empty() && !response.has_header("Content-Length")) {
            response.set_content("error " + std::to_string(response.status) + '\n',
                                 "text/plain; charset=utf-8");
        }
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "miruon-devserver: request failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "miruon-devserver: request failed\n");
            }
            response.status = 500;
        });
    // Runs before the answer is written, so a client never sees its answer before the record.
    server.set_post_routing_handler(
        [&recorder](const httplib::Request& request, httplib::Response& response) {
            recorder.record(request, response, request.path != kRequestsPath);
        });
}

// The version record that the build put into this program, as into the suite's programs.
std::string ownVersion() {
    platform::FileVersionInfo info;
    return platform::readFileVersion(platform::modulePath(), info)
               ? platform::formatFileVersion(info).toStdString()
               : std::string();
}

std::string hostForUrl(const std::string& address) {
    return address.find(':') == std::string::npos ? address : '[' + address + ']';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "queue")
        return runQueueCommand(std::vector<std::string>(argv + 2, argv + argc));
    std::string error;
    const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
        return fail(kUsageError, error + " (see --help)");
    if (options->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    const std::string version = ownVersion();
    if (version.empty())
        return fail(kStartError, "cannot read this program's version record");
    if (options->version) {
        std::printf("miruon-devserver %s\n", version.c_str());
        return 0;
    }
    if (!isFolder(options->dataFolder))
        return fail(kUsageError, "the data folder " + options->dataFolder + " does not exist");
    // Before the requests log lands in it.
    const bool newDataFolder = isEmptyFolder(options->dataFolder);

    const AccountFile accounts(options->dataFolder + "/accounts.json");
    std::vector<Account> loaded;
    if (!accounts.load(loaded, error))
        return fail(kUsageError, error);
    const std::string logPath =
        options->requestsLog.empty() ? options->dataFolder + "/requests.log" : options->requestsLog;
    RequestRecorder recorder(logPath);
    if (!recorder.isOpen())
        return fail(kUsageError, "cannot write " + logPath);
    const MediaFolder media(options->dataFolder,
                            {{"media/install/miruon/MiruonSetup.exe",
                              {options->setupRate, !options->setupWithoutLength}}});
    const Outbox outbox(options->dataFolder);
    MessageQueues queues(outbox);
    const Routes routes(accounts, media, recorder, outbox, queues);

    // Signals are taken by one thread with sigwait, which can stop the server safely; every
    // thread started from here on inherits the blocked mask.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const auto server = GuardedServer::make(
        options->certificateFile, options->keyFile, connectionLimits(), kConnectionLimit,
        [&recorder](const httplib::Request& request, const httplib::Response& response) {
            recorder.record(request, response, true);
        });
    if (!server->http().is_valid())
        return fail(kStartError, "cannot load the certificate or the key");
    configure(server->http(), recorder);
    routes.install(server->http());

    platform::UniqueFd listening = listenOn(options->address, options->port, error);
    if (!listening.valid())
        return fail(kStartError, error);
    const int port = boundPort(listening.get());
    std::vector<std::string> demoData;
    if (newDataFolder && !writeDemoData(options->dataFolder, version, demoData, error))
        return fail(kStartError, error);
    std::printf("listening on %s://%s:%d\n", options->certificateFile.empty() ? "http" : "https",
                hostForUrl(options->address).c_str(), port);
    for (const std::string& line : demoData)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);

    std::atomic<bool> listenEnded = false;
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Polls that wait hold connections, which the server's stop waits for.
        queues.stop();
        // stop() only reaches a server that has entered its accept loop.
        while (!listenEnded && !server->http().is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!listenEnded)
            server->http().stop();
    });
    const bool listened = server->serve(std::move(listening));
    listenEnded = true;
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    if (!listened)
        return fail(kStartError, "the server stopped on an error");
    std::printf("stopped\n");
    return 0;
}
