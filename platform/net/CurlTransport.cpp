/*
 * Runs HTTP requests through one libcurl multi handle. Start sets up an easy handle and files its
 * Transfer under the request's address; Poll advances all transfers, completes the finished ones
 * and reports progress for the rest. The callbacks collect the body and the status phrase in the
 * Transfer while curl_multi_perform runs, and Complete hands them to the request. Requests are
 * held as raw pointers, so each must outlive its entry in _transfers, which ends through Remove or
 * the destructor.
 */
#include "platform/net/CurlTransport.h"

// The web build uses the browser's fetch instead (platform/web).
#ifndef __EMSCRIPTEN__

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/system/Log.h"

// libcurl keeps the address of this object as callback data, so it must not move while the
// transfer runs; the map therefore holds it through a unique_ptr.
struct CurlTransport::Transfer {
    HttpRequest* request = nullptr;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string reason;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    size_t maxBody = 0;
    bool tooLarge = false;
    bool uploads = false;

    // The easy handle goes first because it still refers to the mime parts and the header list. It
    // must have left the multi handle before this runs.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransport::Transfer*>(user);
    size_t n = size * count;
    // With a limit of 100, a chunk of 20 after 90 bytes is refused whole. The flag lets Complete
    // tell this abort from other write errors.
    if (t->body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransport::Transfer*>(user);
    size_t n = size * count;
    std::string line(data, n);
    // "HTTP/1.1 404 Not Found": keep the phrase of the last status line.
    if (line.rfind("HTTP/", 0) == 0) {
        size_t code = line.find(' ');
        size_t phrase = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
        // Redirects bring several status lines, so each one clears the phrase before it. A line
        // without a phrase leaves it empty, and HttpRequest::Finish then uses its own table.
        t->reason.clear();
        if (phrase != std::string::npos) {
            t->reason = line.substr(phrase + 1);
            while (!t->reason.empty() && (t->reason.back() == '\r' || t->reason.back() == '\n'))
                t->reason.pop_back();
        }
    }
    return n;
}

float Fraction(curl_off_t now, curl_off_t total) {
    // The total is zero or negative while the length is unknown, for instance with a chunked
    // answer.
    if (total <= 0) return 0;
    float f = static_cast<float>(now) / static_cast<float>(total);
    return f > 1 ? 1 : f;
}
}  // namespace

CurlTransport::CurlTransport() {
    GlobalInit();
    _multi = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    // Every easy handle is detached before clear() destroys it, and the multi handle goes last.
    for (auto& [request, t] : _transfers)
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
    _transfers.clear();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void CurlTransport::Start(HttpRequest& request) {
    auto t = std::make_unique<Transfer>();
    t->request = &request;
    t->maxBody = request.options().maxBodyBytes;
    t->easy = curl_easy_init();
    if (!t->easy || !_multi) {
        // Finished on the next poll, never inside Start.
        _transfers[&request] = std::move(t);
        return;
    }
    CURL* e = t->easy;
    const HttpOptions& o = request.options();
    curl_easy_setopt(e, CURLOPT_URL, request.url().c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, o.maxRedirects);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, o.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, o.timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the size limit applies to the decoded body
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Skarvo");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // An empty Expect header stops libcurl from announcing larger uploads with "Expect:
    // 100-continue" and waiting for the reply.
    t->headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (request.method() == HttpRequest::Method::Post) {
        t->uploads = true;
        const HttpForm* form = request.form();
        if (form && form->multipart()) {
            t->mime = curl_mime_init(e);
            for (const HttpFormField& f : form->fields()) {
                curl_mimepart* part = curl_mime_addpart(t->mime);
                curl_mime_name(part, f.name.c_str());
                if (f.isFile) {
                    // The explicit size keeps zero bytes inside the file, and libcurl makes its
                    // own copy.
                    curl_mime_data(part, reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size());
                    curl_mime_filename(part, f.fileName.c_str());
                    curl_mime_type(part, f.mimeType.c_str());
                } else {
                    curl_mime_data(part, f.text.data(), f.text.size());
                }
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
        } else {
            std::string body = form ? form->UrlEncodedBody() : std::string();
            // The size must be set before the copy, or libcurl would measure the body up to its
            // first zero byte. The copy is needed because body ends with this block.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
        }
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // Lets Poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        // A null handle marks the transfer as failed for the next Poll and keeps the destructor
        // from freeing it twice.
        t->easy = nullptr;
    }
    _transfers[&request] = std::move(t);
}

void CurlTransport::Poll() {
    // Requests whose easy handle could not be made fail here.
    std::vector<HttpRequest*> broken;
    for (auto& [request, t] : _transfers)
        if (!t->easy) broken.push_back(request);
    // Handled in a second loop because Remove erases from the map that the first one walks.
    for (HttpRequest* r : broken) {
        r->FinishWithError("Request could not be started");
        Remove(r);
    }
    if (!_multi || _transfers.empty()) return;

    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(_multi), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(_multi), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        // Result and request are copied out first: msg is no longer valid once its handle leaves
        // the multi handle, and Remove destroys t.
        int code = msg->data.result;
        HttpRequest* r = t->request;
        Complete(*t, code);
        Remove(r);
    }
    for (auto& [request, t] : _transfers) {
        curl_off_t upNow = 0, upTotal = 0, downNow = 0, downTotal = 0;
        curl_easy_getinfo(t->easy, CURLINFO_SIZE_UPLOAD_T, &upNow);
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &upTotal);
        curl_easy_getinfo(t->easy, CURLINFO_SIZE_DOWNLOAD_T, &downNow);
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &downTotal);
        float p;
        // An upload fills the first half of the bar and the answer the second. 25 of 100 bytes
        // sent gives 0.125; with everything sent, 50 of 200 received gives 0.625.
        if (t->uploads && upTotal > 0 && upNow < upTotal)
            p = 0.5f * Fraction(upNow, upTotal);
        else if (t->uploads)
            p = 0.5f + 0.5f * Fraction(downNow, downTotal);
        else
            p = Fraction(downNow, downTotal);
        request->SetProgress(p);
    }
}

void CurlTransport::Complete(Transfer& t, int curlCode) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    HttpRequest& r = *t.request;
    // Tested before the general error, since an abort from OnBody also arrives as a failed curl
    // code.
    if (t.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        r.FinishWithError("Answer too large (more than " + std::to_string(t.maxBody) + " bytes)");
        return;
    }
    if (curlCode != CURLE_OK) {
        // libcurl does not always fill the buffer. The text must not be empty, because an empty
        // error means success to HttpRequest.
        std::string text = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        r.Finish(status, {}, text);
        return;
    }
    // Statuses such as 404 also come through here, as libcurl counts them as completed transfers;
    // Finish turns them into errors.
    r.Finish(status, std::move(t.body), {}, t.reason);
}

void CurlTransport::Remove(HttpRequest* request) {
    auto it = _transfers.find(request);
    if (it == _transfers.end()) return;
    if (it->second->easy) curl_multi_remove_handle(static_cast<CURLM*>(_multi), it->second->easy);
    _transfers.erase(it);
}

// Drops the transfer without finishing the request. HttpClient calls FinishWithError itself where
// a waiting caller needs a result.
void CurlTransport::Abort(HttpRequest& request) {
    Remove(&request);
}

#endif
