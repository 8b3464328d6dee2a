#pragma once
// The real station network, through the NATS client library and JetStream: one stream per
// station log, records published with their id as the message id (stored once), and the stream
// read in order from where the node had reached. Everything that touches the network runs on
// threads of its own (see console/network.h): one reads the stream, one publishes and claims
// the moment it is asked to.

#include <memory>
#include <string>

#include "console/network.h"

namespace logvane {

// False when the program was built without the NATS client; a [network] table is then refused.
bool networkSupportBuilt();

// The stream's name for a station log: its letters and digits, upper-cased ("LOGVANE_K9XX").
std::string stationStreamName(const std::string& stationLog);

// The key-value bucket that holds the station's last claimed serial ("LOGVANE_K9XX_SERIAL").
std::string serialBucketName(const std::string& stationLog);

class NatsNetwork : public NetworkLink {
  public:
    // Ready to take records; nothing is sent before start().
    explicit NatsNetwork(NetworkSettings settings);
    // Stops the threads; waits at most for the network call in progress (a few seconds).
    ~NatsNetwork() override;
    NatsNetwork(const NatsNetwork&) = delete;
    NatsNetwork& operator=(const NatsNetwork&) = delete;

    void start(std::uint64_t sequence) override;
    void publish(OutgoingRecord record) override;
    void claimSerial(std::uint64_t above) override;
    NetworkNews take() override;
    int wakeDescriptor() override;

  private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace logvane
