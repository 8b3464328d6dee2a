#include "contest/operating_time.h"

#include <algorithm>
#include <cstdio>

namespace logvane {

std::string hoursMinutes(long long minutes) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", minutes / 60, minutes % 60);
    return text;
}

OperatingTally::Change OperatingTally::add(const TimedContact& contact) {
    Change change;
    const long long before = minutes();
    if (contact.mark == '+' && open_) {
        endRun();
        change.endedRunAbove = true;
    }
    if (!open_) {
        if (contacts_ > 0) {
            change.offMinutes = contact.sinceStart - last_;
            if (change.offMinutes < kShortestOffMinutes) closed_ += change.offMinutes;
        }
        runFirst_ = contact.sinceStart;
        open_ = true;
        change.startedRun = true;
    }
    last_ = contact.sinceStart;
    ++contacts_;
    if (contact.mark == '-') {
        endRun();
        change.endedRunHere = true;
    }
    // The time since the contact above adds up evenly (a run or a short off period), so the
    // limit was reached as far back from this contact as it has been passed.
    const long long after = minutes();
    if (limitAt_ < 0 && before < kOperatingLimitMinutes && after >= kOperatingLimitMinutes)
        limitAt_ = contact.sinceStart - (after - kOperatingLimitMinutes);
    return change;
}

void OperatingTally::endRun() {
    if (!open_) return;
    closed_ += last_ - runFirst_;
    ended_.emplace_back(runFirst_, last_);
    open_ = false;
}

std::vector<std::pair<long long, long long>> OperatingTally::runs() const {
    std::vector<std::pair<long long, long long>> all = ended_;
    if (open_) all.emplace_back(runFirst_, last_);
    return all;
}

StationTime stationOperatingTime(std::vector<std::pair<long long, long long>> runs) {
    StationTime time;
    std::sort(runs.begin(), runs.end());
    long long until = 0;  // the end of the time counted so far
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto [from, to] = runs[i];
        long long start = from;
        if (i > 0) {
            if (to <= until) continue;  // inside what another position covered
            // Overlapping, or after a pause too short to be off: counted on from `until`.
            if (from <= until || from - until < kShortestOffMinutes) start = until;
        }
        time.minutes += to - start;
        // The time added runs evenly, so the limit was passed as far back from `to`.
        if (time.limitReachedAt < 0 && time.minutes >= kOperatingLimitMinutes)
            time.limitReachedAt = to - (time.minutes - kOperatingLimitMinutes);
        until = to;
    }
    return time;
}

long long OperatingTally::minutesAt(long long now) const {
    return closed_ + (open_ ? std::max(now, last_) - runFirst_ : 0);
}

OperatingTime operatingTime(const std::vector<TimedContact>& contacts) {
    OperatingTime time;
    OperatingTally tally;
    auto close = [&](std::size_t last) {
        Run& run = time.runs.back();
        run.last = last;
        run.minutes = contacts[last].sinceStart - contacts[run.first].sinceStart;
    };
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const OperatingTally::Change change = tally.add(contacts[i]);
        if (change.endedRunAbove) close(i - 1);
        if (change.startedRun) {
            if (change.offMinutes >= 0) {
                time.offPeriods.push_back(OffPeriod{time.runs.size() - 1, change.offMinutes,
                                                    change.offMinutes < kShortestOffMinutes});
            }
            time.runs.push_back(Run{i, i, contacts[i].mark == '+', false, 0});
        }
        if (change.endedRunHere) {
            time.runs.back().endMarked = true;
            close(i);
        }
    }
    if (tally.runOpen()) close(contacts.size() - 1);
    time.minutes = tally.minutes();
    time.limitReachedAt = tally.limitReachedAt();
    return time;
}

}  // namespace logvane
