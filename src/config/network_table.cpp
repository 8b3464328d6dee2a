#include <cctype>

#include "config/config_tables.h"
#include "contest/exchange_parser.h"
#include "contest/log_model.h"

namespace logvane::config {
namespace {

// A server is named with its scheme, so a typo like "10.0.0.5:4222" is caught here and not
// taken for a host name by the client library.
bool serverAddress(const std::string& server) {
    for (const char* scheme : {"nats://", "tls://"})
        if (server.starts_with(scheme) && server.size() > std::string_view(scheme).size())
            return true;
    return false;
}

}  // namespace

void readNetworkTable(TableReader& table, ConfigValues& values) {
    NetworkTable& network = values.network;
    network.present = true;
    if (std::optional<std::vector<std::string>> servers = table.words("servers")) {
        if (servers->empty()) table.refuse("servers", "needs at least one server");
        for (const std::string& server : *servers) {
            if (!serverAddress(server)) {
                table.refuse("servers",
                             "takes nats://HOST:PORT or tls://HOST:PORT, not \"" + server + "\"");
                return;
            }
        }
        network.servers = *servers;
    } else if (!table.failed()) {
        table.refuse("servers", "is needed in [network]: the station's NATS servers");
    }
    if (table.failed()) return;
    // The node's name goes into every record and onto the screen: short, letters and digits.
    if (std::optional<std::string> node = table.text("node")) {
        bool plain = !node->empty() && node->size() <= 8;
        for (char& c : *node) {
            plain = plain && std::isalnum(static_cast<unsigned char>(c));
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (plain)
            network.node = node;
        else
            table.refuse("node", "takes 1 to 8 letters and digits");
    } else if (!table.failed()) {
        table.refuse("node", "is needed in [network]: this computer's name in the station");
    }
    if (table.failed()) return;
    // The file's name may be said; what is in it never is.
    if (std::optional<std::string> credentials = table.text("credentials")) {
        if (credentials->empty())
            table.refuse("credentials", "needs a credentials file name");
        else
            network.credentials = credentials;
    }
    network.tls = table.flag("tls");
    // Who logs at this computer: kept with each contact it logs, for the counts per operator.
    if (std::optional<std::string> call = table.text("operator_call")) {
        const std::string upper = upperCased(*call);
        if (operatorCallAcceptable(upper))
            network.operatorCall = upper;
        else
            table.refuse("operator_call", "\"" + *call + "\" " + kOperatorCallNeeds);
    }
}

}  // namespace logvane::config
