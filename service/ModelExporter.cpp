/*
 * Turns scene text into the bytes of a model by running a separate program in a fresh temporary
 * folder. Build writes scene.json there, RunProgram starts the program, waits for it and reports
 * its exit status, and Build then checks and reads model.glb. The two processes exchange their
 * data through files in that folder, which Build deletes after a good or a failed run alike. A
 * failed write, run or read makes Build return false with a reason in error.
 */
#include "service/ModelExporter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The bare name is the fallback when the link cannot be read. posix_spawn does no PATH search, so
// that name is then taken relative to the working directory.
std::string BesideThisProgram(const std::string& name) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? name : (self.parent_path() / name).string();
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing here turns a full disk into false before the exporter could read a cut-off scene.
    return static_cast<bool>(out.flush());
}

// The last line the exporter wrote to its error stream: its reason.
std::string LastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

}  // namespace

ModelExporter::ModelExporter(Options options) : _options(std::move(options)) {
    if (_options.program.empty()) _options.program = BesideThisProgram("skarvo");
}

bool ModelExporter::Build(const std::string& sceneData, std::string& glb, std::string& error) const {
    std::string pattern = (std::filesystem::temp_directory_path() / "skarvo-model-XXXXXX").string();
    // mkdtemp fills in the X's in place and makes a folder only this user can enter. From here on
    // the branches set ok and error instead of returning, so that remove_all below is reached.
    if (!mkdtemp(pattern.data())) {
        error = "no temporary folder";
        return false;
    }
    const std::string folder = pattern;
    bool ok = false;
    if (!WriteText(folder + "/scene.json", sceneData)) {
        error = "cannot write the scene for the exporter";
    } else if (RunProgram(folder, error) == 0) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(folder + "/model.glb", ec);
        // Exit status 0 does not prove that a file was written, and size means nothing while ec is
        // set. The limit is tested before reading, so an oversized model is not loaded into
        // memory; one of exactly maxBytes passes.
        if (ec) {
            error = "the exporter wrote no model";
        } else if (static_cast<long long>(size) > _options.maxBytes) {
            error = "the model is larger than " + std::to_string(_options.maxBytes) + " bytes";
        } else {
            std::ifstream in(folder + "/model.glb", std::ios::binary);
            glb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ok = glb.size() == size;
            if (!ok) error = "cannot read the model";
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return ok;
}

// The exporter's exit status, or -1 when it could not run or ran too long.
int ModelExporter::RunProgram(const std::string& folder, std::string& error) const {
    std::vector<std::string> args = {_options.program};
    if (!_options.contentDir.empty()) args.insert(args.end(), {"--content", _options.contentDir});
    args.insert(args.end(),
                {"--demo-room", "--scene-file", folder + "/scene.json", "--export-model", folder + "/model.glb"});
    // These pointers lead into the strings of args, so args must not change once they are taken;
    // the same holds for env and envp.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its settings and caches go into the temporary folder, not the service's home.
    std::vector<std::string> env = {"HOME=" + folder, "XDG_CONFIG_HOME=" + folder, "XDG_CACHE_HOME=" + folder,
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    // A file rather than a pipe: a talkative exporter cannot block on a full pipe while the loop
    // below only polls for its exit.
    const std::string errors = folder + "/errors.txt";
    posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        error = "cannot run " + _options.program;
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(_options.timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child, so no zombie stays behind and it has
            // stopped writing before Build deletes the folder.
            waitpid(pid, &status, 0);
            error = "the exporter took longer than " + std::to_string(_options.timeoutSeconds) + " s";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    const std::string reason = LastLine(errors);
    error = "the exporter failed" + (reason.empty() ? std::string() : ": " + reason);
    // A child ended by a signal has no exit status, hence -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
