#include "contest/contest_figures.h"

#include <algorithm>

namespace logvane {
namespace {

constexpr int kDefaultBand = 1;  // 3.5 MHz, where the export puts a log without band marks
constexpr long long kRateWindowMinutes = 60;
// A clock a little behind the latest stamp is read as that stamp's minute, not a day later.
constexpr long long kClockSlackMinutes = 60;
constexpr long long kMinutesPerDay = 24 * 60;

}  // namespace

void ContestFigures::add(const QsoRecord& record) {
    // A stamp that is no time of day takes the time of the contact above, as the export does.
    if (std::optional<int> minute = stampMinute(record.utcTime()))
        previous_ = placeMinute(*minute, previous_);
    const std::string_view mark = record.timeMark();
    tally_.add(TimedContact{previous_, mark.empty() ? ' ' : mark[0]});
    sessionOpen_ = true;

    // Only a mark with a "*" names a band; most contacts carry none.
    const std::string_view bandMark = record.bandMark();
    const bool star = std::find(bandMark.begin(), bandMark.end(), '*') != bandMark.end();
    if (const int named = star ? bandOfMark(bandMark) : -1; named >= 0) {
        if (band_ < 0) bands_[static_cast<std::size_t>(named)] += unbanded_;
        band_ = named;
    }
    if (band_ < 0)
        ++unbanded_;
    else
        ++bands_[static_cast<std::size_t>(band_)];

    if (!recent_.empty() && recent_.back().first == previous_)
        ++recent_.back().second;
    else
        recent_.emplace_back(previous_, 1);
    while (recent_.front().first <= previous_ - kRateWindowMinutes) recent_.pop_front();
}

void ContestFigures::startSession() {
    tally_.endRun();
    sessionOpen_ = tally_.contacts() == 0;
}

long long ContestFigures::placeNow(int minuteOfDay) const {
    const long long last = tally_.lastContact();
    const long long lastMinuteOfDay = (last + kContestStartMinuteOfDay) % kMinutesPerDay;
    const long long behind = (lastMinuteOfDay - minuteOfDay + kMinutesPerDay) % kMinutesPerDay;
    const bool clockBehind = tally_.contacts() > 0 && behind > 0 && behind < kClockSlackMinutes;
    return clockBehind ? last : placeMinute(minuteOfDay, last);
}

std::vector<std::pair<long long, long long>> ContestFigures::runsAt(long long now) const {
    std::vector<std::pair<long long, long long>> runs = tally_.runs();
    if (tally_.runOpen() && !runs.empty()) runs.back().second = std::max(runs.back().second, now);
    return runs;
}

FiguresNow ContestFigures::at(int minuteOfDay) const {
    const long long last = tally_.lastContact();
    const long long now = placeNow(minuteOfDay);

    FiguresNow figures;
    figures.bands = bands_;
    if (band_ < 0) figures.bands[kDefaultBand] += unbanded_;
    long long last10 = 0, last60 = 0;
    for (const auto& [minute, count] : recent_) {
        if (minute > now - 10) last10 += count;
        if (minute > now - kRateWindowMinutes) last60 += count;
    }
    figures.rate10 = last10 * 6;
    figures.rate60 = last60;

    figures.off = !sessionOpen_;
    if (figures.off) figures.offMinutes = now - last;
    figures.onMinutes = tally_.minutesAt(now);
    figures.leftMinutes = std::max(0LL, kOperatingLimitMinutes - figures.onMinutes);
    if (tally_.limitReachedAt() >= 0)
        figures.limitAt = tally_.limitReachedAt();
    else if (!figures.off)
        figures.limitAt = now + kOperatingLimitMinutes - figures.onMinutes;
    return figures;
}

}  // namespace logvane
