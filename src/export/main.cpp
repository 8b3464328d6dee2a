// logvane-export: the real file system, streams and clock around runExport.

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "export/run_export.h"

int main(int argc, char** argv) {
    return logvane::runExport(std::vector<std::string>(argv + 1, argv + argc),
                              logvane::realFileSystem(), std::cout, std::cerr,
                              std::chrono::system_clock::now());
}
