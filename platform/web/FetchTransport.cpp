/*
 * Runs HTTP requests through emscripten's fetch. Start creates a Transfer, keeps it in a map under
 * its request and hands its address to the browser as user data; the callbacks write only into
 * that Transfer. Poll later reports progress or the result to the request and removes the entry.
 * Destroying a Transfer closes its fetch, which is also how Abort stops one.
 */
#include "platform/web/FetchTransport.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/system/Guid.h"

// Owns what the browser reads and what the callbacks write. It must keep its address while the
// fetch lives, because userData points to it.
struct FetchTransport::Transfer {
    HttpRequest* request = nullptr;
    emscripten_fetch_t* fetch = nullptr;
    std::string body;  // the posted body, alive while the browser sends it
    std::vector<std::string> headerText;
    bool finished = false;
    bool failed = false;
    long status = 0;
    std::string reason;
    std::string answer;
    float progress = 0;

    ~Transfer() {
        // Closing a running fetch aborts it and reports it to onerror at once.
        if (fetch) emscripten_fetch_close(fetch);
    }
};

namespace {
// The first result wins: closing a fetch reports to onerror again, and a finished transfer must
// keep its answer. The data is copied because the fetch's buffer goes away when it is closed.
void Record(emscripten_fetch_t* fetch, bool failed) {
    auto* t = static_cast<FetchTransport::Transfer*>(fetch->userData);
    if (!t || t->finished) return;
    t->finished = true;
    t->failed = failed;
    t->status = fetch->status;
    t->reason = fetch->statusText;
    if (fetch->data && fetch->numBytes > 0) t->answer.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
}

void OnSuccess(emscripten_fetch_t* fetch) {
    Record(fetch, false);
}
// Statuses such as 404 arrive here too. They count as answers and keep their status and body; only
// status 0, where no response came, is a failure.
void OnError(emscripten_fetch_t* fetch) {
    Record(fetch, fetch->status == 0);
}

void OnProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<FetchTransport::Transfer*>(fetch->userData);
    // A total of 0 means the length is unknown, so progress stays as it was. Otherwise 512 of 2048
    // bytes give 0.25.
    if (!t || fetch->totalBytes == 0) return;
    t->progress = static_cast<float>(fetch->dataOffset + fetch->numBytes) / static_cast<float>(fetch->totalBytes);
}
}  // namespace

FetchTransport::FetchTransport() = default;
FetchTransport::~FetchTransport() {
    _transfers.clear();
}

void FetchTransport::Start(HttpRequest& request) {
    auto t = std::make_unique<Transfer>();
    t->request = &request;
    const HttpOptions& o = request.options();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(o.timeoutSeconds * 1000);
    attr.onsuccess = &OnSuccess;
    attr.onerror = &OnError;
    attr.onprogress = &OnProgress;
    attr.userData = t.get();
    if (request.method() == HttpRequest::Method::Post) {
        std::strcpy(attr.requestMethod, "POST");
        const HttpForm* form = request.form();
        std::string type;
        if (form && form->multipart()) {
            std::string boundary = "skarvo-" + Guid::NewGuid();
            t->body = form->MultipartBody(boundary);
            type = "multipart/form-data; boundary=" + boundary;
        } else {
            t->body = form ? form->UrlEncodedBody() : std::string();
            type = "application/x-www-form-urlencoded";
        }
        // Names and values alternate in one flat list, ended by a null pointer, as the fetch API
        // expects.
        t->headerText = {"Content-Type", type};
        attr.requestData = t->body.data();
        attr.requestDataSize = t->body.size();
    } else {
        std::strcpy(attr.requestMethod, "GET");
    }
    std::vector<const char*> headers;
    for (auto& h : t->headerText)
        headers.push_back(h.c_str());
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    Transfer* raw = t.get();
    // Moving the unique_ptr leaves the Transfer where it is, so `raw` and userData stay valid.
    _transfers[&request] = std::move(t);
    raw->fetch = emscripten_fetch(&attr, request.url().c_str());
    // Recorded as a failure with status 0, so the next Poll reports it like a failed connection.
    if (!raw->fetch) {
        raw->finished = true;
        raw->failed = true;
    }
}

void FetchTransport::Poll() {
    // Finished requests are gathered first because Remove erases from the map, which must not
    // happen during the loop over it.
    std::vector<HttpRequest*> done;
    for (auto& [request, t] : _transfers) {
        if (!t->finished) {
            request->SetProgress(t->progress);
            continue;
        }
        done.push_back(request);
    }
    for (HttpRequest* r : done) {
        Transfer& t = *_transfers[r];
        if (t.failed)
            r->FinishWithError(t.status == 0 ? "Cannot connect to " + r->url() : "Request failed");
        else
            r->Finish(t.status, std::move(t.answer), {}, t.reason);
        Remove(r);
    }
}

void FetchTransport::Abort(HttpRequest& request) {
    Remove(&request);
}

// Does nothing for a request that has no transfer. Erasing the entry destroys the Transfer and so
// closes its fetch.
void FetchTransport::Remove(HttpRequest* request) {
    auto it = _transfers.find(request);
    if (it == _transfers.end()) return;
    it->second->request = nullptr;
    _transfers.erase(it);
}

#endif
