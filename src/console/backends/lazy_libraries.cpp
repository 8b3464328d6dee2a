/*
 * Defines functions under the names that hamlib, NATS, ALSA, libsndfile and libcurl export, so
 * that callers link against these and the real library is loaded when it is first needed. A
 * forwarder looks its name up once through LazyLibrary::function, which opens the library if need
 * be, and hands the same arguments on. When the lookup fails, it gives a fixed fallback value or
 * does nothing. The problem functions try the load ahead of use and give the reason when it fails.
 */
#include <dlfcn.h>

#include "console/backends/lazy_library.h"

#ifdef LOGVANE_HAVE_HAMLIB
#include <hamlib/rig.h>
#endif
#ifdef LOGVANE_HAVE_NATS
#include <nats/nats.h>
#endif
#ifdef LOGVANE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef LOGVANE_HAVE_SNDFILE
#include <sndfile.h>
#endif
#ifdef LOGVANE_HAVE_CURL
#include <curl/curl.h>
#endif

#include <cerrno>
#include <cstdarg>

namespace logvane {

// Tries the load once and remembers the outcome, failure included, so a library installed while
// the program runs is not picked up. The mutex makes a second thread wait for the first one's
// dlopen instead of seeing tried_ set with no handle yet.
bool LazyLibrary::open() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tried_) {
        tried_ = true;
        // RTLD_LAZY leaves the binding of functions until they are called, and RTLD_LOCAL keeps
        // the library's names out of the lookup for libraries loaded later.
        handle_ = ::dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
        if (!handle_) {
            const char* why = ::dlerror();
            problem_ = std::string("cannot load ") + soname_ + (why ? std::string(": ") + why : "");
        }
    }
    return handle_ != nullptr;
}

// Gives nullptr when the library cannot be loaded or lacks `name`. dlsym on this handle searches
// the library and what it depends on, not the program, so it does not find the forwarder of the
// same name defined below.
void* LazyLibrary::function(const char* name) {
    // open takes and releases the same mutex, so it has to come before the lock below: one thread
    // cannot lock a std::mutex twice.
    if (!open()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    void* address = ::dlsym(handle_, name);
    // A missing function replaces the stored reason although the library is open, so problem can
    // have a text while open returns true.
    if (!address) problem_ = std::string(soname_) + " has no " + name;
    return address;
}

// Returns a copy made under the lock, since function may rewrite the text from another thread.
std::string LazyLibrary::problem() {
    std::lock_guard<std::mutex> lock(mutex_);
    return problem_;
}

namespace {
// The library's reason when it cannot be opened; empty when it can.
[[maybe_unused]] std::string openedOrWhy(LazyLibrary& library) {
    // Only the load is checked: a library that opens but lacks a function still gives an empty
    // answer.
    return library.open() ? "" : library.problem();
}
}  // namespace

}  // namespace logvane

namespace {

// Gives the address from dlsym the type the library's header declares, which LOGVANE_REAL takes
// with decltype(&::name), so the compiler checks the arguments handed on. A null address stays
// null, which is what the forwarders test.
template <typename Function>
Function cast(void* address) {
    // C++ leaves casts from object to function pointers to the platform; POSIX requires this one
    // to work for dlsym.
    return reinterpret_cast<Function>(address);
}

}  // namespace

