#pragma once

#include <QByteArray>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <utility>

// Runs `action` in a child process, for what ends the program; returns the child's exit
// status (-1 if it did not exit normally) and what it wrote to standard error.
inline std::pair<int, QByteArray> RunInChild(const std::function<void()>& action)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        qFatal("pipe");
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        action();
        _exit(0);
    }
    close(pipeEnds[1]);
    QByteArray output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
