/*
 * Maps the tables and keys of the station config onto the fields of ConfigValues, checking each
 * value as it is taken. readWholeFile drives it: the top-level keys first, then the tables of
 * kTables in their listed order, then the search for names nobody asked about. As only the first
 * problem is kept, this order decides which one is reported when a file has several. Fields the
 * file does not set stay empty, which keeps "not set" apart from false or an empty text.
 */
#include "config/config_tables.h"

namespace logvane::config {
namespace {

using TableFunction = void (*)(TableReader&, ConfigValues&);

// Pairs a table's name in the file with the function that fills its part of ConfigValues.
struct KnownTable {
    const char* name;
    TableFunction read;
};

// Every table the file may hold; any other is refused as unknown.
constexpr KnownTable kTables[] = {
    {"station", readStationTable},   {"keyer", readKeyerTable},
    {"messages", readMessagesTable}, {"voice", readVoiceTable},
    {"radio", readRadioTable},       {"entry", readEntryTable},
    {"network", readNetworkTable},   {"score_post", readScorePostTable},
};

}  // namespace

// After a refusal the remaining getters return nothing, so the function needs no early return.
void readTopLevel(TableReader& table, ConfigValues& values) {
    values.rules = table.choice("rules", {"1990", "current"});
    values.sections = table.choice("sections", {"1990", "current"});
    values.utcOffset = table.choice("utc_offset", {"system"});
    values.mute = table.flag("mute");
    // An empty text passes the getter, so it is refused here rather than stored as a path.
    if (std::optional<std::string> printer = table.text("printer")) {
        if (printer->empty())
            table.refuse("printer", "needs a file or device path");
        else
            values.printer = printer;
    }
    if (std::optional<std::string> history = table.text("history")) {
        if (history->empty())
            table.refuse("history", "needs a file name");
        else
            values.history = history;
    }
    // scp = true (the default list), false, or the name of a list.
    if (table.kindOf("scp") == "a text") {
        // The text may still be missing here, when it was refused or an earlier problem exists;
        // both branches below test for that.
        std::optional<std::string> file = table.text("scp");
        if (file && file->empty()) {
            table.refuse("scp", "needs a file name, or true");
        } else if (file) {
            // Naming a list also switches the feature on, so scp = "calls.txt" sets both fields.
            values.scp = true;
            values.scpFile = file;
        }
    } else if (!table.kindOf("scp").empty() && table.kindOf("scp") != "true or false") {
        // Reached for a number, a list and the like; refuse() works without the key having been
        // asked for.
        table.refuse("scp", "expected true, false or a file name, not " + table.kindOf("scp"));
    } else {
        // Covers true, false and an absent key, which leaves the field empty.
        values.scp = table.flag("scp");
    }
}

void readStationTable(TableReader& table, ConfigValues& values) {
    StationTable& station = values.station;
    station.operatorCalls = table.words("operator_calls");
    // Any case is accepted and capitals are stored: power = "qrp" becomes "QRP".
    station.power = table.choice("power", {"HIGH", "LOW", "QRP"}, true);
    station.operator_ = table.choice("operator", {"SINGLE-OP", "MULTI-OP", "CHECKLOG"}, true);
    station.assisted = table.choice("assisted", {"ASSISTED", "NON-ASSISTED"}, true);
    station.name = table.text("name");
    station.email = table.text("email");
    station.club = table.text("club");
    // Keeps the line beside the text, because the reader that knows it is gone once the table
    // ends. lineOf() is asked only after the key is known to be set, so it gives that key's line.
    auto onLine = [&table](std::string_view key) -> std::optional<TextOnLine> {
        std::optional<std::string> text = table.text(key);
        if (!text) return std::nullopt;
        return TextOnLine{*text, table.lineOf(key)};
    };
    station.call = onLine("call");
    station.precedence = onLine("precedence");
    station.check = onLine("check");
    station.section = onLine("section");
}

void readRadioTable(TableReader& table, ConfigValues& values) {
    RadioTable& radio = values.radio;
    // Set even for an empty [radio], since this function runs only when the file has the table.
    radio.present = true;
    // The upper limit fits a 32-bit int, so the cast below cannot lose digits.
    if (std::optional<std::int64_t> model = table.number("model", 1, 999999999))
        radio.model = static_cast<int>(*model);
    if (std::optional<std::string> port = table.text("port")) {
        if (port->empty())
            table.refuse("port", "needs a serial device or HOST:PORT");
        else
            radio.port = port;
    }
    if (std::optional<std::int64_t> speed = table.number("speed", 1, 999999999))
        radio.speed = static_cast<int>(*speed);
}

void readEntryTable(TableReader& table, ConfigValues& values) {
    values.entry.enterLogs = table.flag("enter_logs");
    values.entry.historyFill = table.flag("history_fill");
}

void readWholeFile(const TableReader::Source& root, ConfigValues& values,
                   std::optional<ConfigProblem>& problem) {
    // This reader has no name, so keys of the top level are reported without a prefix.
    TableReader top(root, "", problem);
    readTopLevel(top, values);
    // A table missing from the file is skipped but still counts as asked for. A problem in
    // [station] is reported ahead of one in [radio], even if [radio] comes first in the file.
    for (const KnownTable& known : kTables)
        top.table(known.name, [&](TableReader& table) { known.read(table, values); });
    // Has to come last: run before the loop, it would refuse the known tables as unknown.
    top.finish();
}

}  // namespace logvane::config
