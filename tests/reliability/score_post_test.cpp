// The real program posting its live score to a small HTTP server on the loopback that this
// test runs: the document arrives with the station's fields and the login, the cell shows the
// post, the quit posts the final score, and the password is on no screen and in no file. A
// scoreboard that never answers costs the keyboard nothing: contacts are logged while the post
// hangs, the failure is said once, and the quit still ends.
//
//   logvane_score_post_test LOGVANE

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "operator_steps.h"
#include "pty_program.h"
#include "station.h"
#include "support/http_recorder.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::HttpRecorder;
using logvane::testing::NatsServer;
using namespace std::chrono_literals;

namespace {

const std::string kPassword = "pw-9f3k-never-shown";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool screenHas(const PtyProgram& program, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (has(program.screen().row(row), text)) return true;
    return false;
}

// Row 1 from column 12, where the score's cell is without a radio or a network.
std::string scoreCell(const PtyProgram& program) { return program.screen().row(1).substr(11, 16); }

void writeConfig(const std::string& folder, const std::string& url, bool login) {
    std::ofstream config(folder + "/logvane.toml");
    config << "[score_post]\nurl = \"" << url << "\"\nmode = \"CW\"\n";
    if (login) config << "user = \"k9op\"\npassword_file = \"score.pw\"\n";
    if (login) std::ofstream(folder + "/score.pw") << kPassword << "\n";
}

bool logContact(PtyProgram& program, const std::string& typed, long long serial) {
    std::string why;
    program.type(typed + "\r");
    if (!program.waitForRow(14, "(Y/N) _", kStepTimeout)) {
        expect(false, "no confirmation for " + typed, &program);
        return false;
    }
    const bool ok = confirmContact(program, serial, why);
    expect(ok, why, &program);
    return ok;
}

bool quit(PtyProgram& program, Millis summaryWithin) {
    program.type(kF10);
    if (!program.waitForRow(13, "Are you SURE???", kStepTimeout)) {
        expect(false, "no quit question", &program);
        return false;
    }
    program.type("y\r");
    if (!program.waitForRow(15, "Data saved in file:", summaryWithin)) {
        expect(false, "no summary", &program);
        return false;
    }
    program.type("q");
    const std::optional<int> status = program.waitExit(kStepTimeout);
    expect(status && shellStatus(*status) == 0, "the quit did not end the program with 0",
           &program);
    return true;
}

void postsToAScoreboardThatAnswers(const std::string& binary) {
    HttpRecorder server;
    TempFolder folder("logvane-score");
    writeConfig(folder.path(), server.url("/scores/post"), true);
    // A home of its own, so no .netrc of the machine's user is ever read.
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 25, 80,
                       {"HOME=" + folder.path()});
    bool passwordShown = false;
    std::string why;
    if (!reachEntryLine(program, why)) return expect(false, why, &program);
    expect(server.waitFor(1, kStepTimeout), "no post when the main screen came up", &program);
    expect(program.waitFor([&] { return scoreCell(program) == "score sent 2015 "; }, kStepTimeout),
           "row 1 does not show \"score sent 2015\"", &program);
    passwordShown |= screenHas(program, kPassword);
    if (!logContact(program, "123 a k1abc 72 ct", 1)) return;
    if (!quit(program, kStepTimeout)) return;

    const auto requests = server.requests();
    expect(requests.size() == 2,
           "not two posts (the start and the quit) but " + std::to_string(requests.size()));
    if (requests.size() < 2) return;
    for (const auto& request : requests) {
        expect(request.method == "POST" && request.path == "/scores/post", "not a POST to the url");
        expect(request.header("content-type") == "application/xml", "not sent as application/xml");
        // k9op:pw-9f3k-never-shown
        expect(request.header("authorization") == "Basic azlvcDpwdy05ZjNrLW5ldmVyLXNob3du",
               "not the login of user and password_file: " + request.header("authorization"));
    }
    const std::string& first = requests[0].body;
    const std::string& last = requests[1].body;
    for (const char* field :
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<dynamicresults>",
          "<contest>ARRL-SS-CW</contest>", "<call>K9OP</call>", "<ops>K9OP</ops>",
          "<class ops=\"SINGLE-OP\" mode=\"CW\" power=\"HIGH\" bands=\"ALL\" transmitter=\"ONE\" "
          "assisted=\"NON-ASSISTED\"/>",
          "<soft>Logvane</soft>", "<arrlsection>IL</arrlsection>",
          "<qso band=\"80\" mode=\"CW\">0</qso>", "<score>0</score>",
          "<timestamp>2026-11-07 20:15:"})
        expect(has(first, field), std::string("the first post lacks ") + field + ":\n" + first);
    for (const char* field :
         {"<qso band=\"80\" mode=\"CW\">1</qso>", "<qso band=\"total\" mode=\"ALL\">1</qso>",
          "<mult band=\"total\" mode=\"ALL\" type=\"sec\">1</mult>", "<score>2</score>",
          "</dynamicresults>"})
        expect(has(last, field), std::string("the quit's post lacks ") + field + ":\n" + last);

    // The password went to the server and nowhere else.
    expect(!passwordShown, "the password was on the screen");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (!entry.is_regular_file() || entry.path().filename() == "score.pw") continue;
        expect(!has(fileText(entry.path().string()), kPassword),
               "the password is in " + entry.path().string());
    }
}

