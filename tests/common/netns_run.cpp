// netns-run COMMAND [ARGUMENT...]
//
// Runs COMMAND in a network namespace of its own that has only loopback (up), and lets the
// caller bring an interface with an address up and down inside it: for end-to-end tests of a
// program that must notice the network going and coming back.
//
// Standard input takes one word a line:
//   up     the veth pair orv0/orv1 up, with 10.77.0.1/24 on orv0 (made on first use)
//   down   both ends down
// Standard output carries only the answers: first "started <pid>" (COMMAND's process id), then
// for each word the same word once the change is made, or "error <reason>". COMMAND's standard
// output goes to standard error, and its standard input is /dev/null.
//
// SIGTERM, SIGINT and SIGHUP are passed on to COMMAND. The exit status is COMMAND's, 128 + the
// signal that ended it, or 77 when the machine refuses a namespace (the reason on standard
// error), so that a test can skip.
//
// 127.0.0.1 inside is not the host's: a server that COMMAND must reach runs in the namespace
// too, started with `nsenter --net=/proc/<pid of netns-run>/ns/net SERVER...`. X11 and D-Bus
// reach COMMAND through their socket files (abstract sockets belong to a namespace).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "tests/common/NetworkNamespace.h"

extern char** environ;

namespace {

constexpr int kRefused = 77;
volatile sig_atomic_t g_command = 0;

void passOn(int signal) {
    if (g_command > 0)
        ::kill(g_command, signal);
}

void answer(const std::string& line) {
    const std::string text = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

std::string obey(const std::string& word) {
    std::string error;
    bool done = false;
    if (word == "up")
        done = testenv::bringTestInterfaceUp(&error);
    else if (word == "down")
        done = testenv::takeTestInterfaceDown(&error);
    else
        error = "unknown word \"" + word + "\"";
    if (done)
        return word;
    for (char& c : error) {
        if (c == '\n')
            c = ' ';
    }
    return "error " + error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        ::fprintf(stderr, "usage: netns-run COMMAND [ARGUMENT...]\n");
        return 2;
    }
    testenv::NetworkNamespace space;
    if (!space.entered()) {
        ::fprintf(stderr, "netns-run: %s\n", space.refusal().c_str());
        return kRefused;
    }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t command = -1;
    const int spawned = ::posix_spawnp(&command, argv[1], &actions, nullptr, argv + 1, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::fprintf(stderr, "netns-run: cannot start %s: %s\n", argv[1], std::strerror(spawned));
        return 127;
    }
    g_command = command;
    struct sigaction action {};
    action.sa_handler = &passOn;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    answer("started " + std::to_string(command));

    // A process descriptor becomes readable when COMMAND ends, so one poll waits for both;
    // a kernel without them (before 5.3) gets a look every 100 ms.
    const int exited = int(::syscall(SYS_pidfd_open, command, 0));
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {exited, POLLIN, 0}};
    std::string pending;
    int status = 0;
    for (;;) {
        if (::poll(watched, 2, exited >= 0 ? -1 : 100) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents || (exited < 0 && ::waitpid(command, &status, WNOHANG) == command))
            break;
        if (!watched[0].revents)
            continue;
        char buffer[256];
        const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (length <= 0) {
            watched[0].fd = -1;  // no more words; wait for COMMAND alone
            continue;
        }
        pending.append(buffer, size_t(length));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string word = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!word.empty())
                answer(obey(word));
        }
    }
    while (::waitpid(command, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
