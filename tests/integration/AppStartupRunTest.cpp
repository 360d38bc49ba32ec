/*
 * Runs the desktop program as a child process against the reference service and judges it by its
 * exit status, its log and the files it leaves. RunApp builds the shell command and collects the
 * result, which the tests then search for expected messages and, in the start-up test, for
 * warnings and repeated lines. Each test starts its own service and makes a temporary folder named
 * after the process id, which its cases share as configuration folder, so what one run stores is
 * there for the next. The quote test also reads the text of the PDF it gets.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include <unistd.h>

#include "ServiceSession.h"
#include "support/PdfReader.h"

namespace {

namespace fs = std::filesystem;

struct AppRun {
    // The wait status from pclose, not the bare exit code: 0 means a normal exit with code 0, and
    // -1 remains when the command could not be started.
    int status = -1;
    std::string output;
    double seconds = 0;
};

// The desktop program without a display, against the service, in its own config folder.
AppRun RunApp(const ServiceSession& service, const fs::path& config, const std::string& args) {
    // An inherited SKARVO_PREFS is removed so that the caller's environment does not reach the
    // run. The closing 2>&1 matters because popen reads standard output only, and messages on
    // standard error would be missing from `output`.
    std::string command = "env -u SKARVO_PREFS XDG_CONFIG_HOME='" + config.string() +
                          "' SKARVO_SERVICE_BASE_ADDRESS='" + service.baseAddress() + "' SKARVO_TEXT_ADDRESS='" +
                          service.baseAddress() + "/app/getTexts.aspx' '" SKARVO_APP_EXE "' --content '" +
                          SKARVO_SOURCE_DIR "/content' " + args + " 2>&1";
    AppRun run;
    auto start = std::chrono::steady_clock::now();
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until the program closes its output, before pclose waits for it; waiting first
        // could leave the program stuck on a full pipe.
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            run.output.append(buffer, n);
        run.status = pclose(p);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// The lines logged as warnings or errors.
std::string Complaints(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    // A line counts only if the tag stands at its very start: "[error] x" is kept, "x [error]" is
    // not.
    while (std::getline(in, line))
        if (line.rfind("[warning]", 0) == 0 || line.rfind("[error]", 0) == 0) out += line + "\n";
    return out;
}

// The most often any one line appears.
std::pair<std::string, int> MostRepeated(const std::string& text) {
    std::map<std::string, int> counts;
    std::istringstream in(text);
    std::string line;
    // Only a higher count replaces the leader, so on a tie the line that got there first stays.
    // The lines a, b, a give {a, 2}; empty text gives an empty line and 0.
    std::pair<std::string, int> most{"", 0};
    while (std::getline(in, line))
        if (++counts[line] > most.second) most = {line, counts[line]};
    return most;
}

TEST(AppStartupRunTest, HeadlessRunsStopWhereTheUserIsAskedAndLogQuietly) {
#ifndef SKARVO_APP_EXE
    GTEST_SKIP() << "the desktop program is not built";
#else
    if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
    ServiceSession service;
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    fs::path folder = fs::temp_directory_path() / ("skarvo-run-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    struct Case {
        const char* args;
        const char* step;
    };
    // Without a country the run must stop at the selector; with one it gets as far as the splash.
    for (Case c : {Case{"--after ready", "country-selector"}, Case{"--country 2 --after ready", "splash"}}) {
        SCOPED_TRACE(c.args);
        fs::path shot = folder / "shot.png";
        // The shot of the previous case would otherwise satisfy the exists check below.
        fs::remove(shot);
        AppRun run = RunApp(service, folder,
                            std::string(c.args) + " --timeout 20 --size 800x600 --screenshot '" + shot.string() + "'");
        // Comes before the status check so that a machine without rendering skips the test instead
        // of failing it.
        if (run.output.find("cannot render") != std::string::npos) GTEST_SKIP() << "no headless rendering here";
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("start-up at \"") + c.step + "\""), std::string::npos) << run.output;
        EXPECT_TRUE(fs::exists(shot));
        // A clean start of the demo catalogue has nothing to complain about.
        EXPECT_EQ(Complaints(run.output), "");
        auto [line, count] = MostRepeated(run.output);
        EXPECT_LE(count, std::max(1.0, std::ceil(run.seconds))) << line << "\n" << run.output;
    }
    // --country never stores a choice.
    EXPECT_FALSE(fs::exists(folder / "skarvo" / "settings.json") &&
                 fs::file_size(folder / "skarvo" / "settings.json") > 2);
    fs::remove_all(folder);
#endif
}

// --quote without a window: a priced quote of a furnished room, or the reason
// it cannot be one and no file.
TEST(AppStartupRunTest, HeadlessQuoteIsPricedOrSaysWhyNot) {
#ifndef SKARVO_APP_EXE
    GTEST_SKIP() << "the desktop program is not built";
#else
    if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
    if (!PdfReader::MissingTools().empty()) GTEST_SKIP() << PdfReader::MissingTools();
    ServiceSession service;
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    fs::path folder = fs::temp_directory_path() / ("skarvo-quote-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Starts with a space so that it can be appended directly to "--country 1".
    const std::string hall = " --scene-file '" SKARVO_SOURCE_DIR "/content/catalogue/scenes/hall.json'";

    struct Case {
        // An empty `failure` marks the case that must produce a quote; otherwise it is the text
        // the output must contain.
        std::string args, failure;
    } cases[] = {
        {hall, "no country is chosen yet: add --country ID"},
        {"--country 1", "the room is empty: open a stored room with --scene ID or --scene-file FILE"},
        {"--country 1" + hall, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::path quote = folder / "quote.pdf";
        fs::remove(quote);
        AppRun run = RunApp(service, folder, c.args + " --timeout 30 --quote '" + quote.string() + "'");
        if (run.output.find("cannot render") != std::string::npos) GTEST_SKIP() << "no headless rendering here";
        if (!c.failure.empty()) {
            EXPECT_NE(run.status, 0) << run.output;
            EXPECT_NE(run.output.find(c.failure), std::string::npos) << run.output;
            EXPECT_FALSE(fs::exists(quote));
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string text = PdfReader::Text(quote.string());
        // Danish: a total in kroner that is not nothing, and the date in Danish.
        EXPECT_EQ(text.find("Total: 0,-"), std::string::npos) << text;
        // Needed beside the check above, which a text with no total at all would also pass.
        EXPECT_NE(text.find("Total: "), std::string::npos) << text;
        const char* months[] = {"januar", "februar", "marts", "april", "maj", "juni", "juli", "august", "september",
                                "oktober", "november", "december"};
        bool danishDate = false;
        // Looks for the month between ". " and a space, as in "5. maj 2024", so a month name
        // elsewhere in the text is less likely to count as the date.
        for (const char* m : months)
            danishDate = danishDate || text.find(std::string(". ") + m + " ") != std::string::npos;
        EXPECT_TRUE(danishDate) << text;
    }
    fs::remove_all(folder);
#endif
}

}  // namespace
