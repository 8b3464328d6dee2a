// Writes a made-up but plausible Sweepstakes log and its state file, as logvane would have
// left them: runs with their marks, an off period in the morning, a short break, the bands
// following the time of day, a few duplicates and a few sections never worked. The same
// arguments always give the same bytes.
//
//   logvane_sample_contest NAME CONTACTS [1990|current]
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "contest/recount.h"
#include "export/export_log.h"
#include "storage/log_file.h"
#include "storage/state_file.h"

namespace {

using namespace logvane;

struct Span {
    long long from, to;  // minutes after 21:00 UTC on the first day, both worked
};

// 24 hours in all: the short break counts as operating time.
const Span kRuns[] = {{0, 509}, {840, 1169}, {1190, 1769}};

// The band index for a minute after the start: high bands by day, low ones by night.
int bandAt(long long minute) {
    const long long hour = (minute / 60 + 21) % 24;
    std::vector<int> choice;
    if (hour >= 21 || hour < 1)
        choice = {3, 3, 4, 2};
    else if (hour < 4)
        choice = {2, 2, 1};
    else if (hour < 8)
        choice = {1, 1, 0};
    else if (hour < 14)
        choice = {3, 4, 4, 5};
    else if (hour < 18)
        choice = {4, 5, 3, 3};
    else
        choice = {3, 3, 2};
    // The band is kept for a while, as an operator does.
    std::uniform_int_distribution<std::size_t> pick(0, choice.size() - 1);
    std::mt19937 slot(static_cast<unsigned>(minute / 40) * 7919U + 5U);
    return choice[pick(slot)];
}

std::string clock(long long minute) {
    char text[8];
    const long long day = (minute + 21 * 60) % (24 * 60);
    std::snprintf(text, sizeof text, "%02lld%02lld", day / 60, day % 60);
    return text;
}

std::string callFor(long long n, const std::string& area) {
    static const char* kPrefixes[] = {"K", "W", "N", "KA", "WB", "AA", "KD", "VE"};
    std::string suffix;
    long long k = n;
    for (int i = 0; i < 3; ++i) {
        suffix += static_cast<char>('A' + k % 26);
        k /= 26;
    }
    const std::string digit = area == "VE" ? std::to_string(1 + n % 9) : area.substr(0, 1);
    return std::string(kPrefixes[n % 8]) + digit + suffix;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: logvane_sample_contest NAME CONTACTS [1990|current]\n";
        return 2;
    }
    const std::string name = argv[1];
    const long long count = std::stoll(argv[2]);
    const std::string rules = argc > 3 ? argv[3] : "1990";
    const SectionGroups& groups = rules == "current" ? currentSections() : builtInSections();
    std::vector<std::pair<std::string, std::string>> sections;  // (area, abbreviation)
    for (const auto& [area, list] : groups)
        for (const std::string& s : list) sections.emplace_back(area, s);
    // A few sections nobody was heard from.
    const std::size_t missing = 4;

    long long onMinutes = 0;
    for (const Span& run : kRuns) onMinutes += run.to - run.from + 1;
    std::mt19937 random(1990);
    std::normal_distribution<double> jitter(0.0, 0.3);
    int band = -1;
    long long previousMinute = 0;
    std::vector<QsoRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    const std::size_t usable = sections.size() - missing;
    for (long long n = 0; n < count; ++n) {
        // Contacts spread over the operating minutes, the rate falling as the contest goes.
        const double share = std::pow(static_cast<double>(n) / static_cast<double>(count), 1.25);
        long long offset = static_cast<long long>(share * static_cast<double>(onMinutes));
        long long minute = 0;
        for (std::size_t r = 0; r < std::size(kRuns); ++r) {
            const long long length = kRuns[r].to - kRuns[r].from + 1;
            if (offset < length || r + 1 == std::size(kRuns)) {
                minute = kRuns[r].from + std::min(offset, length - 1);
                break;
            }
            offset -= length;
        }
        QsoRecord record;
        // A gap of the off period: the program was quit at the contact above and started again.
        if (n == 0 || minute - previousMinute >= 30) {
            if (n > 0) records.back().setTimeMark("-" + clock(previousMinute));
            record.setTimeMark("+" + clock(minute));
        }
        previousMinute = minute;
        const int nowBand = bandAt(minute);
        if (nowBand != band) {
            record.setBandMark(std::string("*") + kBandTable[nowBand].mhz);
            band = nowBand;
        }
        record.setUtcTime(clock(minute));
        record.setRcvdNumber(std::to_string(1 + random() % 2000));
        record.setPrecedence(std::string(1, "QABUMS"[random() % 6]));
        if (n > 20 && random() % 60 == 0) {
            const QsoRecord& again = records[random() % records.size()];
            record.setCallsign(again.callsign());
            record.setSection(again.section());
        } else {
            // Sections weighted to a few busy ones; every one is reached in the first hours.
            std::size_t at =
                static_cast<std::size_t>(std::abs(jitter(random)) * static_cast<double>(usable));
            at = std::min(at, usable - 1);
            if (n % 17 == 0 && n / 17 < static_cast<long long>(usable))
                at = static_cast<std::size_t>(n / 17);
            at = (at * 37) % usable;
            record.setCallsign(callFor(n, sections[at].first));
            record.setSection(sections[at].second);
        }
        record.setCheck(std::to_string(50 + random() % 50));
        records.push_back(record);
    }
    if (!records.empty()) records.back().setTimeMark("-" + clock(previousMinute));
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const QsoRecord& record : records) lines.push_back(formatLogLine(record));

    SectionTable table;
    if (rules == "current")
        table.loadFrom(currentSections());
    else
        table.load();
    LogRecount recount(table);
    for (const std::string& line : lines) recount.add(parseLogLine(line).record);
    ContestState state;
    state.nextSerial = count + 1;
    state.validQsoCount = recount.validQsoCount();
    state.multiplierCount = recount.multiplierCount();
    state.score = static_cast<double>(recount.score());
    state.ownCall = "K9OP";
    state.ownPrecedence = "A";
    state.ownCheck = "72";
    state.ownSection = "WI";

    std::ofstream log(name, std::ios::binary), dat(name + ".DAT", std::ios::binary);
    for (const std::string& line : lines) log << line << "\r\n";
    dat << formatStateLine(state) << "\r\n";
    log.close();
    dat.close();
    if (!log || !dat) {
        std::cerr << "logvane_sample_contest: " << name << " could not be written\n";
        return 1;
    }
    return 0;
}
