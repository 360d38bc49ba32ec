// skarvo-service: the reference web service of the configurator.
//   skarvo-service [serve] [--config FILE] [--port N] [--bind ADDRESS] [--database PATH]
//   skarvo-service import --catalogue DIR [--config FILE] [--database PATH]

#include "platform/system/Log.h"
#include "platform/system/TokenHash.h"
#include "service/ServiceSettings.h"
#include "service/SkarvoService.h"

#include <curl/curl.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// jemalloc: freed pages go back to the system within a second, from a
// background thread, instead of staying with the process after a burst.
extern "C" {
// jemalloc finds this variable by its unmangled name, hence the C linkage. The pointer itself must
// stay non-const: a const variable at namespace scope has internal linkage in C++, and the
// allocator would no longer see the string.
const char* malloc_conf = "background_thread:true,dirty_decay_ms:1000,muzzy_decay_ms:0,narenas:4";
}

namespace {

// Every idle connection is a descriptor; take all the system allows.
void RaiseDescriptorLimit() {
    rlimit limit{};
    // Only the soft limit moves, up to the hard one, which needs no privilege: 1024 of 4096
    // becomes 4096. If either call fails, the process carries on with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void Usage(FILE* out) {
    std::fputs(
        "usage: skarvo-service [serve] [--config FILE] [--port N] [--bind ADDRESS] [--database PATH]\n"
        "       skarvo-service import --catalogue DIR [--config FILE] [--database PATH]\n"
        "Settings also come from SKARVO_SERVICE_* environment variables (see service/README.md).\n",
        out);
}

// An empty text means the option was not given, so LoadSettings leaves the loaded setting alone.
// The port stays text here and is converted there, where a bad number can be reported.
struct Arguments {
    bool help = false;
    std::string command = "serve";
    std::string config;
    std::string catalogue;
    std::string port;
    std::string bind;
    std::string database;
};

bool Parse(int argc, char** argv, Arguments& out) {
    int i = 1;
    // A first argument without a dash is the command: "import --port 80" starts its flags at index
    // 2, while "--port 80" keeps "serve" and starts at 1. The name itself is checked only after
    // the loop.
    if (i < argc && argv[i][0] != '-') out.command = argv[i++];
    for (; i < argc; ++i) {
        std::string flag = argv[i];
        // Help ends the parse at once, so it is answered even after an unknown command, but not
        // after a flag that was already refused.
        if (flag == "--help" || flag == "-h") {
            out.help = true;
            return true;
        }
        // Each flag from here on needs a value, and the next argument is taken as it stands, even
        // with a leading dash. When a flag is repeated, the last value wins.
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        if (flag == "--config")
            out.config = value;
        else if (flag == "--catalogue")
            out.catalogue = value;
        else if (flag == "--port")
            out.port = value;
        else if (flag == "--bind")
            out.bind = value;
        else if (flag == "--database")
            out.database = value;
        else
            return false;
    }
    return out.command == "serve" || out.command == "import";
}

// Command-line values are laid over what Load filled in, and Validate runs last so that it judges
// the merged result.
bool LoadSettings(const Arguments& args, ServiceSettings& settings) {
    std::string config = args.config;
    if (config.empty())
        if (const char* env = std::getenv("SKARVO_SERVICE_CONFIG")) config = env;
    std::string error;
    if (!ServiceSettings::Load(config, settings, error)) {
        Log::Error(error);
        return false;
    }
    if (!args.port.empty()) {
        char* end = nullptr;
        long port = std::strtol(args.port.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "80a" leaves end at "a" and is
        // refused.
        if (!end || *end != '\0') {
            Log::Error("--port must be a number");
            return false;
        }
        settings.port = static_cast<int>(port);
    }
    if (!args.bind.empty()) settings.bindAddress = args.bind;
    if (!args.database.empty()) settings.databasePath = args.database;
    if (!settings.Validate(error)) {
        Log::Error("settings: " + error);
        return false;
    }
    return true;
}

int Serve(const ServiceSettings& settings) {
    // Signals are taken by one waiting thread; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask, so it must be set before the service or the stopper starts
    // one. A thread with SIGTERM unblocked could take the signal with its default action, ending
    // the process without Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SkarvoService service(settings);
    std::string error;
    if (!service.Prepare(error)) {
        Log::Error(error);
        return 1;
    }
    int port = service.Bind(error);
    if (port < 0) {
        Log::Error(error);
        return 1;
    }
    // Started only after Prepare and Bind succeed: an early return with this thread unjoined would
    // call std::terminate. It holds the service by reference, so it must be joined before the
    // service is destroyed.
    std::thread stopper([&service, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        service.Stop();
    });
    Log::Info(std::string("text container hash method ") + TokenHash::MethodName(settings.textHashMethod) + ", path " +
              settings.textPath + ", mail by " + (settings.smtpUrl.empty() ? "outbox" : "smtp"));
    std::printf("skarvo-service listening on http://%s:%d\n", settings.bindAddress.c_str(), port);
    // Into a pipe or file stdout is fully buffered; without the flush, whoever waits for this line
    // might not see it until exit.
    std::fflush(stdout);
    service.Serve();
    // Serve also ends when the server fails; wake the stopper in that case.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // If a stop signal was already taken, the extra SIGTERM stays blocked and does not end the
    // process.
    stopper.join();
    Log::Info("stopped");
    return 0;
}

}  // namespace

// Exit codes: 0 for success or help, 1 when serving or importing fails, 2 for bad arguments or
// settings.
int main(int argc, char** argv) {
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    Log::SetTimestamps(true);
    // libcurl's global set-up is not thread-safe: done before any thread starts.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    RaiseDescriptorLimit();
    Arguments args;
    if (!Parse(argc, argv, args)) {
        Usage(stderr);
        return 2;
    }
    if (args.help) {
        Usage(stdout);
        return 0;
    }
    ServiceSettings settings;
    if (!LoadSettings(args, settings)) return 2;
    if (args.command == "import") {
        if (args.catalogue.empty()) {
            Usage(stderr);
            return 2;
        }
        std::string error;
        if (!SkarvoService::ImportCatalogue(settings, args.catalogue, error)) {
            Log::Error("import failed, nothing changed: " + error);
            return 1;
        }
        return 0;
    }
    return Serve(settings);
}
