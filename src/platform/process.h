#pragma once
// Running a helper program (pg_dump, pg_restore) and waiting for it, or starting one on its own.
// No shell is involved: the arguments reach the program as they are. Secrets go in the environment, which other users
// cannot read, never in the arguments, which they can (ps, /proc/<pid>/cmdline).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

struct ProgramResult {
    bool started = false; // the program was found and began to run
    int exitCode = -1;    // -1 when it did not end by itself (killed by a signal)
    QByteArray output;    // what it wrote to standard output and standard error, in order
};

// The full path of a program found on PATH, or "" when there is none.
QString FindProgramOnPath(const QString &name);

// Runs the program with this process's environment, the `environment` pairs set over it and the
// `unset` names removed, and waits for it to end. The program dies with this process, so a killed
// caller leaves no helper running on. `started` is called with the child's pid once it runs.
ProgramResult RunProgramAndWait(const QString &program, const QStringList &arguments,
                                const QList<QPair<QString, QString>> &environment = {},
                                const QStringList &unset = {},
                                const std::function<void(qint64 pid)> &started = {});

// Starts the program detached (it outlives us and is no child of ours) in its own folder,
// after delaySeconds when that is positive. True when it was started; with a delay, when the
// file is an executable and the waiting process was made.
bool StartDetachedProgram(const QString &program, const QStringList &arguments, int delaySeconds = 0);
