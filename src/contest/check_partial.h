#pragma once
// Check partial: the known call signs that contain the fragment of a call being typed, from a
// master list of calls and from the log itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/log_model.h"

namespace logvane {

// Where Debian's hamradio-files package installs its master list of calls.
constexpr std::string_view kDefaultCheckPartialPath = "/usr/share/hamradio-files/MASTER.SCP";

// Fragments shorter than this match nothing: two characters would match thousands of calls.
constexpr std::size_t kShortestFragment = 3;

// A master list of call signs with an index of their three-character pieces, so that a lookup
// reads only the calls that share the fragment's rarest piece, not the whole list.
class CheckPartial {
  public:
    // Reads a MASTER.SCP-style text: one call a line (LF or CR LF), blanks around it trimmed,
    // letters raised; empty lines and lines starting with "#" are skipped. Calls are kept in
    // alphabetical sequence, each once.
    static CheckPartial fromText(std::string_view text);

    // Number of distinct calls.
    std::size_t size() const { return calls_.size(); }

    // True when the list holds exactly `call` (in capitals).
    bool contains(std::string_view call) const;

    // Up to `limit` calls that contain `fragment`, in alphabetical sequence. Nothing for a
    // fragment shorter than kShortestFragment. The views stay valid as long as this list.
    std::vector<std::string_view> containing(std::string_view fragment, std::size_t limit) const;

  private:
    struct Call {
        std::uint32_t start, length;  // in text_
    };
    std::string_view call(std::size_t index) const {
        return std::string_view(text_).substr(calls_[index].start, calls_[index].length);
    }

    std::string text_;                       // the calls, one after another
    std::vector<Call> calls_;                // sorted by their text
    std::vector<std::uint32_t> pieceStart_;  // per piece: its first entry in postings_
    std::vector<std::uint32_t> postings_;    // call indexes, ascending within each piece
};

// The part of the received line that check partial looks up: its last token, or empty when the
// line ends in a blank or that token is shorter than kShortestFragment.
std::string_view checkPartialFragment(std::string_view line);

// The calls to show for `fragment`: first those in the log (trimmed, each once, in log
// sequence), then those of the list that are not in the log (nullptr for no list), at most
// `limit` of each.
struct PartialMatches {
    std::vector<std::string> inLog;
    std::vector<std::string> inList;
};
PartialMatches findPartialMatches(std::string_view fragment, const QsoLog& log,
                                  const CheckPartial* list, std::size_t limit);

}  // namespace logvane
