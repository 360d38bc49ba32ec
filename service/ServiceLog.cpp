/*
 * Stamps each message with UTC time and level and writes it to standard error, holding one mutex
 * so that lines from different threads do not mix.
 */
#include "service/ServiceLog.h"

#include "service/TimeText.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::mutex logMutex;
std::atomic<bool> quiet{false};

void Write(const char* level, const std::string& text) {
    // Built before locking, so other threads wait only for the write.
    std::string line = TimeText::IsoUtcNow() + " " + level + ": " + text + "\n";
    std::lock_guard<std::mutex> lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void ServiceLog::Info(const std::string& text) {
    if (!quiet) Write("info", text);
}

void ServiceLog::SetQuiet(bool on) {
    quiet = on;
}

void ServiceLog::Warning(const std::string& text) {
    Write("warning", text);
}

void ServiceLog::Error(const std::string& text) {
    Write("error", text);
}
