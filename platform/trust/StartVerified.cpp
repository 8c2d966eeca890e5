#include "platform/trust/StartVerified.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <vector>

#include "platform/files/ReadFully.h"
#include "platform/files/UniqueFd.h"
#include "platform/system/SystemError.h"

extern char** environ;

namespace platform::trust {

namespace {

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// A C argument vector, built before fork: the child may not allocate.
class ArgumentVector {
public:
    explicit ArgumentVector(const QStringList& arguments) {
        for (const QString& argument : arguments)
            m_storage.push_back(QFile::encodeName(argument));
        for (QByteArray& argument : m_storage)
            m_pointers.push_back(argument.data());
        m_pointers.push_back(nullptr);
    }

    char* const* get() const { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};

bool isScript(int fd) {
    char start[2] = {};
    return readFully(fd, start, 2, 0) == 2 && start[0] == '#' && start[1] == '!';
}

[[noreturn]] void reportAndExit(int pipe, int error) {
    [[maybe_unused]] const ssize_t n = ::write(pipe, &error, sizeof error);
    ::_exit(127);
}

// Dispositions set to "ignore" and blocked signals would pass through exec.
void resetSignals() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void execInGrandchild(int program, bool script, char* const* argv, int pipe) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
        reportAndExit(pipe, errno);
    if (grandchild > 0)
        ::_exit(0);
    resetSignals();
    ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    // fexecve of a close-on-exec descriptor works for ELF programs; an interpreter has to open
    // /dev/fd/N after the exec, so a script's copy stays open.
    if (script)
        ::fcntl(program, F_SETFD, 0);
    ::fexecve(program, argv, environ);
    reportAndExit(pipe, errno);
}

}  // namespace

bool startVerified(const VerifiedProgram& program, const QStringList& arguments, QString* error) {
    if (!program.verified())
        return fail(error,
                    QStringLiteral("the program is not verified: %1").arg(program.result().reason));
    if (arguments.isEmpty())
        return fail(error, QStringLiteral("the argument vector is empty"));
    const ArgumentVector argv(arguments);
    const bool script = isScript(program.sealedCopy());

    // The grandchild reports a failed exec through this pipe; it closes unwritten on success.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail(error, QStringLiteral("cannot start: %1").arg(systemErrorText()));
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);

    const pid_t child = ::fork();
    if (child < 0)
        return fail(error, QStringLiteral("cannot start: %1").arg(systemErrorText()));
    if (child == 0)
        execInGrandchild(program.sealedCopy(), script, argv.get(), writeEnd.get());
    writeEnd.reset();
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    int childError = 0;
    ssize_t n;
    while ((n = ::read(readEnd.get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    if (n != 0)
        return fail(error,
                    QStringLiteral("cannot start the program: %1")
                        .arg(n == sizeof childError ? systemErrorText(childError)
                                                    : QStringLiteral("no report from the child")));
    return true;
}

}  // namespace platform::trust