// The library's own `name`, looked up at the first call; nullptr when the library or the
// function is missing.
#define LOGVANE_REAL(library, name)                                                   \
    ([] {                                                                             \
        static const auto found = cast<decltype(&::name)>((library).function(#name)); \
        return found;                                                                 \
    }())

// A function of the library that hands the call on; `failed` is what it gives without one.
#define LOGVANE_FORWARD(library, result, name, failed, parameters, arguments) \
    extern "C" result name parameters {                                       \
        const auto real = LOGVANE_REAL(library, name);                        \
        return real ? real arguments : failed;                                \
    }
// Without the library the call is dropped. Parameters and arguments each come in their own
// parentheses, which keeps their commas from splitting the macro's arguments and lets `real
// arguments` become a call, such as real (level) for rig_set_debug.
#define LOGVANE_FORWARD_VOID(library, name, parameters, arguments)         \
    extern "C" void name parameters {                                      \
        if (const auto real = LOGVANE_REAL(library, name)) real arguments; \
    }
// A library's text for an error: without the library, its reason stands for every failure it
// would have named.
#define LOGVANE_FORWARD_ERROR_TEXT(library, name, parameters, arguments)          \
    extern "C" const char* name parameters {                                      \
        if (const auto real = LOGVANE_REAL(library, name)) return real arguments; \
        static const std::string problem = (library).problem();                   \
        return problem.c_str();                                                   \
    }

#ifdef LOGVANE_HAVE_HAMLIB
namespace logvane {
// Built at the first call, so it is ready whichever caller comes first. It has external linkage,
// unlike the accessors of the other libraries, which are local to this source.
LazyLibrary& hamlibLibrary() {
    static LazyLibrary library(LOGVANE_HAMLIB_SONAME);
    return library;
}
// Asking loads the library if that has not been tried yet, so the first call can take as long as a
// dlopen.
std::string radioLibraryProblem() { return openedOrWhy(hamlibLibrary()); }
}  // namespace logvane
// The forwarders of this block all evaluate this expression, so they share one LazyLibrary and one
// load attempt.
#define HAMLIB logvane::hamlibLibrary()
// Hamlib reports errors as negative codes, hence -RIG_EIO as the usual fallback. rig_init gives
// null, its own sign of failure, and rig_token_lookup gives RIG_CONF_END, hamlib's value for an
// unknown token. With the library missing, rig_open gives -RIG_EIO and rigerror turns that into
// "hamlib cannot be loaded"; the detailed reason comes from radioLibraryProblem.
LOGVANE_FORWARD(HAMLIB, RIG*, rig_init, nullptr, (rig_model_t model), (model))
LOGVANE_FORWARD(HAMLIB, int, rig_open, -RIG_EIO, (RIG * rig), (rig))
LOGVANE_FORWARD(HAMLIB, int, rig_close, -RIG_EIO, (RIG * rig), (rig))
LOGVANE_FORWARD(HAMLIB, int, rig_cleanup, -RIG_EIO, (RIG * rig), (rig))
LOGVANE_FORWARD(HAMLIB, token_t, rig_token_lookup, RIG_CONF_END, (RIG * rig, const char* name),
                (rig, name))
LOGVANE_FORWARD(HAMLIB, int, rig_set_conf, -RIG_EIO, (RIG * rig, token_t token, const char* value),
                (rig, token, value))
LOGVANE_FORWARD(HAMLIB, int, rig_get_freq, -RIG_EIO, (RIG * rig, vfo_t vfo, freq_t* freq),
                (rig, vfo, freq))
LOGVANE_FORWARD(HAMLIB, int, rig_get_mode, -RIG_EIO,
                (RIG * rig, vfo_t vfo, rmode_t* mode, pbwidth_t* width), (rig, vfo, mode, width))
LOGVANE_FORWARD(HAMLIB, int, rig_send_morse, -RIG_EIO, (RIG * rig, vfo_t vfo, const char* text),
                (rig, vfo, text))
LOGVANE_FORWARD(HAMLIB, int, rig_stop_morse, -RIG_EIO, (RIG * rig, vfo_t vfo), (rig, vfo))
LOGVANE_FORWARD(HAMLIB, int, rig_set_ptt, -RIG_EIO, (RIG * rig, vfo_t vfo, ptt_t ptt),
                (rig, vfo, ptt))
LOGVANE_FORWARD(HAMLIB, int, rig_set_level, -RIG_EIO,
                (RIG * rig, vfo_t vfo, setting_t level, value_t value), (rig, vfo, level, value))
LOGVANE_FORWARD(HAMLIB, int, rig_set_cache_timeout_ms, -RIG_EIO,
                (RIG * rig, hamlib_cache_t selection, int ms), (rig, selection, ms))
LOGVANE_FORWARD(HAMLIB, const char*, rig_strrmode, "", (rmode_t mode), (mode))
LOGVANE_FORWARD(HAMLIB, const char*, rigerror, "hamlib cannot be loaded", (int error), (error))
LOGVANE_FORWARD(HAMLIB, vprintf_cb_t, rig_set_debug_callback, nullptr,
                (vprintf_cb_t callback, rig_ptr_t argument), (callback, argument))
LOGVANE_FORWARD_VOID(HAMLIB, rig_set_debug, (enum rig_debug_level_e level), (level))
#endif

#ifndef LOGVANE_HAVE_HAMLIB
std::string logvane::radioLibraryProblem() { return ""; }
#endif
#ifndef LOGVANE_HAVE_NATS
// Without NATS in the build there is no load to fail. The answer is the same as for a library that
// opened, so it cannot tell whether the feature was built in.
std::string logvane::networkLibraryProblem() { return ""; }
#endif
#ifndef LOGVANE_HAVE_CURL
std::string logvane::scorePostLibraryProblem() { return ""; }
#endif

#ifdef LOGVANE_HAVE_NATS
namespace {
logvane::LazyLibrary& natsLibrary() {
    static logvane::LazyLibrary library(LOGVANE_NATS_SONAME);
    return library;
}
}  // namespace
std::string logvane::networkLibraryProblem() { return openedOrWhy(natsLibrary()); }
#define NATS natsLibrary()
// Without the real function, the status calls give NATS_ERR and write nothing through their output
// pointers: after natsOptions_Create, `*options` still holds what the caller put there. The
// fallbacks for data agree with each other, such as a null natsMsg_GetData with a length of 0.
// natsStatus_GetText keeps the reason from its first failed lookup and gives it for every status,
// so a NATS_ERR from here reads as the load error.
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_Create, NATS_ERR, (natsOptions * *options), (options))
LOGVANE_FORWARD_VOID(NATS, natsOptions_Destroy, (natsOptions * options), (options))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetServers, NATS_ERR,
                (natsOptions * options, const char** servers, int count), (options, servers, count))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetTimeout, NATS_ERR,
                (natsOptions * options, int64_t timeout), (options, timeout))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetMaxReconnect, NATS_ERR,
                (natsOptions * options, int count), (options, count))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetReconnectWait, NATS_ERR,
                (natsOptions * options, int64_t wait), (options, wait))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetPingInterval, NATS_ERR,
                (natsOptions * options, int64_t interval), (options, interval))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetMaxPingsOut, NATS_ERR,
                (natsOptions * options, int count), (options, count))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetSecure, NATS_ERR,
                (natsOptions * options, bool secure), (options, secure))
