/*
 * Tests the HTTP client at three levels: the curl transport against a real server on a loopback
 * port, the decoding of pictures, and the in-process transport with its simulated delay. Requests
 * only advance while the world ticks, so tests start one, pump the world until it is done, and
 * then read its error, code and body. The curl tests also run in real time, because the server
 * answers from its own thread.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "DataTestSupport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/LocalHttpTransport.h"
#include "platform/net/WebTexture.h"
#include "platform/render/UIImage.h"
#include "platform/scene/World.h"

#include <stb_image_write.h>

namespace {

// A real HTTP server on a free loopback port, for the curl transport.
class LoopbackServer {
public:
    LoopbackServer() {
        _server.Post(
            "/form", [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                // Echoes the fields in order of arrival, so the answer shows both order and
                // encoding. Multipart parts become name=data, with [file] after names that came
                // with a file name; any other body is returned raw, percent signs included.
                std::string parts;
                if (req.is_multipart_form_data()) {
                    std::string current;
                    reader(
                        [&](const httplib::MultipartFormData& f) {
                            parts += (parts.empty() ? "" : ",") + f.name + (f.filename.empty() ? "" : "[file]");
                            current = f.name;
                            return true;
                        },
                        [&](const char* data, size_t n) {
                            parts += "=" + std::string(data, n);
                            return true;
                        });
                } else {
                    reader([&](const char* data, size_t n) {
                        parts.append(data, n);
                        return true;
                    });
                }
                // 19 characters is the length of "multipart/form-data", so the cut drops the
                // boundary, which could vary. The URL-encoded type is shortened to
                // "application/x-www-f".
                res.set_content(req.get_header_value("Content-Type").substr(0, 19) + "|" + parts, "text/plain");
            });
        _server.Get("/status/404", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("{\"success\": false}", "application/json");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // The same 5000 bytes as /big but without a length header, so a size limit can only act on
        // what has actually arrived.
        _server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string block(1000, 'y');
                for (int i = 0; i < 5; ++i)
                    sink.write(block.data(), block.size());
                sink.done();
                return true;
            });
        });
        _server.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(MakePng(8, 4), "image/png");
        });
        _server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Longer than the one second limit set by the time-out test.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        // Binding before the thread starts makes the port known and lets the system choose a free
        // one.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] {
            _server.listen_after_bind();
        });
        // Holds the constructor until the server accepts requests, so a test's first one is not
        // refused.
        while (!_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Stopping makes the listen call return; without that the join would wait for good, and
        // destroying an unjoined thread ends the program.
        _server.stop();
        _thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
};

// Ticks until the request is done, with a sleep because network traffic needs real time. It gives
// up after 20000 rounds, at least 20 seconds, and then returns false.
bool Pump(World& world, const std::shared_ptr<HttpRequest>& r) {
    for (int i = 0; i < 20000 && !r->isDone(); ++i) {
        world.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r->isDone();
}

class CurlTransportTest : public ::testing::Test {
protected:
    // The server goes last, after the world has closed curl's connections.
    LoopbackServer server;
    World world;
    // Bound to the current world's client, so world has to be declared first.
    HttpClient& client = HttpClient::Current();
};

TEST_F(CurlTransportTest, PostsFormsInOrderAsUrlEncodedOrMultipart) {
    HttpForm text;
    text.AddField("tokenID", "a b&c");
    text.AddField("token", "x=y");
    auto r = client.Post(server.Url("/form"), text);
    EXPECT_FALSE(r->isDone());  // never finished inside the call
    ASSERT_TRUE(Pump(world, r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->responseCode(), 200);
    // The raw body shows the encoding: a space becomes %20 rather than a plus, and the & and =
    // inside values are escaped so they can't be taken for separators.
    EXPECT_EQ(r->text(), "application/x-www-f|tokenID=a%20b%26c&token=x%3Dy");

    HttpForm mixed;
    mixed.AddField("b", "1");
    // Binary data turns the whole form into multipart. Placed between two text fields, it shows
    // that the parts keep the order in which they were added.
    mixed.AddBinaryData("a", {0x41, 0x42});
    mixed.AddField("c", "3");
    r = client.Post(server.Url("/form"), mixed);
    ASSERT_TRUE(Pump(world, r));
    EXPECT_EQ(r->text(), "multipart/form-data|b=1,a[file]=AB,c=3");
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);
}

TEST_F(CurlTransportTest, MultipartBodyOfTheWebTransportReadsAsTheSameFields) {
    // The browser's transport posts the body HttpForm builds; a real server reads it.
    HttpForm mixed;
    mixed.AddField("b", "1");
    // The zero byte and the line break below would expose a body that is cut at a terminator or
    // has its line ends altered.
    mixed.AddBinaryData("a", {0x41, 0x00, 0x42});
    mixed.AddField("c", "line\r\nbreak");
    httplib::Client http(server.Url(""));
    auto answer =
        http.Post("/form", mixed.MultipartBody("skarvo-boundary"), "multipart/form-data; boundary=skarvo-boundary");
    ASSERT_TRUE(answer);
    // The length is given because the text contains a zero byte, where a plain string literal
    // would end: 20 characters up to the bar, then 4 for b, 12 for a and 13 for c.
    EXPECT_EQ(answer->body, std::string("multipart/form-data|b=1,a[file]=A\0B,c=line\r\nbreak", 49));
}

TEST_F(CurlTransportTest, FailuresCarryTheirErrorText) {
    // The three requests are started before the first tick, so they are in flight together and
    // must not disturb one another.
    auto notFound = client.Get(server.Url("/status/404"));
    auto refused = client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
    auto badScheme = client.Get("file:///etc/hostname");
    ASSERT_TRUE(Pump(world, notFound));
    ASSERT_TRUE(Pump(world, refused));
    ASSERT_TRUE(Pump(world, badScheme));
    EXPECT_EQ(notFound->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(notFound->responseCode(), 404);
    // Leaves out the first letter so that both "Connect" and "connect" match, as the wording comes
    // from curl.
    EXPECT_NE(refused->error().find("onnect"), std::string::npos) << refused->error();
    EXPECT_FALSE(badScheme->error().empty());  // only http and https are spoken
    EXPECT_EQ(badScheme->text(), "");
}

TEST_F(CurlTransportTest, AnswersOverTheSizeLimitFailWithAndWithoutLength) {
    // Both answers have 5000 bytes, so they exceed this limit with or without an announced length.
    // The part already received must not be handed out.
    client.options.maxBodyBytes = 4096;
    for (const char* path : {"/big", "/big-chunked"}) {
        auto r = client.Get(server.Url(path));
        ASSERT_TRUE(Pump(world, r));
        EXPECT_EQ(r->error(), "Answer too large (more than 4096 bytes)") << path;
        EXPECT_EQ(r->text(), "");
    }
}

TEST_F(CurlTransportTest, TimeOutEndsTheRequest) {
    client.options.timeoutSeconds = 1;
    auto r = client.Get(server.Url("/slow"));
    ASSERT_TRUE(Pump(world, r));
    EXPECT_NE(r->error().find("imed out"), std::string::npos) << r->error();
}

TEST_F(CurlTransportTest, PicturesDecodeBottomUp) {
    auto r = client.Get(server.Url("/picture.png"));
    ASSERT_TRUE(Pump(world, r));
    std::string error;
    auto tex = r->DecodeImage(false, &error);
    ASSERT_TRUE(tex) << error;
    EXPECT_EQ(tex->width, 8);
    EXPECT_EQ(tex->height, 4);
    // Four bytes per pixel: 8 x 4 x 4 = 128.
    EXPECT_EQ(tex->rgba.size(), 8u * 4 * 4);
    // Follows from the false passed to DecodeImage.
    EXPECT_FALSE(tex->readable);
    // Data that is no picture gives null and an error text instead of an exception.
    EXPECT_FALSE(WebTexture::Decode("not a picture", true, &error));
    EXPECT_FALSE(error.empty());
}

TEST(WebTextureTest, RowsRunBottomUpAndTopDownForWidgets) {
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};  // top red, bottom blue (file order)
    std::string png;
    // Writes a picture 1 wide and 2 high with 4 channels; the last 4 is the number of bytes per
    // row.
    stbi_write_png_to_func(
        [](void* c, void* d, int n) {
            static_cast<std::string*>(c)->append(static_cast<char*>(d), n);
        },
        &png, 1, 2, 4, pixels, 4);
    auto tex = WebTexture::Decode(png, true);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->rgba[2], 255);  // row 0 is the bottom: blue
    // Flips the rows back, so the first pixel is the red one from the top of the file.
    auto image = UIImage::FromBottomUp(tex->width, tex->height, tex->rgba);
    EXPECT_EQ(image->width, 1);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels[0], 255);  // widgets read from the top: red
    EXPECT_EQ(image->pixels[2], 0);
}

TEST(LocalTransportTest, AnswersOnALaterFrameWithProgressAndDropsAbandonedRequests) {
    World world;
    int handled = 0;
    auto transport = std::make_unique<LocalHttpTransport>([&](const HttpRequest&) {
        ++handled;
        return HttpResponse::Ok("done");
    });
    // Has to be set before the move below, after which the client owns the transport.
    transport->latencyFrames = 3;
    HttpClient& client = HttpClient::Current();
    client.SetTransport(std::move(transport));
    auto r = client.Get("http://127.0.0.1/x");
    std::vector<float> progress;
    while (!r->isDone()) {
        world.Tick();
        progress.push_back(r->progress());
    }
    // A latency of 3 means three waiting frames and the answer on the fourth, so each tick adds a
    // quarter.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(r->text(), "done");

    client.Get("http://127.0.0.1/nobody-waits");  // the handle is dropped at once
    // Six frames are more than the four a request needs, so a count still at 1 means the dropped
    // request never reached the handler rather than being merely late.
    TickFrames(world, 6);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(client.inFlight(), 0u);
}

}  // namespace