void aScoreboardThatNeverAnswersDelaysNoKey(const std::string& binary) {
    HttpRecorder server(HttpRecorder::Answer::never);
    TempFolder folder("logvane-score-hang");
    writeConfig(folder.path(), server.url(), false);
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 25, 80,
                       {"HOME=" + folder.path()});
    std::string why;
    if (!reachEntryLine(program, why)) return expect(false, why, &program);
    if (!server.waitFor(1, kStepTimeout)) return expect(false, "no post to hang", &program);
    // The post hangs; the contacts go in and are on disk all the same.
    if (!logContact(program, "1 a k1abc 72 ct", 1)) return;
    if (!logContact(program, "2 a w1aw 22 ema", 2)) return;
    expect(scoreCell(program) == std::string(16, ' '),
           "the cell shows a result while the post still hangs: " + scoreCell(program), &program);
    expect(has(fileText(folder.path() + "/TEST"), "W1AW"),
           "the contacts were not logged while the post hung");
    // The time-out ends the post: said in the cell and once on row 13.
    expect(program.waitFor([&] { return scoreCell(program) == "score: no answer"; }, 20s),
           "no \"score: no answer\" after the time-out", &program);
    expect(program.waitForRow(13, "Score not posted: the scoreboard did not answer", kStepTimeout),
           "the failure was not said on row 13", &program);
    if (!logContact(program, "3 a n2bb 33 wny", 3)) return;
    // The quit's own post hangs too: it is waited for at most the time-out.
    quit(program, 20s);
}

// Two nodes of a station against a nats-server of this test's own: the node that posts sends
// the station's score, with the other node's contacts counted in it.
void aNodePostsTheStationsScore(const std::string& binary) {
    HttpRecorder scoreboard;
    TempFolder folder("logvane-score-station");
    NatsServer server(folder.path() + "/store");
    StationNode run(binary, folder.path() + "/run", "RUN", {server.url()});
    StationNode mult(binary, folder.path() + "/mult", "MULT", {server.url()});
    {
        std::ofstream config(run.folder() + "/logvane.toml", std::ios::app);
        config << "[score_post]\nurl = \"" << scoreboard.url() << "\"\nmode = \"CW\"\n"
               << "user = \"k9op\"\npassword_file = \"score.pw\"\n";
        std::ofstream(run.folder() + "/score.pw") << kPassword << "\n";
    }
    const std::vector<StationNode*> all = {&run, &mult};
    std::string why;
    for (StationNode* node : all)
        if (!node->start(why)) return expect(false, why, &node->program());
    if (!mult.log(Contact{"1", "a", "w1aw", "22", "ema"}, why))
        return expect(false, why, &mult.program());
    if (!mult.log(Contact{"2", "a", "n2bb", "33", "wny"}, why))
        return expect(false, why, &mult.program());
    const bool arrived = waitForAll(
        all, [&] { return run.program().screen().row(10).find("N2BB") != std::string::npos; },
        Millis(30000));
    if (!arrived) return expect(false, "MULT's contacts never reached RUN", &run.program());
    if (!run.log(Contact{"3", "a", "k1abc", "11", "ct"}, why))
        return expect(false, why, &run.program());
    if (!run.log(Contact{"4", "a", "w1aw", "22", "ema"}, why))  // MULT's already
        return expect(false, why, &run.program());
    if (!run.quit(why)) return expect(false, why, &run.program());
    if (!mult.quit(why)) return expect(false, why, &mult.program());

    const auto requests = scoreboard.requests();
    expect(requests.size() >= 2, "not two posts but " + std::to_string(requests.size()));
    if (requests.empty()) return;
    // RUN's own log counts 2 contacts and 2 sections; the station 3 of each.
    const std::string& last = requests.back().body;
    for (const char* field :
         {"<qso band=\"80\" mode=\"CW\">3</qso>", "<qso band=\"total\" mode=\"ALL\">3</qso>",
          "<mult band=\"total\" mode=\"ALL\" type=\"sec\">3</mult>", "<score>18</score>"})
        expect(has(last, field), std::string("the quit's post lacks ") + field + ":\n" + last);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: logvane_score_post_test LOGVANE\n";
        return 2;
    }
    // A build without libcurl refuses the table before it touches the terminal.
    TempFolder probe("logvane-score-probe");
    writeConfig(probe.path(), "http://127.0.0.1:9/", false);
    const std::string command =
        "cd '" + probe.path() + "' && '" + argv[1] + "' TEST 0 </dev/null >/dev/null 2>&1";
    if (WEXITSTATUS(std::system(command.c_str())) == 2) {
        std::cout << "score_post: the program was built without libcurl; skipped\n";
        return 77;
    }
    postsToAScoreboardThatAnswers(argv[1]);
    aScoreboardThatNeverAnswersDelaysNoKey(argv[1]);
    if (NatsServer::available() && networkBuilt(argv[1]))
        aNodePostsTheStationsScore(argv[1]);
    else
        std::cout << "score_post: no nats-server or no network in the program; the station's "
                     "score is not tried\n";
    if (failureCount()) return 1;
    std::cout << "score_post: ok\n";
    return 0;
}
