/*
 * Posts score documents from a worker thread, so the caller does not wait for the network. A
 * document is left in a single slot, the worker takes it and sends it with the mutex released,
 * then stores the result and writes a byte to a pipe that a polling loop can watch. The mutex
 * guards the slot, the flags and the result; the abort flag is atomic because a running transfer
 * reads it without the lock.
 */
#include "console/backends/curl_score_poster.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#ifdef LOGVANE_HAVE_CURL
#include <curl/curl.h>
#endif

namespace logvane {
namespace {

#ifdef LOGVANE_HAVE_CURL
bool globalReady() {
    // A static local is initialised once even when threads race to it, and a failure is remembered
    // rather than retried.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Claiming the full size tells libcurl the data was taken; a smaller count would fail the
// transfer. With no callback the body would go to standard output.
std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Ends a transfer in progress when the program is quitting and the post is not waited for.
int stopWhenAsked(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abandon the transfer.
    return static_cast<const std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}
#endif

}  // namespace

bool CurlScorePoster::available() {
#ifdef LOGVANE_HAVE_CURL
    return globalReady();
#else
    return false;
#endif
}

CurlScorePoster::CurlScorePoster(ScorePostTarget target) : target_(std::move(target)) {
    int fds[2];
    // Non-blocking at both ends: draining stops when the pipe is empty, and a full pipe cannot
    // hold up the worker. If no pipe can be made, posting still works without the wake-up.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
    // Started last, since run uses the pipe's descriptors.
    thread_ = std::thread([this] { run(); });
}

CurlScorePoster::~CurlScorePoster() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    abort_ = true;
    changed_.notify_all();
    // The worker may still write to the pipe until it ends, so the descriptors are closed only
    // after the join.
    thread_.join();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

void CurlScorePoster::post(std::string document) {
    {
        std::lock_guard lock(mutex_);
        // Replaces a document not yet taken: of three posted during one transfer, only the last is
        // sent.
        pending_ = std::move(document);
    }
    changed_.notify_all();
}

ScorePostResult CurlScorePoster::latest() {
    if (wakeRead_ >= 0) {
        char drain[64];
        // Drained before the result is read, so a result that comes in between leaves its byte and
        // wakes the caller again.
        while (read(wakeRead_, drain, sizeof drain) > 0) {
        }
    }
    std::lock_guard lock(mutex_);
    return result_;
}

void CurlScorePoster::finish(std::int64_t milliseconds) {
    std::unique_lock lock(mutex_);
    // The wait releases the mutex, which the worker needs to make progress. Running out of time
    // cancels nothing.
    changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return !pending_ && !busy_; });
}

void CurlScorePoster::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_) return;
        const std::string document = std::move(*pending_);
        // A moved-from optional still holds a value, so without the reset the loop would send
        // again.
        pending_.reset();
        // Set under the same lock that empties the slot, so finish cannot see both clear while a
        // document is on its way.
        busy_ = true;
        lock.unlock();
        ScorePostResult result = send(document);
        lock.lock();
        busy_ = false;
        // Counts finished attempts, failed ones included.
        result.posted = result_.posted + 1;
        result_ = std::move(result);
        if (wakeWrite_ >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
        }
        changed_.notify_all();
    }
}

ScorePostResult CurlScorePoster::send(const std::string& document) {
    ScorePostResult result;
    // The early returns and the libcurl errors not singled out below keep this outcome.
    result.outcome = ScorePostOutcome::failed;
#ifdef LOGVANE_HAVE_CURL
    if (!globalReady()) {
        result.what = "libcurl could not start";
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.what = "libcurl could not start";
        return result;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/xml");
    curl_easy_setopt(curl, CURLOPT_URL, target_.url.c_str());
    // Only the web's own protocols, and no redirect that could carry the password elsewhere.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which is unsafe with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, target_.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, target_.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so the document must outlive the transfer; run holds it
    // until send returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, document.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(document.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    // The progress callback is called only when this is off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);
    if (!target_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, target_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, target_.password.c_str());
    } else if (target_.netrc) {
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    result.status = status;
    // This means the exchange completed, whatever the server said: 201 counts as sent, 404 as
    // rejected.
    if (code == CURLE_OK) {
        result.outcome =
            status >= 200 && status < 300 ? ScorePostOutcome::sent : ScorePostOutcome::rejected;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.outcome = ScorePostOutcome::noAnswer;
    } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) {
        result.outcome = ScorePostOutcome::refused;
    } else {
        // libcurl's own words name the fault, never the URL or the password.
        result.what = curl_easy_strerror(code);
    }
#else
    (void)document;
    result.what = "built without libcurl";
#endif
    return result;
}

}  // namespace logvane