LOGVANE_FORWARD(NATS, natsStatus, natsOptions_SetUserCredentialsFromFiles, NATS_ERR,
                (natsOptions * options, const char* user, const char* seed), (options, user, seed))
LOGVANE_FORWARD(NATS, natsStatus, natsConnection_Connect, NATS_ERR,
                (natsConnection * *connection, natsOptions* options), (connection, options))
LOGVANE_FORWARD_VOID(NATS, natsConnection_Destroy, (natsConnection * connection), (connection))
LOGVANE_FORWARD(NATS, natsConnStatus, natsConnection_Status, NATS_CONN_STATUS_DISCONNECTED,
                (natsConnection * connection), (connection))
LOGVANE_FORWARD(NATS, natsStatus, natsConnection_JetStream, NATS_ERR,
                (jsCtx * *js, natsConnection* connection, jsOptions* options),
                (js, connection, options))
LOGVANE_FORWARD_VOID(NATS, jsCtx_Destroy, (jsCtx * js), (js))
LOGVANE_FORWARD(NATS, natsStatus, jsOptions_Init, NATS_ERR, (jsOptions * options), (options))
LOGVANE_FORWARD(NATS, natsStatus, jsPubOptions_Init, NATS_ERR, (jsPubOptions * options), (options))
LOGVANE_FORWARD(NATS, natsStatus, jsStreamConfig_Init, NATS_ERR, (jsStreamConfig * config),
                (config))
LOGVANE_FORWARD(NATS, natsStatus, jsSubOptions_Init, NATS_ERR, (jsSubOptions * options), (options))
LOGVANE_FORWARD_VOID(NATS, jsStreamInfo_Destroy, (jsStreamInfo * info), (info))
LOGVANE_FORWARD_VOID(NATS, jsPubAck_Destroy, (jsPubAck * ack), (ack))
LOGVANE_FORWARD_VOID(NATS, jsMsgMetaData_Destroy, (jsMsgMetaData * meta), (meta))
LOGVANE_FORWARD(NATS, natsStatus, js_GetStreamInfo, NATS_ERR,
                (jsStreamInfo * *info, jsCtx* js, const char* stream, jsOptions* options,
                 jsErrCode* code),
                (info, js, stream, options, code))
