#pragma once
// A save killed inside its write, as a crash or a kill of the program would
// cut it: a child process saves through the program's atomic writer under a
// file-size limit below the bytes, so the system ends it with SIGXFSZ in the
// middle of writing. What the kill leaves in the folder is the writer's own,
// whatever names it gives its temporary files.

#include "common/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace olvo::test {

// The names of the files the killed save left in the folder of `path`;
// empty when the child was not killed inside the save (`killed` false).
inline QStringList KillInsideSave(const QString& path, const QByteArray& bytes, bool* killed = nullptr)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    const QDir::Filters all = QDir::Files | QDir::Hidden | QDir::System;
    const QStringList before = folder.entryList(all);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlim_t limit = static_cast<rlim_t>(bytes.size() / 2);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        WriteFileAtomically(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child;
    const bool cut = ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    if (killed != nullptr) {
        *killed = cut;
    }
    QStringList left;
    if (cut) {
        for (const QString& name : folder.entryList(all)) {
            if (!before.contains(name)) {
                left << name;
            }
        }
    }
    return left;
}

} // namespace olvo::test
