#include "service/HttpServer.h"

#include "service/ByteRange.h"
#include "service/FormDecoder.h"
#include "service/HttpRoutes.h"
#include "service/ServiceLog.h"
#include "service/StaticFiles.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t headerLimit = 16 * 1024;
constexpr size_t chunkBytes = 64 * 1024;
// After a refusal the rest of a body is read and dropped for a while, so a
// client that sends its whole body before reading sees the answer instead
// of a reset connection.
constexpr size_t lingerBytes = 64u << 20;
constexpr int64_t lingerMs = 10000;

// A byte range of an open file, in the shape Beast's file body reads from.
class SliceFile {
public:
    SliceFile() = default;
    SliceFile(int fd, uint64_t offset, uint64_t length) : _fd(fd), _offset(offset), _length(length) {}
    SliceFile(SliceFile&& other) noexcept { *this = std::move(other); }
    SliceFile& operator=(SliceFile&& other) noexcept {
        if (this != &other) {
            Close();
            _fd = std::exchange(other._fd, -1);
            _offset = other._offset;
            _length = other._length;
            _pos = other._pos;
        }
        return *this;
    }
    ~SliceFile() { Close(); }

    bool is_open() const { return _fd >= 0; }
    void close(beast::error_code& ec) {
        Close();
        ec = {};
    }
    void open(char const*, beast::file_mode, beast::error_code& ec) { ec = asio::error::operation_not_supported; }
    std::uint64_t size(beast::error_code& ec) const {
        ec = {};
        return _length;
    }
    std::uint64_t pos(beast::error_code& ec) const {
        ec = {};
        return _pos;
    }
    void seek(std::uint64_t offset, beast::error_code& ec) {
        _pos = offset;
        ec = {};
    }
    std::size_t read(void* buffer, std::size_t n, beast::error_code& ec) {
        ec = {};
        if (_pos >= _length) return 0;
        n = static_cast<std::size_t>(std::min<uint64_t>(n, _length - _pos));
        for (;;) {
            ssize_t got = ::pread(_fd, buffer, n, static_cast<off_t>(_offset + _pos));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ec = beast::error_code(errno, beast::system_category());
                return 0;
            }
            _pos += static_cast<uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
    }
    std::size_t write(void const*, std::size_t, beast::error_code& ec) {
        ec = asio::error::operation_not_supported;
        return 0;
    }

private:
    void Close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

    int _fd = -1;
    uint64_t _offset = 0;
    uint64_t _length = 0;
    uint64_t _pos = 0;
};

using FileBody = http::basic_file_body<SliceFile>;
using SpanBody = http::span_body<const char>;

enum class Admission { Admitted, ServerFull, ClientFull };

// What every connection shares. The event loops are the last member, so
// their queued handlers (and the connections they hold) go first on
// destruction.
struct Shared {
    Shared(HttpServer::Options o, HttpRoutes& r) : options(std::move(o)), routes(r), statics(options.staticDir) {
        // One loop per thread: a loop shared by threads makes them wake
        // each other for every event.
        for (int i = 0; i < std::max(1, options.threads); ++i)
            loops.push_back(std::make_unique<asio::io_context>(1));
    }

    asio::io_context& NextLoop() { return *loops[nextLoop++ % loops.size()]; }

    bool TakeBudget(long long n) {
        if (bodyBytes.fetch_add(n) + n <= options.bodyBudgetBytes) return true;
        bodyBytes.fetch_sub(n);
        return false;
    }
    void GiveBudget(long long n) { bodyBytes.fetch_sub(n); }

    Admission Admit(const std::string& client) {
        std::lock_guard lock(clientsMutex);
        if (connections >= options.maxConnections) return Admission::ServerFull;
        int& count = clients[client];
        if (count >= options.maxConnectionsPerClient) {
            if (count == 0) clients.erase(client);
            return Admission::ClientFull;
        }
        ++count;
        ++connections;
        return Admission::Admitted;
    }

    void Leave(const std::string& client) {
        std::lock_guard lock(clientsMutex);
        --connections;
        auto it = clients.find(client);
        if (it != clients.end() && --it->second <= 0) clients.erase(it);
    }

