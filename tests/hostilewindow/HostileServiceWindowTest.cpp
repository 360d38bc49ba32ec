// The app in a real window against a stand-in service that answers every
// request with hostile JSON (too deep, too large, malformed): each start-up
// attempt ends on the error screen, Retry (a real click) tries again, the
// window keeps answering, and closing it ends the app normally.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WindowSession.h"

namespace {

using Clock = std::chrono::steady_clock;

class HostileServiceWindowTest : public ::testing::Test {
protected:
    // A skip here, before the fork, leaves `service` at -1. GoogleTest still runs TearDown after
    // it, so TearDown has to cope with a half-built fixture.
    void SetUp() override {
        if (std::string missing = WindowSession::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
        servedPath = ::testing::TempDir() + "hostile-served-" + std::to_string(getpid());
        // ErrorAfter searches this file for the kind served, so text left by an earlier process
        // with the same id could satisfy it too soon.
        std::remove(servedPath.c_str());
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        service = fork();
        if (service == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string script = SKARVO_SOURCE_DIR "/tests/hostilewindow/hostile_service.py";
            execlp("python3", "python3", script.c_str(), servedPath.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit ends the forked copy at once, without running
            // the test program's exit handlers or flushing its copied buffers.
            _exit(127);
        }
        // With the parent's write end closed, a child that dies early ends the stream, and
        // ReadPort returns -1 at once instead of waiting out its ten seconds.
        close(out[1]);
        port = ReadPort(out[0]);
        close(out[0]);
        ASSERT_GT(port, 0) << "the stand-in service printed no port";
        session.UseService("http://127.0.0.1:" + std::to_string(port));
    }
    void TearDown() override {
        session.Stop();
        if (service > 0) {
            kill(service, SIGTERM);
            waitpid(service, nullptr, 0);
        }
        std::remove(servedPath.c_str());
    }

    // The first line the service prints, within 10 s.
    static int ReadPort(int fd) {
        std::string line;
        // The 100 ms polls let the deadline be checked while nothing arrives. A line "8080"
        // returns 8080; one that is not a number returns 0, which SetUp rejects just like -1.
        for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(fd, &c, 1) != 1) break;
            if (c == '\n') return std::atoi(line.c_str());
            line += c;
        }
        return -1;
    }
    std::string Served() const {
        std::ifstream in(servedPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The error screen, settled, once the service has served an answer of `kind`.
    Json ErrorAfter(const std::string& kind) {
        // The step alone is not enough: after a Retry the previous error screen may still be
        // showing. The served text, read afresh at each check, must also name the new kind.
        return session.DumpWhenSettled(
            [&](const Json& d) { return d.value("step", "") == "error" && Served().find(kind) != std::string::npos; },
            90);
    }

    std::string servedPath;
    // Stays -1 until the fork. TearDown signals only a positive id, because kill with -1 would
    // reach every process the user may signal.
    pid_t service = -1;
    int port = -1;
    WindowSession session;
};

TEST_F(HostileServiceWindowTest, HostileAnswersEndOnTheErrorScreenAndTheAppClosesNormally) {
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;

    Json dump = ErrorAfter("deep");
    ASSERT_EQ(dump.value("step", ""), "error") << "served:\n" << Served() << session.Log();
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("hostile-deep-error", rgba, w, h));

    // Start-up itself met the "deep" answer; these two follow by Retry. The button is looked up in
    // the latest dump each time, so the click lands where it is now.
    for (const char* next : {"huge", "malformed"}) {
        SCOPED_TRACE(next);
        const Json retry = ButtonAt(dump, "Retry");
        ASSERT_FALSE(retry.is_null()) << dump.dump();
        ASSERT_TRUE(session.Click(Point(retry)));
        dump = ErrorAfter(next);
        ASSERT_EQ(dump.value("step", ""), "error") << "served:\n" << Served();
    }
    EXPECT_TRUE(session.Screenshot("hostile-malformed-error", rgba, w, h));
    EXPECT_TRUE(session.Logged("nested deeper than 256 levels") || session.Logged("WebResponsMsg not found"));
    EXPECT_TRUE(session.Logged("Answer too large"));
    EXPECT_EQ(session.CloseApp(), "exit code 0") << session.Log();
}

}  // namespace
