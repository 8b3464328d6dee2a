#pragma once
// The loader's progress as the operator sees it: the log's name and two counters on row 24.

#include "console/console_services.h"
#include "storage/loader.h"

namespace logvane {

class ScreenLoadProgress : public LoadProgress {
  public:
    explicit ScreenLoadProgress(ConsoleServices& console) : console_(console) {}
    void startReading(const std::string& logName) override;
    void startScoring() override;
    // Only when the screen is about to be shown: a counter nobody would see is not written.
    bool countDue() override { return console_.presentDue(); }
    void reading(long long serial) override;
    void scoring(long long record) override;

  private:
    ConsoleServices& console_;
};

}  // namespace logvane