    HttpServer::Options options;
    HttpRoutes& routes;
    StaticFiles statics;
    std::atomic<long long> bodyBytes{0};
    std::mutex clientsMutex;
    int connections = 0;
    std::unordered_map<std::string, int> clients;
    std::atomic<int64_t> lastBusyLogMs{0};
    std::unique_ptr<asio::thread_pool> longPool;
    size_t nextLoop = 0;  // used by the acceptor only
    std::vector<std::unique_ptr<asio::io_context>> loops;
};

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsQuietEnd(const beast::error_code& ec) {
    return ec == http::error::end_of_stream || ec == http::error::partial_message || ec == beast::error::timeout ||
           ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
           ec == asio::error::broken_pipe;
}

// One connection: reads requests one after another, each on the
// connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Shared& shared, std::string client, bool admitted)
        : _stream(std::move(socket)),
          _buffer(headerLimit + chunkBytes),
          _shared(shared),
          _client(std::move(client)),
          _admitted(admitted) {}

    ~Session() {
        ReleaseBody();
        if (_admitted) _shared.Leave(_client);
    }

    void Start() { ReadHeader(); }

    void RefuseConnection() {
        _close = true;
        SendReply(_shared.routes.Refusal(503, "Too many connections"));
    }

private:
    void ReadHeader() {
        _parser.emplace();
        _parser->header_limit(headerLimit);
        _parser->body_limit(static_cast<std::uint64_t>(_shared.options.maxBodyBytes));
        _head = false;
        _close = false;
        int seconds = _requests == 0 ? _shared.options.headerTimeoutSeconds : _shared.options.keepAliveSeconds;
        _stream.expires_after(std::chrono::seconds(seconds));
        http::async_read_header(_stream, _buffer, *_parser,
                                beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
    }

    void OnHeader(beast::error_code ec, std::size_t) {
        if (ec) {
            if (IsQuietEnd(ec)) return Close();
            _close = true;
            if (ec == http::error::header_limit)
                return SendReply(_shared.routes.Refusal(431, "Request header too large"));
            if (ec == http::error::body_limit) return SendReply(_shared.routes.Refusal(413, "Request too large"));
            return SendReply(_shared.routes.Refusal(400, "Bad request"));
        }
        auto& request = _parser->get();
        ++_requests;
        _version = request.version();
        _keepAlive = request.keep_alive();
        const std::string target(request.target());
        const std::string path = target.substr(0, target.find('?'));
        const bool hasBody = _parser->chunked() || _parser->content_length().value_or(0) > 0;
        const http::verb method = request.method();

        int route = _shared.routes.FormRoute(path);
        if (route >= 0) {
            if (method == http::verb::post) return StartForm(route);
            _close = hasBody;
            HttpReply reply = _shared.routes.Refusal(405, "Use POST");
            reply.headers.emplace_back("Allow", "POST");
            return SendReply(std::move(reply));
        }
        // Other requests carry no body worth reading.
        _close = hasBody;
        if (method == http::verb::get || method == http::verb::head) {
            _head = method == http::verb::head;
            return ServeGet(target, path);
        }
        if (method == http::verb::post) return SendReply(_shared.routes.Refusal(404, "Not found"));
        HttpReply reply = _shared.routes.Refusal(405, "Method not allowed");
        reply.headers.emplace_back("Allow", "GET, HEAD, POST");
        SendReply(std::move(reply));
    }

    void StartForm(int route) {
        auto& request = _parser->get();
        _route = route;
        _accepted = false;
        _decoder = std::make_unique<FormDecoder>(std::string_view(request[http::field::content_type]));
        // Pages of the reserved room become resident only as data arrives.
        if (auto length = _parser->content_length()) _decoder->Reserve(static_cast<size_t>(*length));
        if (!_chunk) _chunk = std::make_unique<char[]>(chunkBytes);
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            auto proceed = std::make_shared<http::response<http::empty_body>>(http::status::continue_, _version);
            _response = proceed;
            _stream.expires_after(std::chrono::seconds(_shared.options.bodyTimeoutSeconds));
            http::async_write(_stream, *proceed, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (!ec) self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        if (_parser->is_done()) return FinishForm();
        auto& body = _parser->get().body();
        body.data = _chunk.get();
        body.size = chunkBytes;
        body.more = true;
        _stream.expires_after(std::chrono::seconds(_shared.options.bodyTimeoutSeconds));
        http::async_read_some(_stream, _buffer, *_parser,
                              beast::bind_front_handler(&Session::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code ec, std::size_t) {
        if (ec == http::error::need_buffer) ec = {};
        if (ec) {
            if (IsQuietEnd(ec)) return Close();
            _close = true;
            if (ec == http::error::body_limit) return SendReply(_shared.routes.Refusal(413, "Request too large"));
            return SendReply(_shared.routes.Refusal(400, "Bad request"));
        }
        const size_t got = chunkBytes - _parser->get().body().size;
        if (got > 0) {
            if (!_shared.TakeBudget(static_cast<long long>(got))) {
                _close = true;
                int64_t now = NowMs();
                if (now - _shared.lastBusyLogMs.exchange(now) > 10000)
                    ServiceLog::Warning("request bodies in memory reached the budget; refusing new data");
                return SendReply(_shared.routes.Refusal(503, "Server busy"));
            }
            _held += static_cast<long long>(got);
            if (!_decoder->Feed(std::string_view(_chunk.get(), got))) {
                _close = true;
                return SendReply(_shared.routes.Refusal(400, "Bad request"));
            }
            if (!_accepted) {
                HttpReply refusal;
                auto verdict = _shared.routes.EarlyCheck(_route, _decoder->Fields(), refusal);
                if (verdict == HttpRoutes::Verdict::Refused) {
                    _close = !_parser->is_done();
                    ReleaseBody();
                    return SendReply(std::move(refusal));
                }
                _accepted = verdict == HttpRoutes::Verdict::Accepted;
            }
        }
        if (_parser->is_done()) return FinishForm();
        ReadBody();
    }

    HttpReply Answer(const FormFields& fields) {
        try {
            return _shared.routes.Answer(_route, fields, _client);
        } catch (const std::exception& e) {
            ServiceLog::Error(std::string("request failed: ") + e.what());
        } catch (...) {
            ServiceLog::Error("request failed");
        }
        return _shared.routes.Refusal(500, "Internal error");
    }

    void FinishForm() {
        if (!_decoder->Finish()) {
            _decoder.reset();
            ReleaseBody();
            return SendReply(_shared.routes.Refusal(400, "Bad request"));
        }
        FormFields fields = _decoder->TakeFields();
        _decoder.reset();
        if (!_shared.routes.RunsLong(_route)) {
            HttpReply reply = Answer(fields);
            fields = FormFields();
            ReleaseBody();
            return SendReply(std::move(reply));
        }
        asio::post(*_shared.longPool, [self = shared_from_this(), fields = std::move(fields)]() mutable {
            HttpReply reply = self->Answer(fields);
            fields = FormFields();
            asio::post(self->_stream.get_executor(), [self, reply = std::move(reply)]() mutable {
                self->ReleaseBody();
                self->SendReply(std::move(reply));
            });
        });
    }

    void ReleaseBody() {
        if (_held > 0) _shared.GiveBudget(_held);
        _held = 0;
    }

    void ServeGet(const std::string& target, const std::string& path) {
        if (auto reply = _shared.routes.Get(path)) return SendReply(std::move(*reply));
        StaticFiles::File file;
        auto result = _shared.statics.Open(target, file);
        if (result == StaticFiles::Result::Refused) return SendReply(_shared.routes.Refusal(400, "Bad request"));
        if (result == StaticFiles::Result::NotFound) return SendReply(_shared.routes.Refusal(404, "Not found"));

        auto& request = _parser->get();
        uint64_t first = 0, length = file.size;
        auto range = ByteRange::Kind::Whole;
        auto rangeHeader = request[http::field::range];
        if (!rangeHeader.empty())
            range =
                ByteRange::Parse(std::string_view(rangeHeader.data(), rangeHeader.size()), file.size, first, length);
        std::vector<std::pair<std::string, std::string>> headers = {
            {"Accept-Ranges", "bytes"}, {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-cache"}};
        if (file.compressible) headers.emplace_back("Vary", "Accept-Encoding");
        // A browser revalidates its copy ("no-cache"): an unchanged file answers 304 without its bytes.
        const std::string tag = StaticFiles::EntityTag(file);
        headers.emplace_back("ETag", tag);
        auto ifNoneMatch = request[http::field::if_none_match];
        if (!ifNoneMatch.empty() &&
            StaticFiles::TagMatches(std::string_view(ifNoneMatch.data(), ifNoneMatch.size()), tag)) {
            ::close(file.fd);
            auto res = std::make_shared<http::response<http::empty_body>>(http::status::not_modified, _version);
            res->set(http::field::server, "skarvo-service");
            for (auto& [name, value] : headers)
                res->set(name, value);
            res->keep_alive(!ShouldClose());
            return Write(res, 0);
        }
        if (range == ByteRange::Kind::Unsatisfiable) {
            ::close(file.fd);
            HttpReply reply = _shared.routes.Refusal(416, "Range not satisfiable");
            reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file.size));
            return SendReply(std::move(reply));
        }
        auto acceptEncoding = request[http::field::accept_encoding];
        if (range == ByteRange::Kind::Whole && file.compressible &&
            StaticFiles::AcceptsGzip(std::string_view(acceptEncoding.data(), acceptEncoding.size()))) {
            if (auto gzip = _shared.statics.Gzipped(file)) {
                ::close(file.fd);
                HttpReply reply{200, file.contentType, std::move(gzip), std::move(headers)};
                reply.headers.emplace_back("Content-Encoding", "gzip");
                return SendReply(std::move(reply));
            }
        }
        const bool partial = range == ByteRange::Kind::Single;
        auto status = partial ? http::status::partial_content : http::status::ok;
        auto fill = [&](auto& res) {
            res.set(http::field::server, "skarvo-service");
            res.set(http::field::content_type, file.contentType);
            for (auto& [name, value] : headers)
                res.set(name, value);
            if (partial)
                res.set(http::field::content_range, "bytes " + std::to_string(first) + "-" +
                                                        std::to_string(first + length - 1) + "/" +
                                                        std::to_string(file.size));
            res.keep_alive(!ShouldClose());
        };
        if (_head) {
            ::close(file.fd);
            auto res = std::make_shared<http::response<http::empty_body>>(status, _version);
            fill(*res);
            res->content_length(length);
            return Write(res, length);
        }
        auto res = std::make_shared<http::response<FileBody>>(status, _version);
        fill(*res);
        beast::error_code ec;
        res->body().reset(SliceFile(file.fd, first, length), ec);
        res->prepare_payload();
        Write(res, length);
    }

    bool ShouldClose() const { return _close || !_keepAlive || _requests >= _shared.options.keepAliveMaxRequests; }

    void SendReply(HttpReply reply) {
        // The answer is decided: what the body held goes now, not after a linger.
        _decoder.reset();
        ReleaseBody();
        auto res = std::make_shared<http::response<SpanBody>>(static_cast<http::status>(reply.status), _version);
        res->set(http::field::server, "skarvo-service");
        if (!reply.contentType.empty()) res->set(http::field::content_type, reply.contentType);
        for (auto& [name, value] : reply.headers)
            res->set(name, value);
        _keepBody = std::move(reply.body);
        const size_t size = _keepBody ? _keepBody->size() : 0;
        if (!_head && size > 0) res->body() = beast::span<const char>(_keepBody->data(), size);
        res->keep_alive(!ShouldClose());
        res->prepare_payload();
        if (_head) res->content_length(size);
        Write(res, size);
    }

    template <class Message>
    void Write(std::shared_ptr<Message> message, uint64_t bytes) {
        const bool close = ShouldClose();
        _response = message;
        // Slow readers get time in proportion to the answer, at 64 KB/s at least.
        _stream.expires_after(std::chrono::seconds(30 + bytes / 65536));
        http::async_write(_stream, *message, [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
            self->_response.reset();
            self->_keepBody.reset();
            if (ec) return self->Close();
            if (close) return self->Linger();
            self->ReadHeader();
        });
    }

    void Close() {
        beast::error_code ec;
        _stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        _stream.close();
    }

    void Linger() {
        beast::error_code ec;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return _stream.close();
        _lingered = 0;
        _lingerUntilMs = NowMs() + lingerMs;
        LingerRead();
    }

    void LingerRead() {
        if (!_chunk) _chunk = std::make_unique<char[]>(chunkBytes);
        _stream.expires_after(std::chrono::seconds(2));
        _stream.async_read_some(asio::buffer(_chunk.get(), chunkBytes),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->_lingered += n;
                                    if (ec || self->_lingered > lingerBytes || NowMs() > self->_lingerUntilMs)
                                        return self->_stream.close();
                                    self->LingerRead();
                                });
    }

    beast::tcp_stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::buffer_body>> _parser;
    Shared& _shared;
    std::string _client;
    bool _admitted;
    int _requests = 0;
    unsigned _version = 11;
    bool _keepAlive = true;
    bool _close = false;
    bool _head = false;
    int _route = -1;
    bool _accepted = false;
    std::unique_ptr<FormDecoder> _decoder;
    std::unique_ptr<char[]> _chunk;
    long long _held = 0;
    size_t _lingered = 0;
    int64_t _lingerUntilMs = 0;
    std::shared_ptr<void> _response;
    std::shared_ptr<const std::string> _keepBody;
};

}  // namespace

struct HttpServer::Impl {
    Impl(Options options, HttpRoutes& routes)
        : shared(std::move(options), routes), acceptor(*shared.loops[0]), pause(acceptor.get_executor()) {
        shared.longPool = std::make_unique<asio::thread_pool>(std::max(1, shared.options.longThreads));
    }

    ~Impl() {
        for (auto& loop : shared.loops)
            loop->stop();
        shared.longPool->join();
    }

    void Accept() {
        acceptor.async_accept(shared.NextLoop(),
                              [this](beast::error_code ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
    }

    void OnAccept(beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors, say: wait a little instead of spinning.
            int64_t now = NowMs();
            if (now - lastAcceptLogMs > 10000) {
                lastAcceptLogMs = now;
                ServiceLog::Warning("accepting a connection failed: " + ec.message());
            }
            pause.expires_after(std::chrono::milliseconds(50));
            pause.async_wait([this](beast::error_code waited) {
                if (!waited) Accept();
            });
            return;
        }
        beast::error_code ignored;
        auto remote = socket.remote_endpoint(ignored);
        if (!ignored) {
            socket.set_option(tcp::no_delay(true), ignored);
            std::string client = remote.address().to_string();
            auto admission = shared.Admit(client);
            if (admission == Admission::ServerFull) {
                socket.close(ignored);
            } else {
                auto session = std::make_shared<Session>(std::move(socket), shared, std::move(client),
                                                         admission == Admission::Admitted);
                if (admission == Admission::Admitted)
                    session->Start();
                else
                    session->RefuseConnection();
            }
        }
        Accept();
    }

    Shared shared;
    tcp::acceptor acceptor;
    asio::steady_timer pause;
    int64_t lastAcceptLogMs = 0;
};

HttpServer::HttpServer(Options options, HttpRoutes& routes)
    : _impl(std::make_unique<Impl>(std::move(options), routes)) {
    if (!_impl->shared.options.staticDir.empty()) {
        if (_impl->shared.statics.Enabled())
            ServiceLog::Info("serving static files from " + _impl->shared.statics.Root());
        else
            ServiceLog::Warning("static folder not found: " + _impl->shared.options.staticDir);
    }
}

HttpServer::~HttpServer() = default;

int HttpServer::Listen(const std::string& address, int port, std::string& error) {
    auto& acceptor = _impl->acceptor;
    beast::error_code ec;
    const std::string where = address + ":" + std::to_string(port);
    auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "cannot listen on " + where + ": not an IP address";
        return -1;
    }
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), ec);
    // Deliberately no SO_REUSEPORT: a second instance must fail to bind.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(_impl->shared.options.listenBacklog, ec);
    if (ec) {
        error = "cannot listen on " + where + ": " + ec.message();
        beast::error_code ignored;
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

void HttpServer::Run() {
    asio::post(_impl->acceptor.get_executor(), [impl = _impl.get()] { impl->Accept(); });
    auto& loops = _impl->shared.loops;
    std::vector<std::thread> threads;
    // Idle loops keep running until Stop().
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& loop : loops)
        work.push_back(asio::make_work_guard(*loop));
    for (size_t i = 1; i < loops.size(); ++i)
        threads.emplace_back([loop = loops[i].get()] { loop->run(); });
    loops[0]->run();
    for (auto& t : threads)
        t.join();
}

void HttpServer::Stop() {
    asio::post(_impl->acceptor.get_executor(), [impl = _impl.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->pause.cancel();
        for (auto& loop : impl->shared.loops)
            loop->stop();
    });
}
