#include "platform/process.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

QString FindProgramOnPath(const QString &name) {
    return QStandardPaths::findExecutable(name);
}

ProgramResult RunProgramAndWait(const QString &program, const QStringList &arguments,
                                const QList<QPair<QString, QString>> &environment, const QStringList &unset,
                                const std::function<void(qint64 pid)> &started) {
    ProgramResult result;
    const QString path = program.contains(u'/') ? program : FindProgramOnPath(program);
    if (path.isEmpty()) return result;

    // Everything the child needs is built before the fork: after it only exec-safe calls run.
    std::vector<std::string> argStrings;
    argStrings.push_back(QFile::encodeName(path).toStdString());
    for (const QString &argument : arguments)
        argStrings.push_back(argument.toUtf8().toStdString());
    std::map<std::string, std::string> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const std::size_t eq = text.find('=');
        if (eq != std::string::npos) variables[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const QString &name : unset)
        variables.erase(name.toStdString());
    for (const auto &[name, value] : environment)
        variables[name.toStdString()] = value.toUtf8().toStdString();
    std::vector<std::string> envStrings;
    for (const auto &[name, value] : variables)
        envStrings.push_back(name + '=' + value);
    std::vector<char *> argv, envp;
    for (std::string &s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string file = argStrings.front();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    // Closed by a successful exec; carries errno when the exec fails.
    int execFds[2];
    if (::pipe2(execFds, O_CLOEXEC) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::close(execFds[0]);
        ::close(execFds[1]);
        if (nullFd >= 0) ::close(nullFd);
        return result;
    }
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127); // the caller died before the line above
        if (nullFd >= 0) ::dup2(nullFd, 0);
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        // Database files and sockets of the caller stay out of the helper.
        int report = execFds[1];
        if (report < 3) report = ::fcntl(report, F_DUPFD_CLOEXEC, 3);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != report) ::close(fd);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(file.c_str(), argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::close(execFds[1]);
    if (nullFd >= 0) ::close(nullFd);
    int execError = 0;
    ssize_t got;
    while ((got = ::read(execFds[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(execFds[0]);
    result.started = got == 0;
    if (result.started && started) started(qint64(child));
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            // A helper that talks without end cannot fill the memory: keep the last part.
            result.output.append(buffer, n);
            if (result.output.size() > (1 << 20)) result.output.remove(0, result.output.size() - (1 << 19));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool StartDetachedProgram(const QString &program, const QStringList &arguments, int delaySeconds) {
    const QFileInfo file(program);
    if (!file.isAbsolute() || !file.isFile() || !file.isExecutable()) return false;
    if (delaySeconds <= 0) return QProcess::startDetached(program, arguments, file.absolutePath());

    // Everything the waiting process needs is made before the fork: after it only calls that
    // are safe in a forked copy of a threaded process (nanosleep, chdir, close_range, execv).
    std::vector<std::string> texts{QFile::encodeName(program).toStdString()};
    for (const QString &argument : arguments)
        texts.push_back(QFile::encodeName(argument).toStdString());
    std::vector<char *> argv;
    for (std::string &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string folder = QFile::encodeName(file.absolutePath()).toStdString();

    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The middle process leaves at once, so the one that waits belongs to init, not to us.
        ::setsid();
        const pid_t waiter = ::fork();
        if (waiter != 0) ::_exit(waiter > 0 ? 0 : 1);
        timespec left{delaySeconds, 0};
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
        ::close_range(3, ~0U, 0);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
