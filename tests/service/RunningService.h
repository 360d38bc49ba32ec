#pragma once

#include "ServiceClient.h"
#include "ServiceProcess.h"

#include "service/PgDatabase.h"
#include "service/PgStatement.h"
#include "service/ServiceDefaults.h"
#include "service/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A fresh service (own folder and database) for each test.
class RunningService : public ::testing::Test {
protected:
    void SetUp() override { StartService(); }

    void StartService(const nlohmann::json& config = nlohmann::json::object()) {
        service = std::make_unique<ServiceProcess>(config);
        ASSERT_TRUE(service->Start()) << service->Log();
        client = std::make_unique<ServiceClient>(service->port());
    }

    const std::string salt = ServiceDefaults::salt;
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<ServiceClient> client;
};

// True in the pass that runs the suite with every service on a PostgreSQL
// server (SKARVO_TEST_POSTGRES names the state folder of tests/support/postgres.sh).
bool OnDatabaseServer();

// Runs f(db) on a connection to a service's database, beside the service:
// SqliteDatabase for a file, PgDatabase for a server address.
template <class F>
auto WithDatabase(const std::string& databasePath, F f) {
    if (databasePath.rfind("postgresql://", 0) == 0) {
        PgDatabase db(databasePath);
        return f(db);
    }
    SqliteDatabase db(databasePath, false);
    return f(db);
}

// Row count of a table in a service database (opened beside the service).
long long CountRows(const std::string& databasePath, const std::string& table);
// Files in a folder with the given extension.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension);
std::string ReadWholeFile(const std::string& path);
// Waits (up to a few seconds) until the folder holds `count` such files; the files.
std::vector<std::string> WaitForFiles(const std::string& folder, const std::string& extension, size_t count);
// Waits until a query on the service database gives `expected`; its last value.
long long WaitForCount(const std::string& databasePath, const std::string& sql, long long expected);
