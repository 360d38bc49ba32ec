#include "service/MailSender.h"

#include "service/MailMessage.h"
#include "service/ServiceSettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A relay may take long to answer the end of the data (RFC 5321 allows ten
// minutes); giving up then and sending again would deliver the mail twice.
constexpr int64_t dataReplyMs = 10 * 60 * 1000;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Upload {
    const std::string* text;
    size_t offset;
    int64_t startMs;
    int64_t attemptMs;
};

// Ends the attempt after its time-out while the message is still going
// out, and only after the long wait once the relay has all of it.
int Progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* upload = static_cast<Upload*>(context);
    const int64_t elapsed = NowMs() - upload->startMs;
    const bool sent = upload->offset >= upload->text->size();
    return elapsed > upload->attemptMs + (sent ? dataReplyMs : 0) ? 1 : 0;
}

// libcurl calls this until it returns 0, which marks the end of the mail. With a 16384-byte
// buffer, a message of 40000 bytes goes out as 16384, 16384, 7232 and then 0.
size_t ReadChunk(char* buffer, size_t size, size_t count, void* context) {
    auto* upload = static_cast<Upload*>(context);
    size_t room = size * count;
    size_t left = upload->text->size() - upload->offset;
    size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->text->data() + upload->offset, n);
    upload->offset += n;
    return n;
}

}  // namespace

MailSender::MailSender(const ServiceSettings& settings)
    : _outbox(settings.outboxPath),
      _smtpUrl(settings.smtpUrl),
      _smtpUser(settings.smtpUser),
      _smtpPassword(settings.smtpPassword),
      _fromAddress(MailMessage::AddressOf(settings.mailFrom)),
      // Shorter than the first retry gap, so an attempt never overlaps the next one.
      _attemptTimeoutMs(std::clamp<int64_t>(settings.mailRetrySeconds * 1000LL / 2, 1000, 60000)) {
}

const char* MailSender::Transport() const {
    return _smtpUrl.empty() ? "outbox" : "smtp";
}

bool MailSender::Deliver(const std::string& message, const std::string& recipient, const std::string& fileStem,
                         std::string& error) {
    return _smtpUrl.empty() ? WriteOutbox(message, fileStem, error) : SendSmtp(message, recipient, error);
}

bool MailSender::OutboxWritable(std::string& problem) const {
    if (!_smtpUrl.empty()) return true;
    std::error_code ec;
    fs::create_directories(_outbox, ec);
    if (ec || !fs::is_directory(_outbox, ec)) {
        problem = "the outbox folder " + _outbox + " cannot be created";
        return false;
    }
    // Creating a file in a folder takes both write and search permission, hence the two flags.
    if (::access(_outbox.c_str(), W_OK | X_OK) != 0) {
        problem = "the outbox folder " + _outbox + " is not writable: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool MailSender::OutboxHasRoom(std::string& problem) const {
    if (!_smtpUrl.empty()) return true;
    // Below this a message of a save would not fit; mails would pile up unsent.
    constexpr unsigned long long minimumBytes = 1u << 20;
    struct statvfs info {};
    if (::statvfs(_outbox.c_str(), &info) != 0) return true;
    const unsigned long long free = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    if (free >= minimumBytes) return true;
    problem = "the outbox folder " + _outbox + " is on a full disk (" + std::to_string(free) + " bytes free)";
    return false;
}

void MailSender::RemoveTemporaryFiles() {
    // The error code keeps a missing folder from throwing: the loop then simply doesn't run.
    std::error_code ec;
    for (auto it = fs::directory_iterator(_outbox, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".tmp" && it->is_regular_file(ec)) fs::remove(it->path(), ec);
}

bool MailSender::WriteOutbox(const std::string& message, const std::string& fileStem, std::string& error) {
    // File names come from the stored mail only; a reader of the folder
    // never sees a half-written message, and a message is on disk before
    // it is marked sent.
    std::error_code ec;
    // The result isn't tested here because a missing folder makes the open below fail, which is
    // reported.
    fs::create_directories(_outbox, ec);
    const fs::path temporary = fs::path(_outbox) / (fileStem + ".tmp");
    const fs::path final = fs::path(_outbox) / (fileStem + ".eml");
    if (fs::exists(final, ec)) return true;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    size_t written = 0;
    // A write may take only part of the data, so the loop continues from what was accepted. An
    // interrupted call is repeated; a result of 0 counts as failure, as it would otherwise loop
    // forever.
    while (ok && written < message.size()) {
        ssize_t n = ::write(fd, message.data() + written, message.size() - written);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // The descriptor is closed even after an earlier failure, and close can itself report a write
    // error, so its result counts too.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (ok) {
        // Both names are in the same folder, so the rename is a single step: readers see the whole
        // message or no .eml file.
        fs::rename(temporary, final, ec);
        ok = !ec;
    }
    if (!ok) {
        error = "cannot write to the outbox";
        fs::remove(temporary, ec);
        return false;
    }
    // The new name is an entry in the folder, which needs its own fsync to survive a power loss.
    int dir = ::open(_outbox.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool MailSender::SendSmtp(const std::string& message, const std::string& recipient, std::string& error) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "mail transport unavailable";
        return false;
    }
    Upload upload{&message, 0, NowMs(), _attemptTimeoutMs};
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + recipient + ">").c_str());
    const std::string from = "<" + _fromAddress + ">";
    curl_easy_setopt(curl, CURLOPT_URL, _smtpUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_attemptTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &upload);
    if (!_smtpUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, _smtpUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, _smtpPassword.c_str());
        // Credentials never travel in clear to a remote server.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        // curl's text names the failing step, never the credentials.
        error = std::string("mail server refused the message: ") + curl_easy_strerror(rc);
        return false;
    }
    return true;
}
