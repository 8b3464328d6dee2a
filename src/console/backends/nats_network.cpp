#include "console/backends/nats_network.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#ifdef LOGVANE_HAVE_NATS
#include <nats/nats.h>
#endif

namespace logvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kRetryPeriod = std::chrono::seconds(2);

}  // namespace

std::string stationStreamName(const std::string& stationLog) {
    std::string name = "LOGVANE_";
    for (char c : stationLog)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string serialBucketName(const std::string& stationLog) {
    return stationStreamName(stationLog) + "_SERIAL";
}

struct NatsNetwork::Shared {
    NetworkSettings settings;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool started = false;
    std::uint64_t reached = 0;  // the last stream sequence read
    std::deque<OutgoingRecord> outgoing;
    std::deque<std::uint64_t> claims;  // the floor of each claim asked for, oldest first
    NetworkNews news;
    int eventFd = -1;
    std::thread thread;

    void signalNews() {
        const std::uint64_t one = 1;
        if (eventFd >= 0) (void)!::write(eventFd, &one, sizeof one);
    }
    void problem(std::string what) {
        news.problem = std::move(what);
        news.connected = false;
        signalNews();
    }
    void run();
};

#ifdef LOGVANE_HAVE_NATS
namespace {

// What is open towards the server; closed and opened again as a whole after a failure.
struct Connection {
    natsConnection* connection = nullptr;
    jsCtx* js = nullptr;
    natsSubscription* subscription = nullptr;
    kvStore* serials = nullptr;  // opened at the first claim

    ~Connection() { close(); }
    void close() {
        if (serials) kvStore_Destroy(serials);
        serials = nullptr;
        if (subscription) natsSubscription_Destroy(subscription);
        if (js) jsCtx_Destroy(js);
        if (connection) natsConnection_Destroy(connection);
        subscription = nullptr;
        js = nullptr;
        connection = nullptr;
    }
};

std::string statusText(natsStatus status) { return natsStatus_GetText(status); }

// Connects, makes sure the stream is there, and reads it after `reached`; `streamEnd` is the
// stream's last sequence before the reader was opened. The reason of a failure names the step,
// never the credentials.
bool open(const NetworkSettings& settings, std::uint64_t reached, Connection& c,
          std::uint64_t& streamEnd, std::string& reason) {
    natsOptions* options = nullptr;
    natsStatus s = natsOptions_Create(&options);
    std::vector<const char*> servers;
    for (const std::string& server : settings.servers) servers.push_back(server.c_str());
    if (s == NATS_OK)
        s = natsOptions_SetServers(options, servers.data(), static_cast<int>(servers.size()));
    if (s == NATS_OK) s = natsOptions_SetTimeout(options, 2000);
    if (s == NATS_OK) s = natsOptions_SetMaxReconnect(options, -1);
    if (s == NATS_OK) s = natsOptions_SetReconnectWait(options, 500);
    // A hung server (stopped, or a cable pulled) is found by its missing answers to pings
    // within seconds, not after the library's two minutes.
    if (s == NATS_OK) s = natsOptions_SetPingInterval(options, 2000);
    if (s == NATS_OK) s = natsOptions_SetMaxPingsOut(options, 2);
    if (s == NATS_OK && settings.tls) s = natsOptions_SetSecure(options, true);
    if (s == NATS_OK && !settings.credentials.empty())
        s = natsOptions_SetUserCredentialsFromFiles(options, settings.credentials.c_str(), nullptr);
    if (s != NATS_OK) {
        reason = "network settings: " + statusText(s);
        natsOptions_Destroy(options);
        return false;
    }
    s = natsConnection_Connect(&c.connection, options);
    natsOptions_Destroy(options);
    if (s != NATS_OK) {
        reason = "no server: " + statusText(s);
        return false;
    }
    jsOptions jsOpts;
    jsOptions_Init(&jsOpts);
    jsOpts.Wait = 3000;
    s = natsConnection_JetStream(&c.js, c.connection, &jsOpts);
    const std::string stream = stationStreamName(settings.stationLog);
    const std::string subjects = "logvane." + stream + ".>";
    jsErrCode code = static_cast<jsErrCode>(0);
    jsStreamInfo* info = nullptr;
    if (s == NATS_OK) s = js_GetStreamInfo(&info, c.js, stream.c_str(), nullptr, &code);
    streamEnd = s == NATS_OK && info ? info->State.LastSeq : 0;
    if (s == NATS_NOT_FOUND || code == JSStreamNotFoundErr) {
        jsStreamConfig config;
        jsStreamConfig_Init(&config);
        config.Name = stream.c_str();
        const char* subjectList[] = {subjects.c_str()};
        config.Subjects = subjectList;
        config.SubjectsLen = 1;
        config.Storage = js_FileStorage;
        // A contest lasts a weekend: a record published again days later is still stored once.
        config.Duplicates = std::chrono::nanoseconds(std::chrono::hours(72)).count();
        config.Replicas = settings.servers.size() >= 3 ? 3 : 1;
        s = js_AddStream(&info, c.js, &config, nullptr, &code);
    }
    if (info) jsStreamInfo_Destroy(info);
    if (s != NATS_OK) {
        reason = "no stream " + stream + ": " + statusText(s);
        c.close();
        return false;
    }
    jsSubOptions sub;
    jsSubOptions_Init(&sub);
    sub.Stream = stream.c_str();
    sub.Ordered = true;
    // The reader lives on one server; when that server dies the missed heartbeats make the
    // library set it up again on another: after a second or two instead of the default's ten.
    sub.Config.Heartbeat = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
    if (reached > 0) {
        sub.Config.DeliverPolicy = js_DeliverByStartSequence;
        sub.Config.OptStartSeq = reached + 1;
    }
    s = js_SubscribeSync(&c.subscription, c.js, subjects.c_str(), nullptr, &sub, &code);
    if (s != NATS_OK) {
        reason = "cannot read stream " + stream + ": " + statusText(s);
        c.close();
        return false;
    }
    return true;
}

constexpr const char* kSerialKey = "next";
// Beside a record: the call of the operator who logged it.
constexpr const char* kOperatorHeader = "Logvane-Operator";

// The station's serial bucket, made when it is not there yet.
natsStatus openSerials(const NetworkSettings& settings, Connection& c) {
    const std::string bucket = serialBucketName(settings.stationLog);
    natsStatus s = js_KeyValue(&c.serials, c.js, bucket.c_str());
    if (s != NATS_NOT_FOUND) return s;
    kvConfig config;
    kvConfig_Init(&config);
    config.Bucket = bucket.c_str();
    config.History = 1;
    config.StorageType = js_FileStorage;
    config.Replicas = settings.servers.size() >= 3 ? 3 : 1;
    s = js_CreateKeyValue(&c.serials, c.js, &config);
    // Another node may have made it a moment before.
    if (s != NATS_OK) s = js_KeyValue(&c.serials, c.js, bucket.c_str());
    return s;
}

std::int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Claim {
    std::uint64_t serial = 0;
    std::optional<std::int64_t> clockOffsetMs;
};

// One number above `above` and above the bucket's last, by compare-and-set on the bucket's
// revision: when another node claimed in between, the update is refused and read again. The
// server's time of the stored claim, against this computer's halfway through the call, gives
// the clocks' difference. Nullopt with `reason` when the server fails.
std::optional<Claim> claimNext(kvStore* kv, natsConnection* connection, std::uint64_t above,
                               std::string& reason) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::uint64_t last = 0, value = 0;
        kvEntry* entry = nullptr;
        natsStatus s = kvStore_Get(&entry, kv, kSerialKey);
        if (s == NATS_OK) {
            last = kvEntry_Revision(entry);
            const char* data = static_cast<const char*>(kvEntry_Value(entry));
            const int length = kvEntry_ValueLen(entry);
            if (data && length > 0) std::from_chars(data, data + length, value);
            kvEntry_Destroy(entry);
        } else if (s != NATS_NOT_FOUND) {
            reason = "serial: " + statusText(s);
            return std::nullopt;
        }
        Claim claim;
        claim.serial = std::max(value, above) + 1;
        const std::string text = std::to_string(claim.serial);
        const int length = static_cast<int>(text.size());
        std::uint64_t revision = 0;
        const std::int64_t before = nanosecondsNow();
        s = last ? kvStore_Update(&revision, kv, kSerialKey, text.data(), length, last)
                 : kvStore_Create(&revision, kv, kSerialKey, text.data(), length);
        const std::int64_t halfway = before + (nanosecondsNow() - before) / 2;
        if (s == NATS_OK) {
            if (kvStore_GetRevision(&entry, kv, kSerialKey, revision) == NATS_OK) {
                claim.clockOffsetMs = (kvEntry_Created(entry) - halfway) / 1'000'000;
                kvEntry_Destroy(entry);
            }
            return claim;
        }
        // A refused compare-and-set comes back as a plain error; anything else is the server's.
        if (s != NATS_ERR || natsConnection_Status(connection) != NATS_CONN_STATUS_CONNECTED) {
            reason = "serial: " + statusText(s);
            return std::nullopt;
        }
    }
    reason = "serial: too many nodes claiming at once";
    return std::nullopt;
}

