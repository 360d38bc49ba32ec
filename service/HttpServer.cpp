/*
 * Serves HTTP/1.x with one event loop per thread, spreading accepted connections over the loops in
 * turn. A Session reads a header, then either feeds a form body piecewise to a decoder or looks up
 * a GET among the application's paths and then the static files; after the write it reads the next
 * header or closes. Work that takes long goes to a thread pool, and its answer returns to the
 * connection's loop. Shared holds the connection counts and the memory budget for bodies. A timer
 * on each loop closes overdue connections. Listen has to succeed before Run, which blocks until
 * Stop.
 */
#include "service/HttpServer.h"

#include "platform/system/Log.h"
#include "platform/system/TimeText.h"
#include "service/ByteRange.h"
#include "service/FormDecoder.h"
#include "service/HttpRoutes.h"
#include "service/StaticFiles.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <list>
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

// Limits the parser and, together with chunkBytes, sizes the connection's read buffer: 16 KiB and
// 64 KiB make 80 KiB, so a header within the limit fits with room to read on.
constexpr size_t headerLimit = 16 * 1024;
constexpr size_t chunkBytes = 64 * 1024;
// After a refusal the rest of a body is read and dropped for a while, so a
// client that sends its whole body before reading sees the answer instead
// of a reset connection.
constexpr size_t lingerBytes = 64u << 20;
constexpr int64_t lingerMs = 10000;
// Time-outs are checked this often: one timer per event loop instead of one
// re-armed per request, which costs a system call per request.
constexpr int64_t sweepMs = 250;
// A deadline that no clock value passes, used while an answer is being made and no socket
// operation is pending.
constexpr int64_t never = INT64_MAX;
// Bounds the recursion from SendReply through AfterWrite, ReadHeader and OnHeader back to
// SendReply that pipelined requests cause: seven answers continue on the same stack, the eighth
// goes through the loop.
constexpr int maxInlineAnswers = 8;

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
        // Cuts the read at the slice's end: with a length of 100 and a position of 90, a request
        // for 4096 bytes reads 10.
        n = static_cast<std::size_t>(std::min<uint64_t>(n, _length - _pos));
        for (;;) {
            // pread takes its own offset and leaves the descriptor's position alone, so _pos is
            // the only position that counts. It gives 0 when the file ends before the slice does.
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

// ClientFull still gets a session that answers 503, outside the counts; ServerFull is closed
// without an answer.
enum class Admission { Admitted, ServerFull, ClientFull };

class Session;

// The connections of one event loop, for its time-out sweep.
struct SessionList {
    // Sessions enter from the acceptor's thread and leave on whichever thread drops the last
    // reference, so the list needs a lock although its sweep runs on one loop.
    std::mutex mutex;
    std::list<std::weak_ptr<Session>> sessions;
};

// What every connection shares. The event loops come after everything their
// queued handlers (and the connections they hold) use, so those go first on
// destruction; only the sweep timers, which use the loops, come after them.
struct Shared {
    Shared(HttpServer::Options o, HttpRoutes& r) : options(std::move(o)), routes(r), statics(options.staticDir) {
        // One loop per thread: a loop shared by threads makes them wake
        // each other for every event.
        for (int i = 0; i < std::max(1, options.threads); ++i) {
            sessionLists.push_back(std::make_unique<SessionList>());
            loops.push_back(std::make_unique<asio::io_context>(1));
            sweepers.push_back(std::make_unique<asio::steady_timer>(*loops.back()));
        }
    }

    size_t NextLoop() { return nextLoop++ % loops.size(); }

    // Adds first and checks the new total, so two threads cannot both pass on the same free bytes.
    // With a budget of 100 and 90 taken, asking for 20 makes 110, which is taken back and refused.
    // On false nothing is owed; on true the caller must give back the same n.
    bool TakeBudget(long long n) {
        if (bodyBytes.fetch_add(n) + n <= options.bodyBudgetBytes) return true;
        bodyBytes.fetch_sub(n);
        return false;
    }
    void GiveBudget(long long n) { bodyBytes.fetch_sub(n); }

    bool Trusted(const std::string& peer) const {
        return std::find(options.trustedProxies.begin(), options.trustedProxies.end(), peer) !=
               options.trustedProxies.end();
    }

    // Counts a connection in, in total and per address. Trusted proxies are left out of the
    // per-address count, since one of them can carry many clients. Each Admitted needs one Leave
    // with the same address.
    Admission Admit(const std::string& client) {
        std::lock_guard lock(clientsMutex);
        if (connections >= options.maxConnections) return Admission::ServerFull;
        if (Trusted(client)) {
            ++connections;
            return Admission::Admitted;
        }
        int& count = clients[client];
        if (count >= options.maxConnectionsPerClient) {
            // A count of 0 gets here only with a limit of 0 or less, and then operator[] has just
            // made the entry; without the erase, refused addresses would pile up in the map.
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
        // No entry means a trusted proxy, which took part only in the total. The last connection
        // of an address removes its entry, so the map holds only addresses with open connections.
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
    std::vector<std::unique_ptr<SessionList>> sessionLists;
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<std::unique_ptr<asio::steady_timer>> sweepers;
};

int64_t NowMs() {
    using namespace std::chrono;
    // Steady time, so setting the system clock neither expires connections nor keeps them open.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A time-out closes the socket, so the waiting operation ends as aborted.
bool IsQuietEnd(const beast::error_code& ec) {
    return ec == http::error::end_of_stream || ec == http::error::partial_message || ec == asio::error::eof ||
           ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
           ec == asio::error::broken_pipe || ec == asio::error::bad_descriptor;
}

// The Date field of answers, formatted once a second on each loop's thread.
const std::string& HttpDate() {
    // One cache per thread, so no lock is needed. A later call on the same thread may change the
    // text behind the returned reference, so callers copy it at once.
    thread_local std::time_t shown = 0;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != shown) {
        shown = now;
        text = TimeText::HttpDateNow();
    }
    return text;
}

// "HTTP/1.1 200 OK\r\n" and the fields every answer of the service has.
void AppendStatusLine(std::string& out, unsigned version, int status) {
    out += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    auto reason = http::obsolete_reason(static_cast<http::status>(status));
    out.append(reason.data(), reason.size());
    out += "\r\nServer: skarvo-service\r\nDate: ";
    out += HttpDate();
    out += "\r\n";
}

void AppendField(std::string& out, std::string_view name, std::string_view value) {
    out.append(name.data(), name.size());
    out += ": ";
    out.append(value.data(), value.size());
    out += "\r\n";
}

// One connection: reads requests one after another, each on the
// connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    // _client is copied from _peer and not from the parameter, which has been moved from by then;
    // this relies on _peer being declared first.
    Session(tcp::socket socket, Shared& shared, size_t loop, std::string client, bool admitted)
        : _stream(std::move(socket)),
          _buffer(headerLimit + chunkBytes),
          _shared(shared),
          _loop(loop),
          _peer(std::move(client)),
          _client(_peer),
          _admitted(admitted) {}

    ~Session() {
        ReleaseBody();
        // Leaves under the peer's address, as it was admitted; _client may by now name somebody
        // behind a proxy.
        if (_admitted) _shared.Leave(_peer);
        if (_watched) {
            auto& list = *_shared.sessionLists[_loop];
            std::lock_guard lock(list.mutex);
            list.sessions.erase(_entry);
        }
    }

    // Puts the connection under its loop's time-out sweep.
    void Watch() {
        auto& list = *_shared.sessionLists[_loop];
        std::lock_guard lock(list.mutex);
        // weak_from_this works only once a shared_ptr owns the session, so this cannot move into
        // the constructor.
        _entry = list.sessions.insert(list.sessions.end(), weak_from_this());
        _watched = true;
    }

    // Called by the sweep, on the connection's own loop.
    void ExpireIfDue(int64_t now) {
        // Only the socket is closed here; the pending operation then completes with an error and
        // drops its reference to the session. Moving the deadline to never keeps later sweeps from
        // closing again.
        if (_deadlineMs.load(std::memory_order_relaxed) > now) return;
        _deadlineMs.store(never, std::memory_order_relaxed);
        beast::error_code ignored;
        _stream.close(ignored);
    }

    // Both run on the connection's own loop: answers are written directly
    // from its handlers, which is safe only there.
    void Start() {
        beast::error_code ignored;
        // SendReply writes synchronously and counts on would_block when the send buffer is full;
        // on a blocking socket one slow reader would hold up the whole loop.
        _stream.non_blocking(true, ignored);
        ReadHeader();
    }

    void RefuseConnection() {
        beast::error_code ignored;
        _stream.non_blocking(true, ignored);
        _close = true;
        SendReply(_shared.routes.Refusal(503, "Too many connections"));
    }

private:
    void ReadHeader() {
        // A Beast parser serves one message, so each request gets a new one. _buffer stays, as it
        // may already hold the next request.
        _parser.emplace();
        _parser->header_limit(headerLimit);
        _parser->body_limit(static_cast<std::uint64_t>(_shared.options.maxBodyBytes));
        _head = false;
        _close = false;
        // The first request has the header time-out, later ones the keep-alive time, which covers
        // both the idle wait and the reading of the next header. It is set once per request, so a
        // header that trickles in does not extend it.
        int seconds = _requests == 0 ? _shared.options.headerTimeoutSeconds : _shared.options.keepAliveSeconds;
        ExpiresAfter(seconds * 1000LL);
        ParseHeader();
    }

    // Parses what the buffer holds and reads on only while the header is
    // incomplete: a pipelined request already buffered costs no system call,
    // and none costs a composed read operation.
    void ParseHeader() {
        if (_buffer.size() > 0) {
            beast::error_code ec;
            const size_t used = _parser->put(_buffer.data(), ec);
            _buffer.consume(used);
            if (_parser->is_header_done()) return OnHeader({}, 0);
            if (ec != http::error::need_more) return OnHeader(ec, 0);
        }
        const size_t room = beast::read_size(_buffer, chunkBytes);
        if (room == 0) return OnHeader(http::error::buffer_overflow, 0);
        _stream.async_read_some(_buffer.prepare(room), [self = shared_from_this()](beast::error_code ec, size_t got) {
            self->_inlineAnswers = 0;
            self->_buffer.commit(got);
            if (ec == asio::error::eof)
                ec = self->_parser->got_some() ? http::error::partial_message : http::error::end_of_stream;
            if (ec) return self->OnHeader(ec, 0);
            self->ParseHeader();
        });
    }

    void OnHeader(beast::error_code ec, std::size_t) {
        if (ec) {
            if (IsQuietEnd(ec)) return Close();
            _close = true;
            if (ec == http::error::header_limit)
                return SendReply(_shared.routes.Refusal(431, "Request header too large"));
            // Beast compares a declared Content-Length with the limit as soon as the header ends,
            // so an oversized body can be refused before it is read.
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
            // An unread body would be parsed as the next request, so the connection can go on only
            // if there is none.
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

    // The peer, or for a trusted proxy the address it appended last (what
    // the client itself put in the header comes before and is not believed).
    std::string ClientOf(const http::request<http::buffer_body>& request) const {
        if (!_shared.Trusted(_peer)) return _peer;
        std::string_view forwarded = request["X-Forwarded-For"];
        const size_t comma = forwarded.rfind(',');
        if (comma != std::string_view::npos) forwarded.remove_prefix(comma + 1);
        while (!forwarded.empty() && forwarded.front() == ' ')
            forwarded.remove_prefix(1);
        while (!forwarded.empty() && forwarded.back() == ' ')
            forwarded.remove_suffix(1);
        beast::error_code ec;
        // Text that does not parse as an address, an empty one included, falls back to the peer; a
        // parsed one is returned in the library's own spelling.
        auto address = asio::ip::make_address(forwarded, ec);
        return ec ? _peer : address.to_string();
    }

    void StartForm(int route) {
        auto& request = _parser->get();
        _route = route;
        _client = ClientOf(request);
        _accepted = false;
        _decoder = std::make_unique<FormDecoder>(std::string_view(request[http::field::content_type]));
        // Pages of the reserved room become resident only as data arrives.
        if (auto length = _parser->content_length()) _decoder->Reserve(static_cast<size_t>(*length));
        if (!_chunk) _chunk = std::make_unique<char[]>(chunkBytes);
        // The client may hold its body back until it hears 100, so reading begins after that is
        // written. When the write fails, no new operation is started, so nothing holds the session
        // any longer and its destructor cleans up.
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            auto proceed = std::make_shared<http::response<http::empty_body>>(http::status::continue_, _version);
            _response = proceed;
            ExpiresAfter(_shared.options.bodyTimeoutSeconds * 1000LL);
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
        // The parser copies body bytes into _chunk and moves data and size along; OnBody works out
        // what arrived from the size that is left.
        body.data = _chunk.get();
        body.size = chunkBytes;
        body.more = true;
        // Body bytes that came in with the header are taken at once: a read
        // that finds them in the buffer would still complete through another
        // round of the event loop.
        if (_buffer.size() > 0) {
            beast::error_code ec;
            const size_t used = _parser->put(_buffer.data(), ec);
            _buffer.consume(used);
            // need_more means the buffered bytes end too early, inside a chunk header for example,
            // so more must come from the socket.
            if (ec != http::error::need_more && (ec || used > 0)) return OnBody(ec, used);
        }
        // Renewed for each read, so it limits the silence between pieces, not the length of the
        // whole upload.
        ExpiresAfter(_shared.options.bodyTimeoutSeconds * 1000LL);
        http::async_read_some(_stream, _buffer, *_parser,
                              beast::bind_front_handler(&Session::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code ec, std::size_t) {
        // need_buffer only says that _chunk is full, which is a normal end of a step.
        if (ec == http::error::need_buffer) ec = {};
        if (ec) {
            if (IsQuietEnd(ec)) return Close();
            _close = true;
            if (ec == http::error::body_limit) return SendReply(_shared.routes.Refusal(413, "Request too large"));
            return SendReply(_shared.routes.Refusal(400, "Bad request"));
        }
        // size is what is still free: with 60000 of the 65536 bytes left, 5536 arrived.
        const size_t got = chunkBytes - _parser->get().body().size;
        if (got > 0) {
            // The budget is taken before the decoder gets the bytes, and _held grows only on
            // success, so ReleaseBody gives back exactly what was taken.
            if (!_shared.TakeBudget(static_cast<long long>(got))) {
                _close = true;
                int64_t now = NowMs();
                // The exchange moves the time with each refusal, so a steady run logs once, and
                // again only when more than ten seconds lie between two refusals. Being atomic, it
                // also lets one thread log when several refuse at once.
                if (now - _shared.lastBusyLogMs.exchange(now) > 10000)
                    Log::Warning("request bodies in memory reached the budget; refusing new data");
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
                    // A body that was read to its end leaves the connection usable; otherwise its
                    // rest would be taken for a request.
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

    // Runs on the loop or on a pool thread, depending on the route. An exception becomes a 500
    // here, because one that escaped would propagate out of the loop's run or end the process from
    // the pool.
    HttpReply Answer(const FormFields& fields) {
        try {
            return _shared.routes.Answer(_route, fields, _client, _accepted);
        } catch (const std::exception& e) {
            Log::Error(std::string("request failed: ") + e.what());
        } catch (...) {
            Log::Error("request failed");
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
            // Freed before ReleaseBody, so the budget is not handed back while the memory is still
            // in use.
            fields = FormFields();
            ReleaseBody();
            return SendReply(std::move(reply));
        }
        // No read or write is pending while the answer is made.
        _deadlineMs.store(never, std::memory_order_relaxed);
        // The handler owns the session and the fields, so both last as long as the work. The
        // answer is posted back because _held and the stream belong to the loop's thread.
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
        if (_shared.routes.GetRunsLong(path)) {
            _deadlineMs.store(never, std::memory_order_relaxed);
            asio::post(*_shared.longPool, [self = shared_from_this(), path] {
                std::optional<HttpReply> reply = self->_shared.routes.Get(path);
                HttpReply answer = reply ? std::move(*reply) : self->_shared.routes.Refusal(404, "Not found");
                asio::post(self->_stream.get_executor(),
                           [self, answer = std::move(answer)]() mutable { self->SendReply(std::move(answer)); });
            });
            return;
        }
        if (auto reply = _shared.routes.Get(path)) return SendReply(std::move(*reply));
        StaticFiles::File file;
        auto result = _shared.statics.Open(target, file);
        if (result == StaticFiles::Result::Refused) return SendReply(_shared.routes.Refusal(400, "Bad request"));
        if (result == StaticFiles::Result::NotFound) return SendReply(_shared.routes.Refusal(404, "Not found"));

        // From here this function owns file.fd: each way out below closes it or hands it to
        // SliceFile.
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
        // Checked before the range result is acted on, so a matching tag gives 304 even with a
        // range that cannot be met.
        if (!ifNoneMatch.empty() &&
            StaticFiles::TagMatches(std::string_view(ifNoneMatch.data(), ifNoneMatch.size()), tag)) {
            ::close(file.fd);
            auto res = std::make_shared<http::response<http::empty_body>>(http::status::not_modified, _version);
            res->set(http::field::server, "skarvo-service");
            res->set(http::field::date, HttpDate());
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
        // The ranges were parsed against the size of the plain file, so only a whole answer may go
        // out compressed. When no compressed copy is returned, the plain file is sent below.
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
            res.set(http::field::date, HttpDate());
            res.set(http::field::content_type, file.contentType);
            for (auto& [name, value] : headers)
                res.set(name, value);
            // A first byte of 100 and a length of 50 in a 1000-byte file give "bytes
            // 100-149/1000"; the end position is included, hence the minus one.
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
        // The slice takes over the descriptor and closes it when the response is released in
        // AfterWrite. Content-Length then comes from the slice's length, not from the size of the
        // whole file.
        res->body().reset(SliceFile(file.fd, first, length), ec);
        res->prepare_payload();
        Write(res, length);
    }

    // _requests already includes the current request: with a limit of 100, the hundredth answer
    // closes.
    bool ShouldClose() const { return _close || !_keepAlive || _requests >= _shared.options.keepAliveMaxRequests; }

    void SendReply(HttpReply reply) {
        // The answer is decided: what the body held goes now, not after a linger.
        _decoder.reset();
        ReleaseBody();
        _keepBody = std::move(reply.body);
        const size_t size = _keepBody ? _keepBody->size() : 0;
        // Decided once and handed on to AfterWrite, so what happens after the write agrees with
        // the Connection field sent.
        const bool close = ShouldClose();
        // The head is written by hand into a buffer the connection keeps and
        // goes out with the shared body in one call: no message object, no
        // copy of the body.
        _headBytes.clear();
        AppendStatusLine(_headBytes, _version, reply.status);
        if (!reply.contentType.empty()) AppendField(_headBytes, "Content-Type", reply.contentType);
        for (auto& [name, value] : reply.headers)
            AppendField(_headBytes, name, value);
        // HTTP/1.1 keeps connections by default and HTTP/1.0 closes them, so only a departure from
        // the default is written.
        if (close && _version != 10) AppendField(_headBytes, "Connection", "close");
        if (!close && _version == 10) AppendField(_headBytes, "Connection", "keep-alive");
        if (reply.status >= 200 && reply.status != 204 && reply.status != 304)
            AppendField(_headBytes, "Content-Length", std::to_string(size));
        _headBytes += "\r\n";
        // The answer to a HEAD names the length of the full body but sends none of it.
        const size_t sent = _head || !_keepBody ? 0 : size;
        std::array<asio::const_buffer, 2> buffers = {asio::buffer(_headBytes),
                                                     asio::buffer(_keepBody ? _keepBody->data() : nullptr, sent)};
        ExpiresAfter(WriteTimeMs(size));
        // Most answers fit the socket's send buffer: written at once, with
        // no round through the loop; only the rest waits for room.
        beast::error_code ec;
        const size_t wrote = _stream.write_some(buffers, ec);
        // would_block is no failure: nothing was written, and the asynchronous write below takes
        // over.
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return AfterWrite(ec, close);
        if (!ec && wrote == asio::buffer_size(buffers)) {
            // Pipelined requests are answered inline a few at a time, then
            // the loop gets its turn and the stack unwinds.
            if (++_inlineAnswers < maxInlineAnswers) return AfterWrite({}, close);
            _inlineAnswers = 0;
            return asio::post(_stream.get_executor(),
                              [self = shared_from_this(), close] { self->AfterWrite({}, close); });
        }
        beast::buffers_suffix<decltype(buffers)> rest(buffers);
        // After a short write of 10000 bytes out of 15000, the remaining 5000 are sent. The
        // buffers only point into _headBytes and _keepBody, which must stay untouched until
        // AfterWrite.
        rest.consume(ec ? 0 : wrote);
        asio::async_write(_stream, rest, [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
            self->_inlineAnswers = 0;
            self->AfterWrite(ec, close);
        });
    }

    template <class Message>
    void Write(std::shared_ptr<Message> message, uint64_t bytes) {
        const bool close = ShouldClose();
        // async_write keeps only a reference to the message, so this member holds it until
        // AfterWrite; as a shared_ptr<void> it takes each message type.
        _response = message;
        ExpiresAfter(WriteTimeMs(bytes));
        http::async_write(_stream, *message, [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
            self->AfterWrite(ec, close);
        });
    }

    // Slow readers get time in proportion to the answer, at 64 KB/s at least.
    static int64_t WriteTimeMs(uint64_t bytes) { return (30 + static_cast<int64_t>(bytes / 65536)) * 1000; }

    void ExpiresAfter(int64_t ms) { _deadlineMs.store(NowMs() + ms, std::memory_order_relaxed); }

    void AfterWrite(beast::error_code ec, bool close) {
        _response.reset();
        _keepBody.reset();
        if (ec) return Close();
        if (close) return Linger();
        ReadHeader();
    }

    void Close() {
        beast::error_code ec;
        _stream.shutdown(tcp::socket::shutdown_both, ec);
        _stream.close(ec);
    }

    void Linger() {
        beast::error_code ec;
        _stream.shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return _stream.close(ec);
        _lingered = 0;
        _lingerUntilMs = NowMs() + lingerMs;
        LingerRead();
    }

    void LingerRead() {
        if (!_chunk) _chunk = std::make_unique<char[]>(chunkBytes);
        // Each read has two seconds of its own, while the bytes and the time of all reads are
        // limited in the handler; whichever limit is met first closes the socket.
        ExpiresAfter(2000);
        _stream.async_read_some(asio::buffer(_chunk.get(), chunkBytes),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->_lingered += n;
                                    if (ec || self->_lingered > lingerBytes || NowMs() > self->_lingerUntilMs) {
                                        beast::error_code ignored;
                                        return self->_stream.close(ignored);
                                    }
                                    self->LingerRead();
                                });
    }

    tcp::socket _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::buffer_body>> _parser;
    Shared& _shared;
    const size_t _loop;
    std::string _peer;
    // Who sent the current request: the peer, or the client behind a trusted proxy.
    std::string _client;
    bool _admitted;
    bool _watched = false;
    std::list<std::weak_ptr<Session>>::iterator _entry;
    // When the pending read or write is given up (steady milliseconds).
    std::atomic<int64_t> _deadlineMs{never};
    std::string _headBytes;
    int _requests = 0;
    int _inlineAnswers = 0;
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

// shared comes first because acceptor and pause are built on its first loop; on destruction they
// go before it.
struct HttpServer::Impl {
    Impl(Options options, HttpRoutes& routes)
        : shared(std::move(options), routes), acceptor(*shared.loops[0]), pause(acceptor.get_executor()) {
        shared.longPool = std::make_unique<asio::thread_pool>(std::max(1, shared.options.longThreads));
    }

    // Run has to have returned by now. Pool jobs use sessions and, through them, shared, so they
    // are waited for before the members go; answers they post to the stopped loops are not run but
    // destroyed with them.
    ~Impl() {
        for (auto& loop : shared.loops)
            loop->stop();
        shared.longPool->join();
    }

    // The socket is made for the chosen loop, while the handler runs on loop 0, the acceptor's. A
    // new accept starts only after the last one was dealt with, so nextLoop and lastAcceptLogMs
    // need no lock.
    void Accept() {
        const size_t loop = shared.NextLoop();
        acceptor.async_accept(*shared.loops[loop], [this, loop](beast::error_code ec, tcp::socket socket) {
            OnAccept(ec, std::move(socket), loop);
        });
    }

    void OnAccept(beast::error_code ec, tcp::socket socket, size_t loop) {
        // Stop closes the acceptor; returning without a new Accept ends the chain.
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors, say: wait a little instead of spinning.
            int64_t now = NowMs();
            if (now - lastAcceptLogMs > 10000) {
                lastAcceptLogMs = now;
                Log::Warning("accepting a connection failed: " + ec.message());
            }
            pause.expires_after(std::chrono::milliseconds(50));
            pause.async_wait([this](beast::error_code waited) {
                if (!waited) Accept();
            });
            return;
        }
        beast::error_code ignored;
        // Can fail when the client has already gone; the socket is then dropped and accepting goes
        // on.
        auto remote = socket.remote_endpoint(ignored);
        if (!ignored) {
            socket.set_option(tcp::no_delay(true), ignored);
            std::string client = remote.address().to_string();
            auto admission = shared.Admit(client);
            if (admission == Admission::ServerFull) {
                socket.close(ignored);
            } else {
                auto session = std::make_shared<Session>(std::move(socket), shared, loop, std::move(client),
                                                         admission == Admission::Admitted);
                session->Watch();
                const bool admitted = admission == Admission::Admitted;
                // This code runs on loop 0, but a connection's reads and writes belong to its own
                // loop's thread, so the first step is posted there. The handler's reference keeps
                // the session alive until then.
                asio::post(*shared.loops[loop], [session = std::move(session), admitted] {
                    if (admitted)
                        session->Start();
                    else
                        session->RefuseConnection();
                });
            }
        }
        Accept();
    }

    // Closes the connections of one loop whose read or write is overdue.
    void Sweep(size_t loop) {
        // The list is copied so that its mutex is free while sessions are locked and expired. The
        // reference taken below may turn out to be the last, and ~Session then takes the same
        // mutex, which would deadlock if it were held here.
        std::vector<std::weak_ptr<Session>> sessions;
        {
            auto& list = *shared.sessionLists[loop];
            std::lock_guard lock(list.mutex);
            sessions.assign(list.sessions.begin(), list.sessions.end());
        }
        const int64_t now = NowMs();
        for (auto& weak : sessions)
            if (auto session = weak.lock()) session->ExpireIfDue(now);
        auto& timer = *shared.sweepers[loop];
        // The next round is set after this one's work, so rounds of one loop do not overlap. A
        // connection is closed up to about 250 ms past its deadline, later if the loop is busy.
        timer.expires_after(std::chrono::milliseconds(sweepMs));
        timer.async_wait([this, loop](beast::error_code ec) {
            if (!ec) Sweep(loop);
        });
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
            Log::Info("serving static files from " + _impl->shared.statics.Root());
        else
            Log::Warning("static folder not found: " + _impl->shared.options.staticDir);
    }
}

HttpServer::~HttpServer() = default;

// Returns the bound port, or -1 with error filled. Port 0 lets the system choose a free port, and
// the return value then tells which one it was.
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
        // Closed again so that a later Listen can open it; opening an acceptor that is already
        // open is an error.
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

// Blocks the caller until Stop. Without a successful Listen the acceptor is not open, so Accept
// ends at once and no connection comes in. A stopped io_context returns from run immediately
// unless restarted, so Run works once per server.
void HttpServer::Run() {
    asio::post(_impl->acceptor.get_executor(), [impl = _impl.get()] { impl->Accept(); });
    auto& loops = _impl->shared.loops;
    for (size_t i = 0; i < loops.size(); ++i)
        asio::post(*loops[i], [impl = _impl.get(), i] { impl->Sweep(i); });
    std::vector<std::thread> threads;
    // Idle loops keep running until Stop().
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& loop : loops)
        work.push_back(asio::make_work_guard(*loop));
    for (size_t i = 1; i < loops.size(); ++i)
        threads.emplace_back([loop = loops[i].get()] { loop->run(); });
    // The calling thread serves loop 0, so four loops need three extra threads. The joins make
    // sure no loop is still running when Run returns.
    loops[0]->run();
    for (auto& t : threads)
        t.join();
}

void HttpServer::Stop() {
    // Posted because the acceptor and its timer belong to loop 0, which also makes Stop callable
    // from another thread. Stop does not wait: the end shows when Run returns. Writes still
    // pending are not completed, and their connections close when the server is destroyed.
    asio::post(_impl->acceptor.get_executor(), [impl = _impl.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->pause.cancel();
        for (auto& loop : impl->shared.loops)
            loop->stop();
    });
}
