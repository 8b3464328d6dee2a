/*
 * Builds a searchable list of calls from text and finds the calls that hold a typed fragment.
 * fromText puts all calls into one string, sorts the entries that point into it and drops
 * duplicates, then lays the index out as two arrays: the postings, and where each piece's stretch
 * of them begins. containing narrows its search with that index, while findPartialMatches scans
 * the log first and then asks the list. Postings hold positions in the sorted entries, so the
 * entries must not be reordered once the index stands.
 */
#include "contest/check_partial.h"

#include <algorithm>
#include <limits>

namespace logvane {
namespace {

// Call signs use letters, digits and "/"; anything else shares one symbol and is told apart
// when the candidates are compared in full.
constexpr std::size_t kSymbols = 38;
constexpr std::size_t kPieces = kSymbols * kSymbols * kSymbols;

std::size_t symbol(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::size_t>(c - 'A');
    if (c >= '0' && c <= '9') return 26 + static_cast<std::size_t>(c - '0');
    return c == '/' ? 36 : 37;
}

// Reads three symbols as the digits of a base 38 number, which gives each triple its own slot
// below kPieces: "K1A" is (10 * 38 + 27) * 38 + 0 = 15466. The caller makes sure that at + 2 is
// still inside the text.
std::size_t piece(std::string_view text, std::size_t at) {
    return (symbol(text[at]) * kSymbols + symbol(text[at + 1])) * kSymbols + symbol(text[at + 2]);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == text.npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

CheckPartial CheckPartial::fromText(std::string_view text) {
    CheckPartial list;
    list.text_.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == text.npos) end = text.size();
        const std::string_view line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#') continue;
        // The start is taken before the letters are appended, so it points at the first of them.
        // Offsets, unlike views, stay right when the list and its string are moved.
        list.calls_.push_back({static_cast<std::uint32_t>(list.text_.size()),
                               static_cast<std::uint32_t>(line.size())});
        for (char c : line) list.text_.push_back(upper(c));
    }
    auto view = [&list](const Call& c) {
        return std::string_view(list.text_).substr(c.start, c.length);
    };
    std::sort(list.calls_.begin(), list.calls_.end(),
              [&](const Call& a, const Call& b) { return view(a) < view(b); });
    // unique drops only neighbours, so it needs the sort above. The letters of a dropped duplicate
    // stay in text_ with no entry pointing at them.
    list.calls_.erase(std::unique(list.calls_.begin(), list.calls_.end(),
                                  [&](const Call& a, const Call& b) { return view(a) == view(b); }),
                      list.calls_.end());

    // Two passes over the calls: count each piece's calls, then place them. A call holding a
    // piece twice is entered once, so that no lookup reports it twice.
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // Holds per piece the last call entered for it: "AAAA" has "AAA" at 0 and at 1, and the second
    // is passed over.
    std::vector<std::uint32_t> lastCall(kPieces, kNone);
    std::vector<std::uint32_t> count(kPieces + 1, 0);
    auto forEachPiece = [&](auto&& action) {
        for (std::uint32_t i = 0; i < list.calls_.size(); ++i) {
            const std::string_view call = list.call(i);
            for (std::size_t at = 0; at + kShortestFragment <= call.size(); ++at) {
                const std::size_t p = piece(call, at);
                if (lastCall[p] == i) continue;
                lastCall[p] = i;
                action(p, i);
            }
        }
    };
    forEachPiece([&](std::size_t p, std::uint32_t) { ++count[p + 1]; });
    // Counts were entered one slot up, so after this running sum count[p] is where piece p starts
    // and count[kPieces] is the total: counts 2, 0, 3 give starts 0, 2, 2 and total 5.
    for (std::size_t p = 0; p < kPieces; ++p) count[p + 1] += count[p];
    // Copied before the second pass, which uses count as write positions and moves each one on to
    // the end of its piece.
    list.pieceStart_ = count;
    list.postings_.resize(count[kPieces]);
    // Without this reset a piece held by a single call would still carry that call's index, and
    // the second pass would skip it.
    std::fill(lastCall.begin(), lastCall.end(), kNone);
    forEachPiece([&](std::size_t p, std::uint32_t i) { list.postings_[count[p]++] = i; });
    return list;
}

bool CheckPartial::contains(std::string_view wanted) const {
    const auto found = std::lower_bound(
        calls_.begin(), calls_.end(), wanted, [this](const Call& entry, std::string_view text) {
            return std::string_view(text_).substr(entry.start, entry.length) < text;
        });
    return found != calls_.end() &&
           std::string_view(text_).substr(found->start, found->length) == wanted;
}

std::vector<std::string_view> CheckPartial::containing(std::string_view fragment,
                                                       std::size_t limit) const {
    std::vector<std::string_view> found;
    // A default-made list has no pieceStart_ slots to read, hence the last test.
    if (fragment.size() < kShortestFragment || limit == 0 || pieceStart_.empty()) return found;
    std::string wanted(fragment);
    for (char& c : wanted) c = upper(c);

    // Every match holds each piece of the fragment, so the rarest piece's calls are enough.
    std::size_t rarest = piece(wanted, 0);
    for (std::size_t at = 1; at + kShortestFragment <= wanted.size(); ++at) {
        const std::size_t p = piece(wanted, at);
        if (pieceStart_[p + 1] - pieceStart_[p] < pieceStart_[rarest + 1] - pieceStart_[rarest])
            rarest = p;
    }
    for (std::uint32_t k = pieceStart_[rarest]; k < pieceStart_[rarest + 1]; ++k) {
        const std::string_view candidate = call(postings_[k]);
        // Sharing a piece does not prove a match: the rest may differ, and symbol 37 stands for
        // many characters.
        if (candidate.find(wanted) == candidate.npos) continue;
        found.push_back(candidate);
        if (found.size() == limit) break;
    }
    return found;
}

std::string_view checkPartialFragment(std::string_view line) {
    // With a blank at the very end, blank + 1 equals the size and substr gives an empty token,
    // which the length test below turns away.
    const std::size_t blank = line.find_last_of(" \t");
    const std::string_view last = blank == line.npos ? line : line.substr(blank + 1);
    return last.size() < kShortestFragment ? std::string_view{} : last;
}

PartialMatches findPartialMatches(std::string_view fragment, const QsoLog& log,
                                  const CheckPartial* list, std::size_t limit) {
    PartialMatches matches;
    if (fragment.size() < kShortestFragment) return matches;
    std::string wanted(fragment);
    for (char& c : wanted) c = upper(c);

    auto inLog = [&](std::string_view call) {
        return std::find(matches.inLog.begin(), matches.inLog.end(), call) != matches.inLog.end();
    };
    for (const QsoRecord& record : log.records()) {
        if (matches.inLog.size() == limit) break;
        const std::string_view call = trimmed(record.callsign());
        if (call.find(wanted) != call.npos && !inLog(call)) matches.inLog.emplace_back(call);
    }
    if (!list) return matches;
    // A logged call is skipped here even when the log part was already full.
    for (std::string_view call : list->containing(wanted, limit + log.size())) {
        // The request above asks for log.size() calls more than the limit, so that logged calls
        // skipped here do not use up the places of others.
        if (matches.inList.size() == limit) break;
        if (!log.containsCall(call)) matches.inList.emplace_back(call);
    }
    return matches;
}

}  // namespace logvane