IncomingRecord incoming(natsMsg* msg) {
    IncomingRecord record;
    record.subject = natsMsg_GetSubject(msg);
    if (const char* data = natsMsg_GetData(msg))
        record.payload.assign(data, static_cast<std::size_t>(natsMsg_GetDataLength(msg)));
    const char* id = nullptr;
    if (natsMsgHeader_Get(msg, "Nats-Msg-Id", &id) == NATS_OK && id) record.id = id;
    const char* operatorCall = nullptr;
    if (natsMsgHeader_Get(msg, kOperatorHeader, &operatorCall) == NATS_OK && operatorCall)
        record.operatorCall = operatorCall;
    jsMsgMetaData* meta = nullptr;
    if (natsMsg_GetMetaData(&meta, msg) == NATS_OK) {
        record.sequence = meta->Sequence.Stream;
        jsMsgMetaData_Destroy(meta);
    }
    return record;
}

}  // namespace

void NatsNetwork::Shared::run() {
    Connection c;
    std::unique_lock<std::mutex> lock(mutex);
    const std::string stream = stationStreamName(settings.stationLog);
    const std::string subject = "logvane." + stream + ".records";
    SteadyClock::time_point nextOpen = SteadyClock::now();
    SteadyClock::time_point nextClaim = nextOpen;
    std::uint64_t streamEnd = 0;  // the stream's last sequence when the reader was opened
    bool caughtUpSaid = false;
    while (!stopping) {
        if (!c.connection) {
            if (SteadyClock::now() < nextOpen) {
                wake.wait_until(lock, nextOpen, [this] { return stopping; });
                continue;
            }
            std::string reason;
            const std::uint64_t from = reached;
            lock.unlock();
            const bool ok = open(settings, from, c, streamEnd, reason);
            lock.lock();
            if (!ok) {
                nextOpen = SteadyClock::now() + kRetryPeriod;
                problem(reason);
                continue;
            }
            news.connected = true;
            caughtUpSaid = false;
            signalNews();
        }
        // Publish what waits, oldest first; a failure keeps it for the next round.
        bool failed = false;
        while (!outgoing.empty() && !stopping) {
            OutgoingRecord record = outgoing.front();
            lock.unlock();
            jsPubOptions pub;
            jsPubOptions_Init(&pub);
            pub.MsgId = record.id.c_str();
            pub.MaxWait = 3000;
            jsPubAck* ack = nullptr;
            jsErrCode code = static_cast<jsErrCode>(0);
            // The operator travels as a header: a reader that knows none takes the payload alone.
            natsMsg* msg = nullptr;
            natsStatus s = natsMsg_Create(&msg, subject.c_str(), nullptr, record.payload.data(),
                                          static_cast<int>(record.payload.size()));
            if (s == NATS_OK && !record.operatorCall.empty())
                s = natsMsgHeader_Set(msg, kOperatorHeader, record.operatorCall.c_str());
            if (s == NATS_OK) s = js_PublishMsg(&ack, c.js, msg, &pub, &code);
            natsMsg_Destroy(msg);
            if (ack) jsPubAck_Destroy(ack);
            lock.lock();
            if (s != NATS_OK) {
                problem("publish: " + statusText(s));
                failed = true;
                break;
            }
            outgoing.pop_front();
            news.published.push_back(record.id);
            news.connected = true;
            signalNews();
        }
        // Claims before reading: a serial asked for is wanted before the next contact.
        while (!claims.empty() && !stopping && !failed && SteadyClock::now() >= nextClaim) {
            const std::uint64_t above = claims.front();
            lock.unlock();
            std::string reason;
            natsStatus s = c.serials ? NATS_OK : openSerials(settings, c);
            std::optional<Claim> claim;
            if (s == NATS_OK)
                claim = claimNext(c.serials, c.connection, above, reason);
            else
                reason = "serial bucket: " + statusText(s);
            lock.lock();
            if (!claim) {
                if (natsConnection_Status(c.connection) != NATS_CONN_STATUS_CONNECTED) {
                    problem(reason);
                    failed = true;
                    break;
                }
                // The bucket refuses while the server answers: the records go on flowing, the
                // claim is tried again later and the node's serials stay unconfirmed meanwhile.
                news.problem = reason;
                signalNews();
                nextClaim = SteadyClock::now() + kRetryPeriod;
                break;
            }
            claims.pop_front();
            news.claimed.push_back(claim->serial);
            if (claim->clockOffsetMs) news.clockOffsetMs = claim->clockOffsetMs;
            news.connected = true;
            signalNews();
        }
        // Read what the stream has, a batch at a time, so that publishing gets its turn.
        for (int i = 0; i < 500 && !stopping && !failed; ++i) {
            const bool claimDue = !claims.empty() && SteadyClock::now() >= nextClaim;
            // Short enough that a claim asked for meanwhile is made within a blink.
            const int waitMs = outgoing.empty() && !claimDue ? 40 : 0;
            lock.unlock();
            natsMsg* msg = nullptr;
            const natsStatus s = natsSubscription_NextMsg(&msg, c.subscription, waitMs);
            lock.lock();
            if (s == NATS_TIMEOUT) break;
            if (s != NATS_OK) {
                problem("read: " + statusText(s));
                failed = true;
                break;
            }
            IncomingRecord record = incoming(msg);
            natsMsg_Destroy(msg);
            if (record.sequence <= reached) continue;  // already read before a reconnect
            reached = record.sequence;
            news.received.push_back(std::move(record));
            news.connected = true;
            signalNews();
        }
        if (!failed && !caughtUpSaid && reached >= streamEnd) {
            caughtUpSaid = true;
            news.caughtUp = true;
            signalNews();
        }
        const bool up = natsConnection_Status(c.connection) == NATS_CONN_STATUS_CONNECTED;
        if (!failed && up != news.connected) {
            news.connected = up;
            signalNews();
            // The server may have lost the reader while it was away: read again from where
            // this node had reached.
            if (up) failed = true;
        }
        if (failed) {
            // Opened again from the sequence reached, so nothing is read twice or missed.
            lock.unlock();
            c.close();
            lock.lock();
            nextOpen = news.connected ? SteadyClock::now() : SteadyClock::now() + kRetryPeriod;
        }
    }
}