LOGVANE_FORWARD(NATS, natsStatus, js_AddStream, NATS_ERR,
                (jsStreamInfo * *info, jsCtx* js, jsStreamConfig* config, jsOptions* options,
                 jsErrCode* code),
                (info, js, config, options, code))
LOGVANE_FORWARD(NATS, natsStatus, js_PublishMsg, NATS_ERR,
                (jsPubAck * *ack, jsCtx* js, natsMsg* message, jsPubOptions* options,
                 jsErrCode* code),
                (ack, js, message, options, code))
LOGVANE_FORWARD(NATS, natsStatus, natsMsg_Create, NATS_ERR,
                (natsMsg * *message, const char* subject, const char* reply, const char* data,
                 int length),
                (message, subject, reply, data, length))
LOGVANE_FORWARD(NATS, natsStatus, natsMsgHeader_Set, NATS_ERR,
                (natsMsg * message, const char* key, const char* value), (message, key, value))
LOGVANE_FORWARD(NATS, natsStatus, js_SubscribeSync, NATS_ERR,
                (natsSubscription * *subscription, jsCtx* js, const char* subject,
                 jsOptions* options, jsSubOptions* subscribeOptions, jsErrCode* code),
                (subscription, js, subject, options, subscribeOptions, code))
LOGVANE_FORWARD(NATS, natsStatus, natsSubscription_NextMsg, NATS_ERR,
                (natsMsg * *message, natsSubscription* subscription, int64_t timeout),
                (message, subscription, timeout))
LOGVANE_FORWARD_VOID(NATS, natsSubscription_Destroy, (natsSubscription * subscription),
                     (subscription))
LOGVANE_FORWARD_VOID(NATS, natsMsg_Destroy, (natsMsg * message), (message))
LOGVANE_FORWARD(NATS, const char*, natsMsg_GetSubject, "", (const natsMsg* message), (message))
LOGVANE_FORWARD(NATS, const char*, natsMsg_GetData, nullptr, (const natsMsg* message), (message))
LOGVANE_FORWARD(NATS, int, natsMsg_GetDataLength, 0, (const natsMsg* message), (message))
LOGVANE_FORWARD(NATS, natsStatus, natsMsgHeader_Get, NATS_ERR,
                (natsMsg * message, const char* key, const char** value), (message, key, value))
LOGVANE_FORWARD(NATS, natsStatus, natsMsg_GetMetaData, NATS_ERR,
                (jsMsgMetaData * *meta, natsMsg* message), (meta, message))
LOGVANE_FORWARD(NATS, natsStatus, kvConfig_Init, NATS_ERR, (kvConfig * config), (config))
LOGVANE_FORWARD(NATS, natsStatus, js_CreateKeyValue, NATS_ERR,
                (kvStore * *store, jsCtx* js, kvConfig* config), (store, js, config))
LOGVANE_FORWARD(NATS, natsStatus, js_KeyValue, NATS_ERR,
                (kvStore * *store, jsCtx* js, const char* bucket), (store, js, bucket))
LOGVANE_FORWARD_VOID(NATS, kvStore_Destroy, (kvStore * store), (store))
LOGVANE_FORWARD(NATS, natsStatus, kvStore_Create, NATS_ERR,
                (uint64_t * revision, kvStore* store, const char* key, const void* data,
                 int length),
                (revision, store, key, data, length))
LOGVANE_FORWARD(NATS, natsStatus, kvStore_Update, NATS_ERR,
                (uint64_t * revision, kvStore* store, const char* key, const void* data, int length,
                 uint64_t last),
                (revision, store, key, data, length, last))
LOGVANE_FORWARD(NATS, natsStatus, kvStore_Get, NATS_ERR,
                (kvEntry * *entry, kvStore* store, const char* key), (entry, store, key))
LOGVANE_FORWARD(NATS, natsStatus, kvStore_GetRevision, NATS_ERR,
                (kvEntry * *entry, kvStore* store, const char* key, uint64_t revision),
                (entry, store, key, revision))
