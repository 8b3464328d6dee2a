#include "storage/file_system.h"

#include <fstream>
#include <sstream>

namespace logvane {
namespace {

class PosixFileSystem : public FileSystem {
public:
    std::optional<std::string> readFile(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool canRead(const std::string& path) override { return std::ifstream(path).good(); }
};

}  // namespace

FileSystem& realFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace logvane
