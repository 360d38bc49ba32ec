/*
 * Gives the data tests a port that refuses connections, a log recorder, a scripted web service,
 * frame stepping and a sample picture. The fake service replaces the transport of the current
 * world's HTTP client, so it is built after the World it is to serve, and its answers arrive while
 * that world is ticked. The log recorder listens from its construction to its destruction and is
 * queried by level in between.
 */
#include "DataTestSupport.h"

#include <memory>

#include <stb_image_write.h>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/LocalHttpTransport.h"
#include "platform/scene/World.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Binds a socket to a free port and closes it again: nothing listens there.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays zero from the initialiser, which asks the system for a free one; getsockname
    // then reads back the number it chose.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}


LogCapture::LogCapture() {
    Log::SetEcho(false);
    // The listener keeps a pointer to this object, so it has to be removed before the object goes.
    _id = Log::AddListener([this](Log::Level level, const std::string& message, const Object*) {
        _lines.push_back({level, message});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveListener(_id);
    Log::SetEcho(true);
}

std::vector<std::string> LogCapture::Messages(Log::Level level) const {
    std::vector<std::string> out;
    for (auto& l : _lines)
        if (l.level == level) out.push_back(l.message);
    return out;
}

bool LogCapture::Has(Log::Level level, const std::string& message) const {
    for (auto& l : _lines)
        if (l.level == level && l.message == message) return true;
    return false;
}

bool LogCapture::Contains(Log::Level level, const std::string& part) const {
    for (auto& l : _lines)
        if (l.level == level && l.message.find(part) != std::string::npos) return true;
    return false;
}

FakeService::FakeService(int latencyFrames)
    : _routes(std::make_shared<std::vector<std::pair<std::string, Route>>>()),
      _received(std::make_shared<std::vector<Received>>()) {
    // The handler holds its own shared references to both lists: routes added later through On are
    // seen, and a transport that outlives this object still has valid lists.
    auto routes = _routes;
    auto received = _received;
    auto transport = std::make_unique<LocalHttpTransport>([routes, received](const HttpRequest& r) {
        Received rec;
        rec.url = r.url();
        rec.post = r.method() == HttpRequest::Method::Post;
        if (r.form()) rec.form = *r.form();
        // Recorded before the route is looked up, so a request that ends in 404 is counted too.
        received->push_back(rec);
        // Routes are tried in the order they were added and the first match answers. The length
        // test comes first because the size subtraction would wrap round for a short address.
        for (auto& [end, route] : *routes)
            if (r.url().size() >= end.size() && r.url().compare(r.url().size() - end.size(), end.size(), end) == 0)
                return route(r);
        return HttpResponse::Status(404);
    });
    transport->latencyFrames = latencyFrames;
    HttpClient::Current().SetTransport(std::move(transport));
}

void FakeService::On(const std::string& urlEnd, Route route) { _routes->emplace_back(urlEnd, std::move(route)); }

std::vector<std::string> FakeService::FieldNames(size_t n) const {
    std::vector<std::string> names;
    if (n < _received->size())
        for (auto& f : (*_received)[n].form.fields()) names.push_back(f.name);
    return names;
}

std::string FakeService::Field(size_t n, const std::string& name) const {
    if (n >= _received->size()) return {};
    const HttpFormField* f = (*_received)[n].form.Find(name);
    return f ? f->text : std::string();
}

bool TickUntil(World& world, const std::function<bool()>& done, int maxFrames) {
    // The condition is tested before each tick and once more after the last, so one that already
    // holds costs no frame.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        world.Tick();
    }
    return done();
}

void TickFrames(World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.Tick();
}

std::string MakePng(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &png, width, height, 4, pixels.data(), width * 4);
    return png;
}
