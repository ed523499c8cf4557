/*
 * Spawns a program with its three standard streams redirected, waits for it to end and gathers its
 * exit code and text. Output goes to files in a scratch folder, not through pipes, so a child that
 * writes a lot cannot block on a reader that is still waiting for it. The files are therefore read
 * only after waitpid has returned.
 */
#include "Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "PcxBuilder.h"

extern char** environ;

namespace tamrilo::test {

ProcessResult runProcess(const std::vector<std::string>& argv, Stdin stdinMode,
                         const std::string& stdinFile, const std::string& stdoutTarget) {
    // Each call needs a number of its own, as scratchDir empties a folder that already has the
    // name.
    static int counter = 0;
    const std::string dir = scratchDir("process-" + std::to_string(counter++));
    const std::string outPath = dir + "/out";
    const std::string errPath = dir + "/err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (stdinMode) {
        case Stdin::Null:
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            break;
        case Stdin::Closed:
            posix_spawn_file_actions_addclose(&actions, 0);
            break;
        case Stdin::File:
            posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
            break;
    }
    if (stdoutTarget == "closed") {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else {
        const std::string& target = stdoutTarget.empty() ? outPath : stdoutTarget;
        posix_spawn_file_actions_addopen(&actions, 1, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The pointers refer to the caller's strings, which outlive the spawn; the list must end in a
    // null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // The expected messages are the untranslated ones.
    std::vector<std::string> env{"LC_ALL=C"};
    // An inherited LC_ALL is left out so that the child finds only the value C.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LC_ALL=", 7) != 0) {
            env.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since a growing vector would move its strings.
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value here, not errno; a name without a slash is looked up in
    // PATH.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProcessResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = stdoutTarget.empty() ? readText(outPath) : std::string();
    result.err = readText(errPath);
    return result;
}

}  // namespace tamrilo::test
