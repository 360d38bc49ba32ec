// Checks of the browser's platform layer, run inside a page that the real
// service serves (tests/web/checks.html): the page's digests against the
// published vectors, fetch GET and POST (url-encoded and multipart) against
// the service, browser storage and the page bridge. Prints one line per
// failure and a closing "web checks: N passed, N failed".
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DigestVectors.h"
#include "data/server/Extensions.h"
#include "data/server/SignedForm.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/World.h"
#include "platform/system/StoredFile.h"
#include "platform/system/StoredSettings.h"
#include "platform/web/BrowserHostPage.h"
#include "platform/web/BrowserStorage.h"

using Ombrix::ServerUtilities::Extensions;
using Ombrix::ServerUtilities::SignedForm;

namespace {
// Shared tally: Check adds one to exactly one of the two on each call, and Finish prints both once
// the last exchange has been judged.
int g_passed = 0, g_failed = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

void CheckEqual(const std::string& got, const std::string& expected, const std::string& what) {
    Check(got == expected, what + ": got \"" + got + "\", expected \"" + expected + "\"");
}

void DigestChecks() {
    for (const auto& v : kMd5Vectors)
        CheckEqual(Extensions::MD5Hash(v.input), v.expected, "MD5 of " + std::string(v.input));
    for (const auto& v : kSha256Vectors)
        CheckEqual(Extensions::SHA256Hash(v.input, false), v.expected, "SHA-256 of " + std::string(v.input));
    // The flag picks the text form of the digest: true gives Base64 here, false the form the
    // vector table lists.
    CheckEqual(Extensions::SHA256Hash("abc", true), kSha256AbcBase64, "SHA-256 Base64 of abc");
}

void StorageChecks() {
    StoredSettings::SetInt("skarvo_webcheck", 45);
    std::string text;
    // The search text has no space after the colon, so this also pins the compact JSON that the
    // settings are stored as.
    Check(BrowserStorage::Read("skarvo_settings", text) && text.find("\"skarvo_webcheck\":45") != std::string::npos,
          "settings kept in the page's storage: " + text);
    StoredSettings::SetPath(StoredSettings::path());  // read again from storage
    Check(StoredSettings::GetInt("skarvo_webcheck") == 45, "stored setting read back");
    StoredSettings::DeleteKey("skarvo_webcheck");
    Check(!StoredSettings::HasKey("skarvo_webcheck"), "stored setting deleted");

    // The file name turns into a storage key with "skarvo_" in front: webcheck.json is read back
    // as skarvo_webcheck.json.
    Check(StoredFile::Write("webcheck.json", "{\"kept\":1}") && BrowserStorage::Read("skarvo_webcheck.json", text) &&
              text == "{\"kept\":1}",
          "a named text kept in the page's storage: " + text);
    Check(StoredFile::Remove("webcheck.json") && !StoredFile::Read("webcheck.json", text), "a named text removed");
}

// clang-format off
EM_JS(int, skarvo_check_page_calls, (), {
    return JSON.stringify(window.checkCalls) === JSON.stringify([[], ["basket,1"]]) ? 1 : 0;
});
// clang-format on

void BridgeChecks() {
    HostPage::SetBridge(std::make_unique<BrowserHostPage>());
    HostPage::CallFunction("checkCall", "");
    HostPage::CallFunction("checkCall", "basket,1");
    // The page must have recorded exactly these two calls in this order. An empty string arrives
    // as no argument at all, and "basket,1" as one argument, not split at its comma.
    Check(skarvo_check_page_calls() == 1, "page functions called with no argument and with one");
    std::string got;
    HostPage::RegisterOperation("Checks", "Echo", [&](const std::string& a) {
        got = a;
    });
    EM_ASM({
        Module.ccall("skarvo_host_message", null, [ "string", "string", "string" ], [ "Checks", "Echo", "id=7" ]);
    });
    // ccall has already returned here, so an empty text shows that the message was queued and not
    // handled inside the call. DeliverPending then runs the handler.
    Check(got.empty(), "a page message waits for the frame");
    BrowserHostPage::DeliverPending();
    CheckEqual(got, "id=7", "page message delivered");
}

// One request in flight with the answer it must get. An empty bodyPart matches any answer, while
// an empty errorPart demands that there is no error text.
struct Exchange {
    std::string name;
    std::shared_ptr<HttpRequest> request;
    long status;
    std::string bodyPart;   // the answer contains this
    std::string errorPart;  // the error text contains this
};

// Global, like the exchanges, because main returns while the requests are still running and Frame
// goes on using them.
std::unique_ptr<World> g_world;
std::vector<Exchange> g_exchanges;
int g_frames = 0;

constexpr const char* kCountries = "/app/getCountries.aspx";

void StartFetchChecks() {
    g_world = std::make_unique<World>();
    HttpClient& client = HttpClient::Current();
    auto countries = [] {
        return SignedForm::WithGuid().ToHttpForm();
    };
    HttpForm multipart = countries();
    multipart.SetMultipart(true);
    // A zero byte and one above ASCII, which would be cut off or altered if the body were handled
    // as a C string or as text.
    multipart.AddBinaryData("ignored", {0x00, 0x41, 0xff});
    // A refusal by the service still comes with status 200 and shows only in the body, whereas the
    // missing file must give both a 404 and an error text.
    g_exchanges = {
        {"GET of the page", client.Get("/index.html"), 200, "<canvas", ""},
        {"GET of a missing file", client.Get("/no-such-file.txt"), 404, "", "HTTP/1.1 404"},
        {"signed url-encoded POST", client.Post(kCountries, countries()), 200, "\"success\":true", ""},
        {"signed multipart POST", client.Post(kCountries, multipart), 200, "\"success\":true", ""},
        {"unsigned POST refused by the service", client.Post(kCountries, HttpForm()), 200, "\"success\":false", ""},
    };
    for (auto& e : g_exchanges)
        Check(!e.request->isDone(), e.name + " not finished inside the call");
}

// The summary is printed before checksDone is set, so a page script that sees the flag can count
// on the line being out.
void Finish() {
    std::printf("web checks: %d passed, %d failed\n", g_passed, g_failed);
    EM_ASM({ Module["checksDone"] = true; });
    emscripten_cancel_main_loop();
}

// Runs once per browser frame: ticks the world, waits for the exchanges, then judges them all in
// one go and ends the loop.
void Frame() {
    g_world->Tick(1.0f / 60);
    bool all = true;
    for (auto& e : g_exchanges)
        all = all && e.request->isDone();
    // Only frames with something unfinished are counted. The first 599 of them return here; the
    // 600th, about ten seconds in at 60 frames a second, goes on, and whatever is still open fails
    // its "finished" check.
    if (!all && ++g_frames < 600) return;
    for (auto& e : g_exchanges) {
        HttpRequest& r = *e.request;
        Check(r.isDone(), e.name + " finished");
        Check(r.responseCode() == e.status, e.name + ": status " + std::to_string(r.responseCode()));
        // Spaces and newlines are dropped so that "success": true in the answer still matches the
        // expected "success":true.
        std::string compact;
        for (char c : r.text())
            if (c != ' ' && c != '\n') compact += c;
        Check(compact.find(e.bodyPart) != std::string::npos, e.name + ": answer " + r.text().substr(0, 200));
        if (e.errorPart.empty())
            CheckEqual(r.error(), "", e.name + " error");
        else
            Check(r.error().find(e.errorPart) != std::string::npos, e.name + ": error " + r.error());
    }
    Finish();
}
}  // namespace

int main() {
    DigestChecks();
    StorageChecks();
    BridgeChecks();
    StartFetchChecks();
    // Zero frames per second means the browser's own animation frames, and false lets this call
    // return. The exit code therefore says nothing about the checks; the printed summary does.
    emscripten_set_main_loop(&Frame, 0, false);
    return 0;
}
