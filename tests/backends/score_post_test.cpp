// The live score's poster against a small HTTP server on the loopback: what it sends, and what
// it makes of a server that answers, refuses, answers slowly or never answers.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "console/backends/curl_score_poster.h"
#include "support/http_recorder.h"

namespace logvane {
namespace {

using testing::HttpRecorder;
using namespace std::chrono_literals;

const std::string kDocument =
    "<?xml version=\"1.0\"?>\n<dynamicresults><score>2</score></dynamicresults>\n";

ScorePostTarget targetFor(const std::string& url, long timeoutMs = 10000) {
    ScorePostTarget target;
    target.url = url;
    target.timeoutMs = timeoutMs;
    target.netrc = false;
    return target;
}

TEST(ScorePost, PostsTheDocumentAsXmlWithBasicAuthentication) {
    if (!CurlScorePoster::available()) GTEST_SKIP() << "built without libcurl";
    HttpRecorder server;
    ScorePostTarget target = targetFor(server.url("/scores/post"));
    target.user = "k9op";
    target.password = "s3cret:pw";
    CurlScorePoster poster(target);
    poster.post(kDocument);
    poster.finish(5000);
    const ScorePostResult result = poster.latest();
    EXPECT_EQ(result.outcome, ScorePostOutcome::sent);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.posted, 1u);
    ASSERT_EQ(server.requests().size(), 1u);
    const testing::RecordedRequest request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/scores/post");
    EXPECT_EQ(request.header("content-type"), "application/xml");
    EXPECT_EQ(request.header("authorization"), "Basic azlvcDpzM2NyZXQ6cHc=");  // k9op:s3cret:pw
    EXPECT_EQ(request.body, kDocument);
}

TEST(ScorePost, TheUsersNetrcGivesTheLogin) {
    if (!CurlScorePoster::available()) GTEST_SKIP() << "built without libcurl";
    HttpRecorder server;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("logvane-netrc-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    std::ofstream(home / ".netrc") << "machine 127.0.0.1 login w1aw password fromnetrc\n";
    std::filesystem::permissions(
        home / ".netrc", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const char* oldHome = getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    {
        ScorePostTarget target = targetFor(server.url());
        target.netrc = true;
        CurlScorePoster poster(target);
        poster.post(kDocument);
        poster.finish(5000);
        EXPECT_EQ(poster.latest().outcome, ScorePostOutcome::sent);
    }
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    std::filesystem::remove_all(home);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Basic dzFhdzpmcm9tbmV0cmM=");
}

TEST(ScorePost, WhatEachServerGives) {
    if (!CurlScorePoster::available()) GTEST_SKIP() << "built without libcurl";
    struct Case {
        const char* name;
        HttpRecorder::Answer answer;
        int status;
        bool refuse;
        ScorePostOutcome outcome;
    };
    const Case cases[] = {
        {"a server error", HttpRecorder::Answer::at_once, 500, false, ScorePostOutcome::rejected},
        {"a wrong password", HttpRecorder::Answer::at_once, 401, false, ScorePostOutcome::rejected},
        {"no answer within the time-out", HttpRecorder::Answer::never, 200, false,
         ScorePostOutcome::noAnswer},
        {"an answer after the time-out", HttpRecorder::Answer::slowly, 200, false,
         ScorePostOutcome::noAnswer},
        {"nothing listening", HttpRecorder::Answer::at_once, 200, true, ScorePostOutcome::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRecorder server(c.answer, c.status, 2s);
        const std::string url =
            c.refuse ? "http://127.0.0.1:" + std::to_string(HttpRecorder::refusingPort()) + "/"
                     : server.url();
        CurlScorePoster poster(targetFor(url, 400));
        poster.post(kDocument);
        poster.finish(5000);
        const ScorePostResult result = poster.latest();
        EXPECT_EQ(result.posted, 1u);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == ScorePostOutcome::rejected) {
            EXPECT_EQ(result.status, c.status);
        }
    }
}

// A slow server never holds up the caller: the post returns at once, the result comes later
// with a wake-up, and only the newest of the scores handed over meanwhile is sent.
TEST(ScorePost, ASlowServerHoldsUpNothingAndOnlyTheLatestScoreWaits) {
    if (!CurlScorePoster::available()) GTEST_SKIP() << "built without libcurl";
    HttpRecorder server(HttpRecorder::Answer::slowly, 200, 600ms);
    CurlScorePoster poster(targetFor(server.url()));
    poster.post("first");
    ASSERT_TRUE(server.waitFor(1, 5s));
    poster.post("second");
    poster.post("third");
    EXPECT_EQ(poster.latest().posted, 0u);  // the first is still being answered
    pollfd wake{poster.wakeDescriptor(), POLLIN, 0};
    ASSERT_GE(wake.fd, 0);
    ASSERT_EQ(poll(&wake, 1, 5000), 1);
    poster.finish(5000);
    ASSERT_TRUE(server.waitFor(2, 5s));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "first");
    EXPECT_EQ(requests[1].body, "third");
    const ScorePostResult result = poster.latest();
    EXPECT_EQ(result.posted, 2u);
    EXPECT_EQ(result.outcome, ScorePostOutcome::sent);
    EXPECT_EQ(poll(&wake, 1, 0), 0);  // latest() drained the wake-up
}

// Quitting while a server never answers ends the transfer instead of waiting it out.
TEST(ScorePost, EndingThePosterStopsAPostThatHangs) {
    if (!CurlScorePoster::available()) GTEST_SKIP() << "built without libcurl";
    HttpRecorder server(HttpRecorder::Answer::never);
    const auto start = std::chrono::steady_clock::now();
    {
        CurlScorePoster poster(targetFor(server.url(), 10000));
        poster.post(kDocument);
        ASSERT_TRUE(server.waitFor(1, 5s));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

}  // namespace
}  // namespace logvane