LOGVANE_FORWARD(NATS, int64_t, kvEntry_Created, 0, (kvEntry * entry), (entry))
LOGVANE_FORWARD(NATS, uint64_t, kvEntry_Revision, 0, (kvEntry * entry), (entry))
LOGVANE_FORWARD(NATS, const void*, kvEntry_Value, nullptr, (kvEntry * entry), (entry))
LOGVANE_FORWARD(NATS, int, kvEntry_ValueLen, 0, (kvEntry * entry), (entry))
LOGVANE_FORWARD_VOID(NATS, kvEntry_Destroy, (kvEntry * entry), (entry))
LOGVANE_FORWARD_ERROR_TEXT(NATS, natsStatus_GetText, (natsStatus status), (status))
#endif

#ifdef LOGVANE_HAVE_ALSA
namespace {
// No function here asks for the load error ahead of use, so it shows through the results of the
// calls and snd_strerror.
logvane::LazyLibrary& alsaLibrary() {
    static logvane::LazyLibrary library(LOGVANE_ALSA_SONAME);
    return library;
}
}  // namespace
#define ALSA alsaLibrary()
// ALSA returns negative errno values, and -ELIBACC is the one for a shared library that cannot be
// accessed. For snd_pcm_writei the sign matters: zero or more would be taken as a number of frames
// written. snd_lib_error_set_handler gives 0, so setting a handler passes without the library and
// the failure shows at snd_pcm_open.
LOGVANE_FORWARD(ALSA, int, snd_lib_error_set_handler, 0, (snd_lib_error_handler_t handler),
                (handler))
LOGVANE_FORWARD(ALSA, int, snd_pcm_open, -ELIBACC,
                (snd_pcm_t * *pcm, const char* name, snd_pcm_stream_t stream, int mode),
                (pcm, name, stream, mode))
LOGVANE_FORWARD(ALSA, int, snd_pcm_close, -ELIBACC, (snd_pcm_t * pcm), (pcm))
LOGVANE_FORWARD(ALSA, int, snd_pcm_drain, -ELIBACC, (snd_pcm_t * pcm), (pcm))
LOGVANE_FORWARD(ALSA, int, snd_pcm_drop, -ELIBACC, (snd_pcm_t * pcm), (pcm))
LOGVANE_FORWARD(ALSA, int, snd_pcm_prepare, -ELIBACC, (snd_pcm_t * pcm), (pcm))
LOGVANE_FORWARD(ALSA, int, snd_pcm_recover, -ELIBACC, (snd_pcm_t * pcm, int error, int silent),
                (pcm, error, silent))
LOGVANE_FORWARD(ALSA, int, snd_pcm_set_params, -ELIBACC,
                (snd_pcm_t * pcm, snd_pcm_format_t format, snd_pcm_access_t access,
                 unsigned int channels, unsigned int rate, int resample, unsigned int latency),
                (pcm, format, access, channels, rate, resample, latency))
LOGVANE_FORWARD(ALSA, snd_pcm_sframes_t, snd_pcm_writei, -ELIBACC,
                (snd_pcm_t * pcm, const void* buffer, snd_pcm_uframes_t size), (pcm, buffer, size))
LOGVANE_FORWARD_ERROR_TEXT(ALSA, snd_strerror, (int error), (error))
#endif

#ifdef LOGVANE_HAVE_SNDFILE
namespace {
logvane::LazyLibrary& sndfileLibrary() {
    static logvane::LazyLibrary library(LOGVANE_SNDFILE_SONAME);
    return library;
}
}  // namespace
#define SNDFILE_LIBRARY sndfileLibrary()
// Null is libsndfile's own sign that opening failed, and sf_strerror then gives the load error
// without looking at `file`. The fallback leaves `fd` open even with closeDescriptor set.
// sf_readf_short gives 0 frames, which reads as the end of the data and ends a loop that waits for
// it.
LOGVANE_FORWARD(SNDFILE_LIBRARY, SNDFILE*, sf_open_fd, nullptr,
                (int fd, int mode, SF_INFO* info, int closeDescriptor),
                (fd, mode, info, closeDescriptor))