bool networkSupportBuilt() { return true; }

#else

void NatsNetwork::Shared::run() {
    std::unique_lock<std::mutex> lock(mutex);
    problem("this build has no network support");
    wake.wait(lock, [this] { return stopping; });
}

bool networkSupportBuilt() { return false; }

#endif

NatsNetwork::NatsNetwork(NetworkSettings settings) : shared_(std::make_unique<Shared>()) {
    shared_->settings = std::move(settings);
    shared_->eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void NatsNetwork::start(std::uint64_t sequence) {
    if (shared_->thread.joinable()) return;
    shared_->reached = sequence;
    // The thread takes no signals: they belong to the program's thread.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    shared_->thread = std::thread([shared = shared_.get()] { shared->run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

NatsNetwork::~NatsNetwork() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    if (shared_->thread.joinable()) shared_->thread.join();
    if (shared_->eventFd >= 0) ::close(shared_->eventFd);
}

void NatsNetwork::publish(OutgoingRecord record) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->outgoing.push_back(std::move(record));
    }
    shared_->wake.notify_all();
}

void NatsNetwork::claimSerial(std::uint64_t above) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->claims.push_back(above);
    }
    shared_->wake.notify_all();
}

NetworkNews NatsNetwork::take() {
    std::uint64_t drained;
    if (shared_->eventFd >= 0) (void)!::read(shared_->eventFd, &drained, sizeof drained);
    std::lock_guard<std::mutex> lock(shared_->mutex);
    NetworkNews news = std::move(shared_->news);
    shared_->news = NetworkNews{};
    shared_->news.connected = news.connected;
    return news;
}

int NatsNetwork::wakeDescriptor() { return shared_->eventFd; }

}  // namespace logvane
