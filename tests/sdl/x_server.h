// An X server of a test's own: Xvfb on a display it picks itself among the
// free ones and names on a pipe once it accepts clients. Several tests may
// start one at the same moment; a start that does not come through (two
// servers racing for one display, a read cut short by a signal) is tried
// again. Stands on POSIX processes and pipes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

// The program `name` as found on PATH; empty when it is not there.
inline std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N" once started
    std::string failure;  // why it did not start
};

inline void stopXServer(XServer& server) {
    if (server.pid <= 0) return;
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
}

// The display number Xvfb writes on `fd`, read until its line end; empty
// when none came within `seconds`.
inline std::string readDisplayNumber(int fd, int seconds) {
    std::string number;
    pollfd ready = {fd, POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        int polled = poll(&ready, 1, seconds * 1000);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[16];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        number.append(buffer, size_t(got));
    }
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    return number;
}

inline XServer startXServerOnce(const std::string& program, const char* screen) {
    XServer server;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        server.failure = "no pipe";
        return server;
    }
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        std::string fd = std::to_string(pipeFds[1]);
        execlp(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        server.failure = "cannot start " + program;
        return server;
    }
    server.pid = child;
    std::string number = readDisplayNumber(pipeFds[0], 10);
    close(pipeFds[0]);
    if (number.empty()) {
        stopXServer(server);
        server.failure = program + " did not report a display within 10 s";
        return server;
    }
    server.display = ":" + number;
    return server;
}

// `screen` as Xvfb takes it, e.g. "1024x768x24".
inline XServer startXServer(const std::string& program, const char* screen) {
    XServer server;
    for (int attempt = 0; attempt < 3; attempt++) {
        server = startXServerOnce(program, screen);
        if (!server.display.empty()) break;
    }
    return server;
}
