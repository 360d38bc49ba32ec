#pragma once

#include <string>
#include <vector>

// A PostgreSQL server of the test's own (tests/support/postgres.sh): a
// throwaway cluster on a free loopback port, stopped and deleted at the end.
class TestPostgres {
public:
    // settings: extra server settings ("fsync=off").
    explicit TestPostgres(const std::vector<std::string>& settings = {});
    ~TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;

    bool running() const { return !_url.empty(); }
    // The server's own database, for creating others.
    const std::string& url() const { return _url; }
    // Creates the database unless it exists; its address.
    std::string Database(const std::string& name) const { return CreateDatabase(_url, name); }
    // The server stops (connections are cut) and starts again on the same port.
    bool Pause();
    bool Resume();

    // On the server at adminUrl; name is letters, digits and '_' only.
    static std::string CreateDatabase(const std::string& adminUrl, const std::string& name);
    // Runs the script: exit code.
    static int Script(const std::string& command, const std::string& state, const std::vector<std::string>& args = {});

private:
    std::string _state;
    std::string _url;
};