LOGVANE_FORWARD(SNDFILE_LIBRARY, sf_count_t, sf_readf_short, 0,
                (SNDFILE * file, short* frames, sf_count_t count), (file, frames, count))
LOGVANE_FORWARD(SNDFILE_LIBRARY, int, sf_close, 0, (SNDFILE * file), (file))
LOGVANE_FORWARD_ERROR_TEXT(SNDFILE_LIBRARY, sf_strerror, (SNDFILE * file), (file))
#endif

#ifdef LOGVANE_HAVE_CURL
namespace {
logvane::LazyLibrary& curlLibrary() {
    static logvane::LazyLibrary library(LOGVANE_CURL_SONAME);
    return library;
}
using AnyFunction = void (*)();
}  // namespace
// Lets a caller learn the reason before curl_global_init reduces it to a plain CURLE_FAILED_INIT.
std::string logvane::scorePostLibraryProblem() { return openedOrWhy(curlLibrary()); }
#define CURL_LIBRARY curlLibrary()
// A null from curl_slist_append leaves the old `list` unfreed and still the caller's, as with
// curl's own failure. curl_easy_setopt and curl_easy_getinfo are written out below because the
// macros cannot hand on a `...`.
LOGVANE_FORWARD(CURL_LIBRARY, CURLcode, curl_global_init, CURLE_FAILED_INIT, (long flags), (flags))
LOGVANE_FORWARD(CURL_LIBRARY, CURL*, curl_easy_init, nullptr, (void), ())
LOGVANE_FORWARD(CURL_LIBRARY, CURLcode, curl_easy_perform, CURLE_FAILED_INIT, (CURL * curl), (curl))
LOGVANE_FORWARD_VOID(CURL_LIBRARY, curl_easy_cleanup, (CURL * curl), (curl))
LOGVANE_FORWARD(CURL_LIBRARY, struct curl_slist*, curl_slist_append, nullptr,
                (struct curl_slist * list, const char* text), (list, text))
LOGVANE_FORWARD_VOID(CURL_LIBRARY, curl_slist_free_all, (struct curl_slist * list), (list))
LOGVANE_FORWARD_ERROR_TEXT(CURL_LIBRARY, curl_easy_strerror, (CURLcode code), (code))
// The one value after the option is of the type its number's range says.
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    const auto real = LOGVANE_REAL(CURL_LIBRARY, curl_easy_setopt);
    if (!real) return CURLE_FAILED_INIT;
    va_list values;
    va_start(values, option);
    // An option's number is its type's base plus an index, with the bases 10000 apart:
    // CURLOPT_TIMEOUT is 13 and takes a long, CURLOPT_URL is 10002 and takes a pointer,
    // CURLOPT_WRITEFUNCTION is 20011 and takes a function. The tests go upwards, so each needs
    // only its upper bound. Reading the wrong type from a va_list is undefined, so callers must
    // pass 30L, not 30, for a long.
    const int kind = static_cast<int>(option);
    CURLcode rc;
    if (kind < CURLOPTTYPE_OBJECTPOINT)
        rc = real(curl, option, va_arg(values, long));
    else if (kind < CURLOPTTYPE_FUNCTIONPOINT)
        rc = real(curl, option, va_arg(values, void*));
    else if (kind < CURLOPTTYPE_OFF_T)
        rc = real(curl, option, va_arg(values, AnyFunction));
    else if (kind < CURLOPTTYPE_BLOB)
        rc = real(curl, option, va_arg(values, curl_off_t));
    else
        rc = real(curl, option, va_arg(values, void*));
    // Must follow va_start before the function returns, which is why the result waits in rc and
    // the check for a missing function stands above va_start.
    va_end(values);
    return rc;
}
// Every answer is written through a pointer.
extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    const auto real = LOGVANE_REAL(CURL_LIBRARY, curl_easy_getinfo);
    // Nothing is written in this case, so the caller's variable keeps its old value.
    if (!real) return CURLE_FAILED_INIT;
    va_list values;
    va_start(values, info);
    // For a long, a double or a string alike the caller passes the address to store it at, so one
    // pointer read suits them all and curl takes the type from `info`.
    const CURLcode rc = real(curl, info, va_arg(values, void*));
    va_end(values);
    return rc;
}
#endif
