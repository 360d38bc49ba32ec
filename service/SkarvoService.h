#pragma once

#include "service/ServiceSettings.h"

#include <memory>
#include <string>

// The reference web service: database, endpoints and the HTTP server.
class SkarvoService {
public:
    explicit SkarvoService(ServiceSettings settings);
    ~SkarvoService();

    // Opens the database, creating and seeding it on first use.
    bool Prepare(std::string& error);
    // Binds the listening socket; the bound port (useful with port 0) or -1.
    int Bind(std::string& error);
    // Serves until Stop() is called from another thread.
    void Serve();
    void Stop();

    // Creates the database when missing and imports a catalogue folder into it.
    static bool ImportCatalogue(const ServiceSettings& settings, const std::string& dir, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
