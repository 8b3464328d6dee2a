// The manual pages' OPTIONS entries are written from the option tables: --check compares each
// page with its table (and each option's logvane.toml key with logvane.toml(5)), --write puts
// the table's entries into the pages. Both take the folder of the pages.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/option_table.h"
#include "export/export_options.h"
#include "session/options.h"

namespace {

using logvane::cli::OptionInfo;

struct Page {
    const char* file;
    std::vector<OptionInfo> infos;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's text before, inside and after the written entries; false when it has no markers.
bool splitPage(const std::string& page, std::string& before, std::string& inside,
               std::string& after) {
    const std::string begin = std::string(logvane::cli::kManBegin) + "\n";
    const std::string end = std::string(logvane::cli::kManEnd) + "\n";
    const std::size_t from = page.find(begin);
    const std::size_t to = page.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return false;
    before = page.substr(0, from + begin.size());
    inside = page.substr(from + begin.size(), to - from - begin.size());
    after = page.substr(to);
    return true;
}

// The words of the page's tag lines (".BR key ...") in the part for `table` ("" for the top).
bool pageDescribesKey(const std::string& page, std::string_view key) {
    std::string table, name(key);
    if (key.front() == '[') {
        return page.find(".SH " + name + "\n") != std::string::npos;
    }
    if (const std::size_t dot = key.find('.'); dot != std::string_view::npos) {
        table = "[" + std::string(key.substr(0, dot)) + "]";
        name = std::string(key.substr(dot + 1));
    }
    std::istringstream lines(page);
    std::string current;  // the table of the part being read; "" before the first table
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH [", 0) == 0) current = line.substr(4);
        if (current != table || line.rfind(".B", 0) != 0) continue;
        for (char& c : line)
            if (c == '"' || c == ',') c = ' ';
        std::istringstream words(line);
        std::string word;
        words >> word;  // the request
        while (words >> word)
            if (word == name) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "--check" && mode != "--write") {
        std::cerr << "usage: logvane_man_options --check|--write MANDIR\n";
        return 2;
    }
    const std::string folder = argv[2];
    const Page pages[] = {{"logvane.1", logvane::optionInfo()},
                          {"logvane-export.1", logvane::exportOptionInfo()}};
    const std::string configPage = readFile(folder + "/logvane.toml.5");
    int status = 0;
    for (const Page& page : pages) {
        const std::string path = folder + "/" + page.file;
        std::string before, inside, after;
        if (!splitPage(readFile(path), before, inside, after)) {
            std::cerr << path << ": no lines marked for the option table's entries\n";
            status = 1;
            continue;
        }
        const std::string entries = logvane::cli::manEntries(page.infos);
        if (mode == "--write") {
            std::ofstream(path, std::ios::binary) << before << entries << after;
        } else if (inside != entries) {
            std::cerr << path << ": the OPTIONS entries differ from the option table; write them "
                      << "with: logvane_man_options --write " << folder << "\n--- the page\n"
                      << inside << "--- the table\n"
                      << entries;
            status = 1;
        }
        for (const OptionInfo& info : page.infos)
            if (!info.configKey.empty() && !pageDescribesKey(configPage, info.configKey)) {
                std::cerr << folder << "/logvane.toml.5 does not describe " << info.configKey
                          << ", the key of " << info.name << "\n";
                status = 1;
            }
    }
    return status;
}
