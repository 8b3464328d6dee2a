/*
 * Builds an HTML page about one contest log in two stages: reportFigures reduces the log to
 * numbers, and formatReport turns those numbers and the log into text. The drawing helpers each
 * append one chart, table or list to the same output string, so the order of calls is the order on
 * the page. The figures hold positions in log.contacts rather than copies, so they must be used
 * with the log they were made from. The charts take their width in hours from the number of rows
 * in hourBands, which keeps their time axes aligned with each other.
 */
#include "export/report.h"

#include <algorithm>
#include <cstdio>

#include "contest/recount.h"
#include "export/summary.h"

namespace logvane {
namespace {

// Indexed by band number, like kBandTable. The same colours stand again in kStyle as the classes
// b0 to b5, because the chart bars take a fill attribute while the legend and the section grid
// take a class; a colour changed in one place must be changed in the other.
constexpr const char* kBandColours[6] = {"#8c564b", "#d62728", "#e08a00",
                                         "#2ca02c", "#1f77b4", "#9467bd"};

std::string num(long long value) { return std::to_string(value); }

// A coordinate with one decimal, so the page stays small and reads the same everywhere.
std::string coord(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A round number at or above `value` for the top of a scale.
long long scaleTop(long long value) {
    // Even an empty log gets a scale of 5, so the callers can divide by the result without a test
    // for zero.
    if (value <= 5) return 5;
    long long step = 1;
    while (step * 10 < value) step *= 10;
    // The loop above stops with step * 10 at or above the value, so the factor 10 fits at the
    // latest. For 47 the step is 10, and 10 and 20 are too small, so the top is 50; for 100 the
    // step is also 10 and the factor 10 gives 100 itself.
    for (long long k : {1, 2, 5, 10})
        if (k * step >= value) return k * step;
    return 10 * step;
}

// The UTC clock of a minute after the start, "HHMM".
std::string clockOf(long long sinceStart) {
    // The remainder carries the clock over midnight. With the start at 21:00, minute 1260 of the
    // day, 200 minutes later is 1460, which leaves 20 and reads "0020".
    const long long day = (sinceStart + kContestStartMinuteOfDay) % (24 * 60);
    char text[8];
    std::snprintf(text, sizeof text, "%02lld%02lld", day / 60, day % 60);
    return text;
}

std::string placed(const PlacedMoment& time) { return isoDate(time.date) + " " + hhmm(time); }

// The two raw literals are joined into one string, which goes into the page unescaped, so it
// should stay free of "<" and "&". The rule for li.missing wins over the one for ul.sections li
// because its selector is more specific; without that, the names of unworked sections would be
// white on white.
const char* kStyle = R"(
:root{color-scheme:light}
body{font-family:system-ui,sans-serif;margin:1.5em auto;max-width:60em;padding:0 1em;color:#222;background:#fff;line-height:1.4}
h1{font-size:1.5em;margin:0 0 .2em}
h2{font-size:1.15em;margin:1.6em 0 .4em;border-bottom:1px solid #ccc}
p.sub{margin:0;color:#555}
dl.figures{display:grid;grid-template-columns:repeat(auto-fill,minmax(10em,1fr));gap:.6em;margin:1em 0}
dl.figures div{border:1px solid #ccc;border-radius:4px;padding:.4em .6em}
dt{font-size:.85em;color:#555}
dd{margin:0;font-size:1.4em;font-weight:600}
dd small{font-size:.6em;font-weight:400;color:#555}
svg{width:100%;height:auto;display:block}
svg text{font-size:11px;fill:#333}
.axis{stroke:#999;stroke-width:1}
.grid{stroke:#e4e4e4;stroke-width:1}
.legend{list-style:none;padding:0;margin:.3em 0;display:flex;flex-wrap:wrap;gap:.3em 1em;font-size:.9em}
.legend span,.key{display:inline-block;width:.9em;height:.9em;vertical-align:-.1em;margin-right:.3em;border-radius:2px}
.scroll{overflow-x:auto}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;font-size:.9em}
th,td{padding:.15em .6em;text-align:right;border-bottom:1px solid #eee}
th:first-child,td:first-child{text-align:left}
tr.total td{font-weight:600;border-top:1px solid #999}
ul.sections{list-style:none;padding:0;display:grid;grid-template-columns:repeat(auto-fill,minmax(4em,1fr));gap:3px}
ul.sections li{text-align:center;padding:.25em 0;border-radius:3px;font-size:.9em;color:#fff;font-weight:600}
ul.sections li.missing{color:#777;background:#fff;border:1px dashed #bbb;font-weight:400}
)"
                     R"(.b0{background:#8c564b}.b1{background:#d62728}.b2{background:#e08a00}
.b3{background:#2ca02c}.b4{background:#1f77b4}.b5{background:#9467bd}
@media (max-width:36em){body{margin:.5em auto;padding:0 .5em}h1{font-size:1.2em}
dl.figures{grid-template-columns:repeat(2,1fr)}dd{font-size:1.15em}
ul.sections{grid-template-columns:repeat(auto-fill,minmax(3.2em,1fr))}}
@media print{body{max-width:none;margin:0;font-size:10pt}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
section{break-inside:avoid}.scroll{overflow:visible}h2{margin-top:1em}}
)";

void bandLegend(std::string& out) {
    out += "<ul class=\"legend\">";
    // The loop index serves both as the class number and as the row of kBandTable, which ties each
    // colour to its band name.
    for (int b = 0; b < 6; ++b)
        out += std::string("<li><span class=\"b") + num(b) + "\"></span>" + kBandTable[b].name +
               "</li>";
    out += "</ul>\n";
}

// The frame shared by the charts, in viewBox units that the browser scales to the page width. The
// defaults leave an area of 700 by 186 for the data; the 34 units at the bottom hold the hour
// labels, written 14 below the axis, and the caption, 28 below it.
struct Plot {
    double width = 760, height = 230, left = 46, right = 14, top = 10, bottom = 34;
    double innerWidth() const { return width - left - right; }
    double innerHeight() const { return height - top - bottom; }
    // The label goes into an attribute as it is, so callers must pass text that needs no escaping.
    std::string open(const std::string& label) const {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + coord(width) + " " +
               coord(height) + "\" role=\"img\" aria-label=\"" + label + "\">\n";
    }
};

// Hour ticks along the bottom of a plot of `hours` contest hours.
void hourTicks(std::string& out, const Plot& plot, std::size_t hours) {
    const double per = plot.innerWidth() / static_cast<double>(hours);
    const double base = plot.top + plot.innerHeight();
    out += "<line class=\"axis\" x1=\"" + coord(plot.left) + "\" y1=\"" + coord(base) + "\" x2=\"" +
           coord(plot.left + plot.innerWidth()) + "\" y2=\"" + coord(base) + "\"/>\n";
    // A label at each third hour keeps them from running together. From a 21:00 start the first
    // ones read 21, 00 and 03, each beginning at the left edge of its hour.
    for (std::size_t h = 0; h < hours; h += 3) {
        const double x = plot.left + per * static_cast<double>(h);
        out += "<text x=\"" + coord(x) + "\" y=\"" + coord(base + 14) + "\">" +
               clockOf(static_cast<long long>(h) * 60).substr(0, 2) + "</text>\n";
    }
    out += "<text x=\"" + coord(plot.left + plot.innerWidth()) + "\" y=\"" + coord(base + 28) +
           "\" text-anchor=\"end\">hour (UTC)</text>\n";
}

// Horizontal grid lines and labels for a scale from 0 to `top`, at `x` on the given side.
void valueScale(std::string& out, const Plot& plot, long long top, bool rightSide) {
    for (int k = 0; k <= 4; ++k) {
        // SVG counts y downwards, so the zero line, k = 0, gets the largest y and the top value
        // gets plot.top.
        const double y = plot.top + plot.innerHeight() * (1.0 - k / 4.0);
        // The right scale divides the same height into the same quarters, so the grid lines of the
        // left scale serve both.
        if (!rightSide)
            out += "<line class=\"grid\" x1=\"" + coord(plot.left) + "\" y1=\"" + coord(y) +
                   "\" x2=\"" + coord(plot.left + plot.innerWidth()) + "\" y2=\"" + coord(y) +
                   "\"/>\n";
        // Labels end at this x. The left ones stay in the margin, while the right ones sit just
        // inside the plot, since the right margin is too narrow for long scores.
        const double x = rightSide ? plot.left + plot.innerWidth() - 2 : plot.left - 4;
        // The lines stand at exact quarters but their labels are rounded down: a top of 50 is
        // labelled 0, 12, 25, 37 and 50.
        out += "<text x=\"" + coord(x) + "\" y=\"" + coord(y - 2) + "\" text-anchor=\"end\">" +
               num(top * k / 4) + "</text>\n";
    }
}

// One stacked bar for each hour, with the bands piled up from the axis in band order. The busiest
// hour, all its bands together, sets the scale, so no stack rises above the plot.
void hourlyBars(std::string& out, const ReportFigures& f) {
    const Plot plot;
    const std::size_t hours = f.hourBands.size();
    long long most = 0;
    for (const auto& row : f.hourBands) {
        long long total = 0;
        for (long long n : row) total += n;
        most = std::max(most, total);
    }
    const long long top = scaleTop(most);
    const double per = plot.innerWidth() / static_cast<double>(hours);
    out += plot.open("contacts per hour by band");
    valueScale(out, plot, top, false);
    const double base = plot.top + plot.innerHeight();
    for (std::size_t h = 0; h < hours; ++h) {
        double y = base;
        for (int b = 0; b < 6; ++b) {
            const long long n = f.hourBands[h][static_cast<std::size_t>(b)];
            // A band without contacts adds no height, so leaving it out does not move the parts
            // above it.
            if (n == 0) continue;
            const double height =
                plot.innerHeight() * static_cast<double>(n) / static_cast<double>(top);
            // A rectangle is placed by its top edge, so y moves up before drawing and then serves
            // as the floor of the next band. With a top of 50, 25 contacts are 93 units high and
            // the first part starts at 196 - 93 = 103.
            y -= height;
            // One unit is left free on either side of the bar; the lower bound on the width keeps
            // bars visible when a very late contact stretches the axis over many hours.
            out += "<rect x=\"" + coord(plot.left + per * static_cast<double>(h) + 1) + "\" y=\"" +
                   coord(y) + "\" width=\"" + coord(std::max(per - 2, 1.0)) + "\" height=\"" +
                   coord(height) + "\" fill=\"" + kBandColours[b] + "\"><title>" +
                   clockOf(static_cast<long long>(h) * 60) + " " + kBandTable[b].name + ": " +
                   num(n) + "</title></rect>\n";
        }
    }
    hourTicks(out, plot, hours);
    out += "</svg>\n";
}

// Two lines over one time axis, each with its own scale: contacts on the left, score on the right.
// It relies on runningScore having one entry for each contact, in the same order as the log.
void runningLines(std::string& out, const ExportLog& log, const ReportFigures& f) {
    const Plot plot;
    const std::size_t hours = f.hourBands.size();
    const long long span = static_cast<long long>(hours) * 60;
    const long long contactsTop = scaleTop(static_cast<long long>(log.contacts.size()));
    // The last score sets the top of the scale, which rests on the score not falling during the
    // contest.
    const long long scoreTop = scaleTop(f.runningScore.empty() ? 0 : f.runningScore.back());
    out += plot.open("contacts and score over the contest");
    valueScale(out, plot, contactsTop, false);
    valueScale(out, plot, scoreTop, true);
    // A point every ten minutes: the lines look the same for any length of log.
    std::string contacts, score;
    // Counts the contacts made before minute t. It only moves forward, so the log is walked once
    // for the whole chart, which needs the contacts in time order. A contact at minute 30 is first
    // seen in the point for minute 40.
    std::size_t next = 0;
    // The span is a whole number of hours, so the steps of ten end exactly on the right edge of
    // the plot.
    for (long long t = 0; t <= span; t += 10) {
        while (next < log.contacts.size() && log.contacts[next].when.sinceStart < t) ++next;
        const double x =
            plot.left + plot.innerWidth() * static_cast<double>(t) / static_cast<double>(span);
        const double n = static_cast<double>(next);
        // With `next` contacts made so far, the score is that after contact next - 1; before the
        // first contact there is no entry to read.
        const double s = next == 0 ? 0.0 : static_cast<double>(f.runningScore[next - 1]);
        const double base = plot.top + plot.innerHeight();
        contacts += coord(x) + "," +
                    coord(base - plot.innerHeight() * n / static_cast<double>(contactsTop)) + " ";
        score += coord(x) + "," +
                 coord(base - plot.innerHeight() * s / static_cast<double>(scoreTop)) + " ";
    }
    out += "<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"2\" points=\"" + contacts +
           "\"><title>contacts</title></polyline>\n";
    out +=
        "<polyline fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\" "
        "stroke-dasharray=\"6 3\" points=\"" +
        score + "\"><title>score</title></polyline>\n";
    hourTicks(out, plot, hours);
    out +=
        "</svg>\n<ul class=\"legend\"><li><span style=\"background:#1f77b4\"></span>contacts "
        "(left scale)</li><li><span style=\"background:#d62728\"></span>score (right "
        "scale)</li></ul>\n";
}

// Draws runs as tall bars, short breaks as paler bars of the same height and real off periods as a
// thin strip centred on them. The exact times are in the titles of the shapes.
void timeline(std::string& out, const ExportLog& log, const ReportFigures& f) {
    Plot plot;
    // These sizes leave 40 units between the top and the axis, which is also the length of the
    // line that marks the limit.
    plot.height = 84;
    plot.bottom = 34;
    const std::size_t hours = f.hourBands.size();
    const double span = static_cast<double>(hours) * 60;
    auto x = [&](long long minute) {
        return plot.left + plot.innerWidth() * static_cast<double>(minute) / span;
    };
    const std::vector<ExportContact>& c = log.contacts;
    out += plot.open("operating periods");
    out += "<text x=\"" + coord(plot.left - 4) + "\" y=\"" + coord(plot.top + 26) +
           "\" text-anchor=\"end\">on</text>\n";
    auto bar = [&](long long from, long long to, const char* fill, const std::string& title) {
        // A run of a single contact starts and ends at the same minute and would have no width;
        // 1.5 units keep it visible.
        out += "<rect x=\"" + coord(x(from)) + "\" y=\"" + coord(plot.top + 8) + "\" width=\"" +
               coord(std::max(x(to) - x(from), 1.5)) + "\" height=\"24\" fill=\"" + fill +
               "\"><title>" + title + "</title></rect>\n";
    };
    for (const Run& run : f.time.runs) {
        const PlacedMoment& from = c[run.first].when;
        const PlacedMoment& to = c[run.last].when;
        // Both indexes belong to the run, so the number of contacts needs the extra one: first 4
        // and last 6 are three contacts.
        bar(from.sinceStart, to.sinceStart, "#2ca02c",
            "on " + placed(from) + " to " + placed(to) + ", " + hoursMinutes(run.minutes) + ", " +
                num(static_cast<long long>(run.last - run.first + 1)) + " contacts");
    }
    for (const OffPeriod& off : f.time.offPeriods) {
        // An off period lies between two runs, from the last contact of run `before` to the first
        // contact of the run after it, so before + 1 must be a valid index.
        const PlacedMoment& from = c[f.time.runs[off.before].last].when;
        const PlacedMoment& to = c[f.time.runs[off.before + 1].first].when;
        if (off.tooShort)
            bar(from.sinceStart, to.sinceStart, "#9fd39f",
                "break " + placed(from) + " to " + placed(to) + ", " + hoursMinutes(off.minutes) +
                    ": shorter than 30 minutes, counted as operating time");
        else
            out += "<rect x=\"" + coord(x(from.sinceStart)) + "\" y=\"" + coord(plot.top + 18) +
                   "\" width=\"" + coord(std::max(x(to.sinceStart) - x(from.sinceStart), 1.5)) +
                   "\" height=\"4\" fill=\"#bbb\"><title>off " + placed(from) + " to " +
                   placed(to) + ", " + hoursMinutes(off.minutes) + "</title></rect>\n";
    }
    // A negative value draws no line; minute 0 and later are positions on the axis.
    if (f.time.limitReachedAt >= 0)
        out += "<line x1=\"" + coord(x(f.time.limitReachedAt)) + "\" y1=\"" + coord(plot.top) +
               "\" x2=\"" + coord(x(f.time.limitReachedAt)) + "\" y2=\"" + coord(plot.top + 40) +
               "\" stroke=\"#d62728\" stroke-width=\"2\"><title>24 hours used at " +
               clockOf(f.time.limitReachedAt) + "</title></line>\n";
    hourTicks(out, plot, hours);
    out +=
        "</svg>\n<ul class=\"legend\"><li><span style=\"background:#2ca02c\"></span>on</li>"
        "<li><span style=\"background:#9fd39f\"></span>break under 30 minutes (counts as "
        "on)</li><li><span style=\"background:#bbb\"></span>off (30 minutes or more)</li>"
        "</ul>\n";
}

// Lists just the breaks that count as off time. The items are gathered first because the text
// around them depends on whether there are any; a log with nothing but short breaks gets the
// sentence instead of the list.
void offList(std::string& out, const ExportLog& log, const ReportFigures& f) {
    std::string items;
    for (const OffPeriod& off : f.time.offPeriods) {
        if (off.tooShort) continue;
        items += "<li>" + placed(log.contacts[f.time.runs[off.before].last].when) + " to " +
                 placed(log.contacts[f.time.runs[off.before + 1].first].when) + " (" +
                 hoursMinutes(off.minutes) + ")</li>\n";
    }
    out += items.empty() ? "<p>No off period of 30 minutes or more.</p>\n"
                         : "<p>Off periods:</p>\n<ul class=\"off\">\n" + items + "</ul>\n";
}

void bandTable(std::string& out, const ReportFigures& f, Date firstDay) {
    out += "<div class=\"scroll\"><table id=\"band-hours\">\n<thead><tr><th>Hour (UTC)</th>";
    // The column order comes from kBandTable, while the cells below go by the band index of
    // hourBands, so the two must agree.
    for (const Band& band : kBandTable) out += std::string("<th>") + band.name + "</th>";
    out += "<th>Total</th></tr></thead>\n<tbody>\n";
    std::array<long long, 6> sums{};
    for (std::size_t h = 0; h < f.hourBands.size(); ++h) {
        // Minutes since midnight of the first day, used to find the date. With a 21:00 start, hour
        // 2 gives 1380 and stays on the first day; hour 3 gives 1440 and is the first row of the
        // next.
        const long long minute = static_cast<long long>(h) * 60 + kContestStartMinuteOfDay;
        const Date day = firstDay + std::chrono::days(minute / (24 * 60));
        // clockOf adds the start of the contest itself, so it gets the plain hour offset and not
        // `minute`, which already includes it.
        out += "<tr><td>" + isoDate(day) + " " + clockOf(static_cast<long long>(h) * 60) + "</td>";
        long long total = 0;
        for (std::size_t b = 0; b < 6; ++b) {
            const long long n = f.hourBands[h][b];
            sums[b] += n;
            total += n;
            // Zeros are left blank in the hour rows so that the busy hours stand out; the total
            // row writes them.
            out += "<td>" + (n ? num(n) : std::string()) + "</td>";
        }
        out += "<td>" + (total ? num(total) : std::string()) + "</td></tr>\n";
    }
    long long all = 0;
    out += "<tr class=\"total\"><td>Total</td>";
    for (long long n : sums) {
        all += n;
        out += "<td>" + num(n) + "</td>";
    }
    out += "<td>" + num(all) + "</td></tr>\n</tbody></table></div>\n";
}

void sectionGrid(std::string& out, const ExportLog& log, const ReportFigures& f) {
    out += "<ul class=\"sections\">\n";
    for (const SectionFirst& s : f.sections) {
        // An unworked section still has contact 0 and band 0 from its defaults, so it must be
        // handled before these are read, or it would show the log's first contact.
        if (!s.worked) {
            out += "<li class=\"missing\" title=\"" + escapeHtml(s.abbrev) + ": not worked\">" +
                   escapeHtml(s.abbrev) + "</li>\n";
            continue;
        }
        const ExportContact& c = log.contacts[s.contact];
        out += "<li class=\"b" + num(s.band) + "\" title=\"" + escapeHtml(s.abbrev) + ": " +
               escapeHtml(trim(c.record.callsign())) + " on " + kBandTable[s.band].name + " at " +
               placed(c.when) + "\">" + escapeHtml(s.abbrev) + "</li>\n";
    }
    out += "</ul>\n";
}

// A station's log: each node's contacts, those that count, and its first and last.
void nodeTable(std::string& out, const ExportLog& log) {
    const std::vector<NodeCount> counts = countByNode(log);
    // These point into log.contacts and hold only while the log is left unchanged.
    std::vector<const ExportContact*> first(counts.size(), nullptr), last(counts.size(), nullptr);
    for (const ExportContact& contact : log.contacts) {
        // A contact whose node has no row in the counts gives no first or last time; without this
        // test it would index past the vectors.
        if (contact.node >= counts.size()) continue;
        // The first is set once and the last is overwritten each time, so both follow from the
        // order of the log.
        if (!first[contact.node]) first[contact.node] = &contact;
        last[contact.node] = &contact;
    }
    out +=
        "<div class=\"scroll\"><table id=\"nodes\">\n<thead><tr><th>Node</th><th>Contacts</th>"
        "<th>Valid</th><th>Share</th><th>First</th><th>Last</th></tr></thead>\n<tbody>\n";
    const long long all = static_cast<long long>(log.contacts.size());
    for (std::size_t k = 0; k < counts.size(); ++k) {
        // Percent rounded to the nearest whole by adding half the divisor: 2 of 3 is (200 + 1) / 3
        // = 67. Each row is rounded alone, so three equal nodes show 33 each and 99 together. The
        // share is of all contacts, duplicates included.
        const long long share = all == 0 ? 0 : (counts[k].contacts * 100 + all / 2) / all;
        out += "<tr><th>" + escapeHtml(nodeLabel(log, k)) + "</th><td>" + num(counts[k].contacts) +
               "</td><td>" + num(counts[k].valid) + "</td><td>" + num(share) + "%</td><td>" +
               (first[k] ? placed(first[k]->when) : "") + "</td><td>" +
               (last[k] ? placed(last[k]->when) : "") + "</td></tr>\n";
    }
    out += "</tbody></table></div>\n";
}

// The contacts of each operator named, and of each node's contacts that name none.
void operatorTable(std::string& out, const ExportLog& log) {
    const std::vector<OperatorCount> rows = countByOperator(log);
    out +=
        "<div class=\"scroll\"><table id=\"operators\">\n<thead><tr><th>Operator</th>"
        "<th>Contacts</th><th>Valid</th><th>Share</th><th>First</th><th>Last</th></tr></thead>\n"
        "<tbody>\n";
    const long long all = static_cast<long long>(log.contacts.size());
    for (const OperatorCount& row : rows) {
        // Rounded as in nodeTable, with an empty log giving 0 rather than a division by zero.
        const long long share = all == 0 ? 0 : (row.count.contacts * 100 + all / 2) / all;
        // A row with `node` set stands for the contacts that name no operator. The label is joined
        // to its text before escaping, so it is escaped exactly once.
        out += "<tr><th>" + escapeHtml(row.node ? "none named (" + row.label + ")" : row.label) +
               "</th><td>" + num(row.count.contacts) + "</td><td>" + num(row.count.valid) +
               "</td><td>" + num(share) + "%</td><td>" +
               (row.first ? placed(row.first->when) : "") + "</td><td>" +
               (row.last ? placed(row.last->when) : "") + "</td></tr>\n";
    }
    out += "</tbody></table></div>\n";
}

}  // namespace

// Looks at each input character once, so the "&" of a reference it has just written is not escaped
// again. A second call would do so, turning "&amp;" into "&amp;amp;", so text must pass through
// here just once.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative; as unsigned they compare as
        // intended. The output is plain ASCII, and a letter of two UTF-8 bytes becomes two
        // replacement characters.
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // A control character or a byte of no known encoding would make the page
                // ill-formed: the replacement character stands in.
                if (byte < 0x20 || byte >= 0x7f)
                    out += "&#xFFFD;";
                else
                    out += ch;
        }
    }
    return out;
}

// A sliding window over contacts in time order: each contact in turn is the end, and `first` drops
// those that are too old, so both indexes only move forward. The length must be at least 1; then
// the contact at the end is inside its own window and `first` cannot pass `last`.
BestWindow bestWindow(const std::vector<TimedContact>& contacts, long long length) {
    BestWindow best;
    std::size_t first = 0;
    for (std::size_t last = 0; last < contacts.size(); ++last) {
        const long long end = contacts[last].sinceStart;
        while (contacts[first].sinceStart <= end - length) ++first;
        const auto n = static_cast<long long>(last - first + 1);
        // Only a larger count replaces the best, so the earliest of equal windows is kept. For
        // minutes 0, 30, 59 and 60 with a length of 60, the window ending at 59 has three
        // contacts; the one ending at 60 has lost minute 0 and also has three, so 59 stays.
        if (n > best.contacts) best = {n, end};
    }
    return best;
}

// Computes all the derived figures in a few passes over the log. The last pass counts the log
// again from its first contact, because the running score and the first contact of a section
// depend on what came before.
ReportFigures reportFigures(const ExportLog& log, const SectionTable& sections) {
    ReportFigures f;
    const std::vector<TimedContact> timed = timedContacts(log);
    f.time = operatingTime(timed);
    f.best60 = bestWindow(timed, 60);
    f.best10 = bestWindow(timed, 10);

    long long lastMinute = 0;
    for (const TimedContact& t : timed) lastMinute = std::max(lastMinute, t.sinceStart);
    // At least the 30 hours of the contest, so quiet hours still get a row. A last contact at
    // minute 1810 makes it 1810 / 60 + 1 = 31, which gives that contact a row of its own.
    const auto hours = static_cast<std::size_t>(std::max<long long>(30, lastMinute / 60 + 1));
    f.hourBands.assign(hours, {});
    // A contact placed before the start is counted in hour 0, as a negative minute would otherwise
    // become a huge index.
    for (const ExportContact& c : log.contacts)
        ++f.hourBands[static_cast<std::size_t>(
            std::max(0LL, static_cast<long long>(c.when.sinceStart)) / 60)]
                     [static_cast<std::size_t>(c.band)];

    // The table counts its rows from 1 and the vector from 0, so row r is found at r - 1 further
    // down.
    for (std::size_t i = 1; i <= sections.size(); ++i)
        f.sections.push_back({trim(sections.at(i).abbrev), sections.at(i).callArea});
    // The duplicates are the log's own, found as it was read: a set of every call again would
    // cost more than the rest of the page's figures.
    LogRecount recount(sections);
    f.runningScore.reserve(log.contacts.size());
    for (std::size_t i = 0; i < log.contacts.size(); ++i) {
        // Each contact must be added, duplicates too and in log order, since the recount carries
        // its state from one to the next.
        const CountedContact counted =
            recount.add(log.contacts[i].record, log.contacts[i].duplicate);
        // Set for the contact that brings a section in, so later contacts with the same section
        // leave the entry alone.
        if (counted.newMultiplier) {
            SectionFirst& s = f.sections[counted.sectionRow - 1];
            s.worked = true;
            s.band = log.contacts[i].band;
            s.contact = i;
        }
        // Stored for duplicates as well, which keeps entry i paired with contact i as runningLines
        // expects.
        f.runningScore.push_back(recount.score());
    }
    return f;
}

std::string formatReport(const std::string& logName, const ExportLog& log,
                         const SectionTable& sections, Date firstDay) {
    const ReportFigures f = reportFigures(log, sections);
    // Escaped here once and then used as it is in both the title and the heading. A log without
    // its own call is shown under its file name.
    const std::string call = escapeHtml(log.ownCall.empty() ? logName : log.ownCall);
    std::string out;
    out.reserve(64 * 1024);
    out +=
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
        "<title>" +
        call + ": ARRL Sweepstakes " + isoDate(firstDay) + "</title>\n<style>" + kStyle +
        "</style>\n</head>\n<body>\n";
    // Thirty hours from 2100 on the first day end at 0300 two days later, hence the two days
    // added.
    out += "<h1>" + call + ": ARRL Sweepstakes</h1>\n<p class=\"sub\">Log " + escapeHtml(logName) +
           ", " + isoDate(firstDay) + " 2100 to " + isoDate(firstDay + std::chrono::days(2)) +
           " 0300 UTC";
    if (!log.ownPrecedence.empty() || !log.ownSection.empty())
        out += "; sent " + escapeHtml(trim(log.ownPrecedence)) + " " +
               escapeHtml(trim(log.ownCheck)) + " " + escapeHtml(trim(log.ownSection));
    out += "</p>\n";

    // Writes the value and the note unescaped, which lets window pass a character reference for
    // its dash; text from the log would have to be escaped by the caller.
    auto figure = [&out](const char* id, const char* label, const std::string& value,
                         const std::string& note) {
        out += std::string("<div><dt>") + label + "</dt><dd id=\"" + id + "\">" + value +
               (note.empty() ? "" : " <small>" + note + "</small>") + "</dd></div>\n";
    };
    // The window's minutes (end - length, end], written as the clock from its first minute
    // to the end of its last.
    auto window = [](const BestWindow& best, long long length) {
        if (best.contacts == 0) return std::string();
        // With a length of 60 and the last minute 59, this runs from minute 0 to minute 60 and
        // reads 2100 to 2200.
        return clockOf(best.endMinute - length + 1) + "&#8211;" + clockOf(best.endMinute + 1);
    };
    out += "<dl class=\"figures\">\n";
    figure("contacts", "Contacts", num(static_cast<long long>(log.contacts.size())),
           log.duplicates ? num(log.duplicates) + " dupes" : "");
    figure("sections", "Sections", num(log.multiplierCount),
           "of " + num(static_cast<long long>(sections.size())));
    figure("score", "Score", num(log.score), "");
    figure("operating", "Operating time", hoursMinutes(f.time.minutes), "of 24:00");
    figure("best60", "Best 60 minutes", num(f.best60.contacts), window(f.best60, 60));
    figure("best10", "Best 10 minutes", num(f.best10.contacts), window(f.best10, 10));
    out += "</dl>\n";

    out += "<section>\n<h2>Contacts per hour</h2>\n";
    hourlyBars(out, f);
    bandLegend(out);
    out += "</section>\n<section>\n<h2>Contacts and score</h2>\n";
    runningLines(out, log, f);
    out += "</section>\n<section>\n<h2>Operating time</h2>\n<p>" + hoursMinutes(f.time.minutes) +
           " of the 24:00 allowed";
    // Exactly 24 hours is within the limit; 1500 minutes adds "1:00 over the limit".
    if (f.time.minutes > kOperatingLimitMinutes)
        out += ": " + hoursMinutes(f.time.minutes - kOperatingLimitMinutes) + " over the limit";
    out += ".</p>\n";
    timeline(out, log, f);
    offList(out, log, f);
    out += "</section>\n<section>\n<h2>Band by hour</h2>\n";
    bandTable(out, f, firstDay);
    out += "</section>\n<section>\n<h2>Sections</h2>\n<p>" + num(log.multiplierCount) + " of " +
           num(static_cast<long long>(sections.size())) +
           ", each in the colour of the band of its first contact.</p>\n";
    bandLegend(out);
    sectionGrid(out, log, f);
    out += "</section>\n";
    // The tables of nodes and operators appear only for logs that have such entries, so the page
    // of a single computer ends with the sections.
    if (!log.nodes.empty()) {
        out +=
            "<section>\n<h2>Nodes</h2>\n<p>The station's contacts by the computer that logged "
            "them.";
        if (log.operators.empty())
            out += " The contacts carry no operator's call, so they are counted per node.";
        out += "</p>\n";
        nodeTable(out, log);
        out += "</section>\n";
    }
    if (!log.operators.empty()) {
        out +=
            "<section>\n<h2>Operators</h2>\n<p>The contacts by the operator each node named "
            "when they were logged; those logged while a node named none are counted under "
            "that node.</p>\n";
        operatorTable(out, log);
        out += "</section>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace logvane
