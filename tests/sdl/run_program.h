// Runs a program as a child process with extra environment variables, in a
// given working directory, with a time limit, and collects its standard
// output, standard error and how it ended. For end-to-end tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    bool started = false;   // the child process was created
    bool timedOut = false;  // it was killed at the time limit
    bool exited = false;    // it ended by itself (exit or return from main)
    int status = -1;        // the exit status, when exited
    int signal = 0;         // the signal that ended it, if one did
    double seconds = 0;     // wall time from start to end
    std::string output;     // standard output
    std::string errors;     // standard error
};

using EnvironmentSettings = std::vector<std::pair<std::string, std::string>>;

namespace run_program_detail {

inline double monotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Runs in the child between fork and exec: only async-signal-safe calls
// and the environment set-up, then exec; 127 when anything fails.
[[noreturn]] inline void becomeProgram(const std::string& path, const std::vector<std::string>& arguments,
                                       const EnvironmentSettings& environment,
                                       const std::string& workingDirectory, int outputFd, int errorsFd) {
    if (dup2(outputFd, STDOUT_FILENO) < 0 || dup2(errorsFd, STDERR_FILENO) < 0) _exit(127);
    close(outputFd);
    close(errorsFd);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : environment) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
}

// Reads what is there; false at end of file.
inline bool drainPipe(int fd, std::string& into) {
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, size_t(got));
        return true;
    }
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

inline void recordEnd(int waitStatus, ProgramResult& result) {
    if (WIFEXITED(waitStatus)) {
        result.exited = true;
        result.status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.signal = WTERMSIG(waitStatus);
    }
}

}  // namespace run_program_detail

// Runs path with the arguments (not counting the program name), the current
// environment plus `environment` (a variable given an empty value is
// removed), in workingDirectory (empty: this one). After
// timeoutSeconds the child is killed and timedOut is set.
inline ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                                const EnvironmentSettings& environment, const std::string& workingDirectory,
                                double timeoutSeconds) {
    using namespace run_program_detail;
    ProgramResult result;
    int outputPipe[2], errorsPipe[2];
    if (pipe(outputPipe) != 0) return result;
    if (pipe(errorsPipe) != 0) {
        close(outputPipe[0]);
        close(outputPipe[1]);
        return result;
    }
    double start = monotonicSeconds();
    pid_t child = fork();
    if (child == 0) {
        close(outputPipe[0]);
        close(errorsPipe[0]);
        becomeProgram(path, arguments, environment, workingDirectory, outputPipe[1], errorsPipe[1]);
    }
    close(outputPipe[1]);
    close(errorsPipe[1]);
    if (child < 0) {
        close(outputPipe[0]);
        close(errorsPipe[0]);
        return result;
    }
    result.started = true;

    pollfd fds[2] = {{outputPipe[0], POLLIN, 0}, {errorsPipe[0], POLLIN, 0}};
    bool open[2] = {true, true};
    std::string* sinks[2] = {&result.output, &result.errors};
    double deadline = start + timeoutSeconds;
    while (open[0] || open[1]) {
        double left = deadline - monotonicSeconds();
        if (left <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) fds[i].fd = open[i] ? (i == 0 ? outputPipe[0] : errorsPipe[0]) : -1;
        int ready = poll(fds, 2, int(left * 1000) + 1);
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (open[i] && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                open[i] = drainPipe(fds[i].fd, *sinks[i]);
        }
    }
    // A child that closed its output but lives on still gets its time limit.
    int waitStatus = 0;
    bool reaped = false;
    for (;;) {
        pid_t done = waitpid(child, &waitStatus, WNOHANG);
        if (done == child) {
            reaped = true;
            break;
        }
        if (done < 0 && errno != EINTR) break;
        if (!result.timedOut && monotonicSeconds() >= deadline) {
            result.timedOut = true;
            kill(child, SIGKILL);
        }
        usleep(5000);
    }
    if (reaped) recordEnd(waitStatus, result);
    result.seconds = monotonicSeconds() - start;
    close(outputPipe[0]);
    close(errorsPipe[0]);
    return result;
}
