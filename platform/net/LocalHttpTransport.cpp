/*
 * Holds each started request with its start frame until a later Poll runs the handler and finishes
 * it. An entry leaves the queue by falling due or through Abort, so a queued request must stay
 * alive until then.
 */
#include "platform/net/LocalHttpTransport.h"

#include <exception>

#include "platform/net/HttpRequest.h"
#include "platform/system/Time.h"

void LocalHttpTransport::Start(HttpRequest& request) { _queue.push_back({&request, Time::frameCount()}); }

void LocalHttpTransport::Poll() {
    int now = Time::frameCount();
    // Due entries leave the queue before any handler runs, so a handler that starts another
    // request cannot upset the scan.
    std::vector<Pending> due;
    for (size_t i = 0; i < _queue.size();) {
        int elapsed = now - _queue[i].startFrame;
        if (elapsed > latencyFrames) {
            due.push_back(_queue[i]);
            _queue.erase(_queue.begin() + static_cast<long>(i));
        } else {
            // With latencyFrames 3, frames 1 to 3 report 0.25, 0.5 and 0.75, and frame 4 answers.
            if (latencyFrames > 0) _queue[i].request->SetProgress(static_cast<float>(elapsed) / (latencyFrames + 1));
            ++i;
        }
    }
    for (Pending& p : due) {
        HttpResponse answer;
        try {
            answer = _handler ? _handler(*p.request) : HttpResponse::Failure("No handler");
        } catch (const std::exception& e) {
            answer = HttpResponse::Failure(std::string("Handler failed: ") + e.what());
        }
        p.request->Finish(answer.status, std::move(answer.body), std::move(answer.error));
    }
}

void LocalHttpTransport::Abort(HttpRequest& request) {
    for (size_t i = 0; i < _queue.size(); ++i)
        if (_queue[i].request == &request) {
            _queue.erase(_queue.begin() + static_cast<long>(i));
            return;
        }
}
