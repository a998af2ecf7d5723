// Plays a scenario: opens its stations, runs its steps in order while the stations answer, and
// ends at "end" (once every station's telegrams are through), on a stop request or on "q".
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Scenario.h"
#include "Station.h"
#include "TelegramLog.h"

namespace plcsim {

// Set from signal handlers: end the run, print the counters.
struct RunRequests {
    volatile std::sig_atomic_t bStop = 0;
    volatile std::sig_atomic_t bCounters = 0;
};

class ScenarioRunner {
public:
    ScenarioRunner(Scenario scenario, TelegramLog& log, RunRequests& requests);

    // 0 when the scenario ended or was stopped, 1 when a bus could not be opened (the reason on
    // standard error).
    int Run();

private:
    using Clock = Station::Clock;

    bool Open();
    // Runs the steps that are due; false when a step failed for good.
    bool Advance(Clock::time_point now);
    bool Execute(const Step& step, Clock::time_point now);
    bool ExecuteAt(Station& station, const Step& step);
    void Rate(const Step& step, Clock::time_point now);
    Station& StationAt(uint8_t ucAddress);
    void PrintCounters() const;
    bool QuitTyped();

    Scenario scenario_;
    TelegramLog& log_;
    RunRequests& requests_;
    std::vector<std::unique_ptr<Station>> stations_;
    size_t next_ = 0;                // the next step
    Clock::time_point busyUntil_{};  // a wait in progress
    Clock::time_point rateStart_{};  // a flood in progress
    uint32_t cRateSent_ = 0;
    bool bRating_ = false;
    bool bEnding_ = false;
    bool bInputOpen_ = true;
    std::string input_;
};

}  // namespace plcsim
