/*
 * Runs a throwaway database server by calling a shell script, with one temporary folder as the
 * state shared by its commands. Starting leaves the server's address in a file there, which is
 * read once the script has exited; pausing, resuming and stopping pass the same folder. Databases
 * are created over an ordinary connection to a server's address.
 */
#include "TestPostgres.h"

#include "ServiceProcess.h"

#include "service/PgDatabase.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// A missing or empty file gives an empty string.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

TestPostgres::TestPostgres(const std::vector<std::string>& settings) : _state(ServiceProcess::MakeTempFolder()) {
    // After a failed start the address stays empty, which is how running() reports it.
    if (Script("start", _state, settings) == 0) _url = FirstLine(_state + "/url");
}

TestPostgres::~TestPostgres() {
    // Stop first: the script needs the folder that is deleted next.
    Script("stop", _state);
    // The error code form keeps remove_all from throwing a filesystem error out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_state, ec);
}

bool TestPostgres::Pause() {
    return Script("pause", _state) == 0;
}

bool TestPostgres::Resume() {
    return Script("resume", _state) == 0;
}

int TestPostgres::Script(const std::string& command, const std::string& state, const std::vector<std::string>& args) {
    const std::string script = std::string(SKARVO_SOURCE_DIR) + "/tests/support/postgres.sh";
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(script.c_str()), const_cast<char*>(command.c_str()),
                                const_cast<char*>(state.c_str())};
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(script.c_str(), argv.data());
        // Reached only if execv fails; _exit leaves the test process's exit handlers and buffered
        // output alone.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A script killed by a signal gives -1, so it never looks like success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TestPostgres::CreateDatabase(const std::string& adminUrl, const std::string& name) {
    // Capitals are refused too: unquoted, PostgreSQL would fold them to lower case and the lookup
    // would miss the database.
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        throw std::invalid_argument("database name " + name);
    PgDatabase admin(adminUrl);
    auto known = admin.Prepare("SELECT 1 FROM pg_database WHERE datname = ?1");
    known.Bind(1, name);
    // A database name cannot be a parameter; it is checked above.
    if (!known.Step()) admin.Execute("CREATE DATABASE " + name);
    // The name replaces what follows the last '/': ".../postgres" becomes ".../shop".
    return adminUrl.substr(0, adminUrl.rfind('/') + 1) + name;
}
