/*
 * Moves one thread into a fresh network namespace and configures it by feeding command batches to
 * the ip program. The constructor keeps a descriptor of the old namespace, which the destructor
 * needs to go back, so both must run on the same thread. The interface helpers only build command
 * text; runIpBatch writes it to a temporary file, runs ip on it from the calling thread and turns
 * the exit status into a result.
 */
#include "tests/common/NetworkNamespace.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace testenv {

namespace {

std::string describeErrno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

NetworkNamespace::NetworkNamespace() {
    // Namespaces belong to threads: /proc/self would name the main thread's, which may differ from
    // the caller's.
    m_original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_original < 0) {
        m_refusal = describeErrno("cannot open this thread's network namespace");
        return;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        m_refusal = describeErrno("the machine refuses a network namespace (unshare)");
        return;
    }
    // Set before loopback is brought up, so the destructor switches back even if that step fails;
    // entered() is still false then, because m_refusal has text.
    m_switched = true;
    std::string error;
    if (!runIpBatch("link set lo up\n", &error))
        m_refusal = "cannot bring loopback up in the new namespace: " + error;
}

NetworkNamespace::~NetworkNamespace() {
    // The namespace, with its interfaces, goes when nothing holds it any more.
    if (m_switched)
        ::setns(m_original, CLONE_NEWNET);
    if (m_original >= 0)
        ::close(m_original);
}

bool runIpBatch(const std::string& commands, std::string* error) {
    const char* folder = ::getenv("TMPDIR");
    // mkstemp replaces the six X's in place, so path afterwards holds the real name that ip reads
    // and unlink removes.
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/ip-batch-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        *error = describeErrno("cannot write the ip batch");
        return false;
    }
    const bool written = writeAll(fd, commands);
    ::close(fd);
    int status = -1;
    bool ran = false;
    if (written) {
        // posix_spawn runs the program from the calling thread, so in its namespace. Its
        // output goes to standard error: netns-run answers on standard output.
        const char* argv[] = {"ip", "-batch", path.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        pid_t pid = -1;
        const int spawned =
            ::posix_spawnp(&pid, "ip", &actions, nullptr, const_cast<char**>(argv), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned == 0) {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ran = true;
        } else {
            // posix_spawnp returns its error code, while describeErrno reads errno.
            errno = spawned;
            *error = describeErrno("cannot start ip (iproute2)");
        }
    } else {
        *error = describeErrno("cannot write the ip batch");
    }
    ::unlink(path.c_str());
    // The number shown is the raw wait status, not the exit code: on Linux an exit code of 1
    // appears as 256.
    if (ran && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        *error = "ip -batch failed (status " + std::to_string(status) + ") on:\n" + commands;
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool bringTestInterfaceUp(std::string* error) {
    std::string commands;
    // Index 0 means that no such interface exists yet. Later calls send just the two "up" lines,
    // since adding orv0 a second time would make ip fail. The addrgenmode lines must come before
    // the links go up, because that is when the kernel would generate the link-local addresses.
    if (::if_nametoindex("orv0") == 0) {
        commands =
            "link add orv0 type veth peer name orv1\n"
            "link set orv0 addrgenmode none\n"
            "link set orv1 addrgenmode none\n"
            "address add 10.77.0.1/24 dev orv0\n";
    }
    commands += "link set orv0 up\nlink set orv1 up\n";
    return runIpBatch(commands, error);
}

bool takeTestInterfaceDown(std::string* error) {
    return runIpBatch("link set orv0 down\nlink set orv1 down\n", error);
}

}  // namespace testenv
