/*
 * Plays a parsed Scenario in one loop that waits briefly for standard input, runs the steps that
 * are due, then polls every station. Open creates one Station per configured station and joins its
 * buses. Run then repeats until a stop request, a typed "q", or an end step after which every
 * station reports Idle. Advance walks the steps in order from next_, held back by busyUntil_ after
 * a wait and by rate floods that span many passes. Execute handles the runner's own steps, while
 * ExecuteAt updates the scenario's objects and queues telegrams on the stations.
 */
#include "ScenarioRunner.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <thread>

namespace plcsim {
namespace {

// How long one pass of the loop waits for standard input; the stations are polled between.
constexpr int kPassMs = 2;

// UTC wall-clock time with the year modulo 100 and the month counted from 1, the same layout
// ParseTime produces.
PlcTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {static_cast<uint8_t>(utc.tm_year % 100), static_cast<uint8_t>(utc.tm_mon + 1),
            static_cast<uint8_t>(utc.tm_mday),       static_cast<uint8_t>(utc.tm_hour),
            static_cast<uint8_t>(utc.tm_min),        static_cast<uint8_t>(utc.tm_sec)};
}

}  // namespace

ScenarioRunner::ScenarioRunner(Scenario scenario, TelegramLog& log, RunRequests& requests)
    : scenario_(std::move(scenario)), log_(log), requests_(requests) {}

int ScenarioRunner::Run() {
    if (!Open()) return 1;
    while (!requests_.bStop && !QuitTyped()) {
        if (requests_.bCounters) {
            // Cleared before printing, so a request that arrives during printing is kept for the
            // next pass.
            requests_.bCounters = 0;
            PrintCounters();
        }
        const Clock::time_point now = Clock::now();
        // Steps run before the stations are polled, so anything queued in this pass is polled in
        // the same pass.
        if (!Advance(now)) return 1;
        for (auto& station : stations_) station->Poll(now);
        // Checked only after an end step; stopping waits until every station is idle.
        if (bEnding_ && std::all_of(stations_.begin(), stations_.end(),
                                    [](const auto& station) { return station->Idle(); })) {
            break;
        }
    }
    PrintCounters();
    return 0;
}

// Stops at the first station whose folder or bus fails; stations already created stay in
// stations_.
bool ScenarioRunner::Open() {
    for (const StationConfig& config : scenario_.stations) {
        std::error_code folderError;
        // A path that exists but is not a folder makes create_directories return false without an
        // error code, which is reported as "not a folder".
        if (config.files && !std::filesystem::is_directory(*config.files) &&
            !std::filesystem::create_directories(*config.files, folderError)) {
            std::fprintf(stderr, "plcsim: station %u cannot make its files folder %s: %s\n",
                         config.address, config.files->c_str(),
                         folderError ? folderError.message().c_str() : "not a folder");
            return false;
        }
        stations_.push_back(std::make_unique<Station>(config, scenario_.objects, log_));
        for (const std::string& bus : config.buses) {
            std::string error;
            if (!stations_.back()->Join(bus, error)) {
                std::fprintf(stderr, "plcsim: station %u cannot join bus %s: %s\n", config.address,
                             bus.c_str(), error.c_str());
                return false;
            }
        }
    }
    return true;
}

// Runs every step that is already due in one call. A wait sets busyUntil_, which stops the loop on
// its next turn. A rate step keeps next_ in place while it is still sending. After end, bEnding_
// stops the loop, so later steps never run.
bool ScenarioRunner::Advance(Clock::time_point now) {
    while (!bEnding_ && next_ < scenario_.steps.size()) {
        if (now < busyUntil_) return true;
        const Step& step = scenario_.steps[next_];
        if (step.kind == StepKind::kRate) {
            Rate(step, now);
            if (bRating_) return true;
        } else if (!Execute(step, now)) {
            return false;
        }
        ++next_;
    }
    return true;
}

// Sends telegrams so that the total keeps pace with the elapsed time. For example, 50/s at 230 ms
// gives 230*50/1000+1 = 12 due, and the +1 sends the first telegram at once. The count caps the
// total.
void ScenarioRunner::Rate(const Step& step, Clock::time_point now) {
    if (!bRating_) {
        bRating_ = true;
        rateStart_ = now;
        cRateSent_ = 0;
    }
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - rateStart_).count();
    const uint64_t cDue = std::min<uint64_t>(
        step.count, static_cast<uint64_t>(elapsedMs) * step.perSecond / 1000 + 1);
    Station& station = StationAt(step.station);
    PlcObject& object = scenario_.objects.at(step.object);
    for (; cRateSent_ < cDue; ++cRateSent_) {
        // Each telegram carries a fresh value, stored back in the scenario's object, so later
        // steps see the last value sent.
        object.value = NextValue(object.bFloat, object.value);
        station.Queue(
            ValueTelegram(station.Head(kBlockValue), object.number, object.value, object.word));
    }
    // Clearing the flag lets Advance move past this rate step; the next rate step then starts a
    // new timing.
    if (cRateSent_ == step.count) bRating_ = false;
}

bool ScenarioRunner::Execute(const Step& step, Clock::time_point now) {
    switch (step.kind) {
        case StepKind::kWait:
            // A wait of 0 sets busyUntil_ to now, which does not hold Advance back.
            busyUntil_ = now + std::chrono::milliseconds(step.ms);
            return true;
        case StepKind::kCounters:
            PrintCounters();
            return true;
        case StepKind::kEnd:
            bEnding_ = true;
            return true;
        default:
            return ExecuteAt(StationAt(step.station), step);
    }
}

// Object steps change the scenario's copy of the object before queuing, so later steps and rate
// floods start from that state. A value or status step also replaces the object's word with the
// step's word, or with its default when word= was not given.
bool ScenarioRunner::ExecuteAt(Station& station, const Step& step) {
    const auto found = scenario_.objects.find(step.object);
    PlcObject* object = found != scenario_.objects.end() ? &found->second : nullptr;
    switch (step.kind) {
        case StepKind::kValue:
            object->value = step.value;
            object->word = step.word;
            station.Queue(ValueTelegram(station.Head(kBlockValue), object->number, object->value,
                                        object->word));
            break;
        case StepKind::kStatus:
            object->status = step.status;
            if (step.bHasValue) object->value = step.value;
            object->word = step.word;
            station.Queue(StatusTelegram(station.Head(kBlockStatus), object->number, object->status,
                                         object->value, object->word));
            break;
        case StepKind::kEvent:
            object->status = step.status;
            station.Queue(EventTelegram(station.Head(kBlockEvent), object->number, step.status));
            break;
        case StepKind::kLimit:
            object->limits[step.limit - 1] = step.value;
            station.Queue(LimitTelegram(station.Head(kBlockLimit), object->number, step.limit,
                                        step.value, step.word));
            break;
        case StepKind::kString:
            station.Queue(StringTelegram(station.Head(kBlockString), object->number, step.text));
            break;
        case StepKind::kTime:
            station.Queue(TimeTelegram(station.Head(kBlockTime, TG_TIME_BROADCAST),
                                       step.time.value_or(Now())));
            break;
        case StepKind::kAlive:
            station.Queue(AliveTelegram(station.Head(kBlockAlive), step.flag));
            break;
        case StepKind::kSend:
            station.Queue(step.bytes, true);
            break;
        case StepKind::kCut:
            station.Cut(step.text);
            break;
        case StepKind::kJoin: {
            std::string error;
            if (!station.Join(step.text, error)) {
                std::fprintf(stderr, "plcsim: station %u cannot join bus %s: %s\n",
                             station.Address(), step.text.c_str(), error.c_str());
                // A failed join ends the run, and Run then returns 1.
                return false;
            }
            break;
        }
        case StepKind::kFiles:
            station.SetFilesRule(step.files, step.value);
            break;
        case StepKind::kSilent:
        case StepKind::kAnswer:
            station.SetAnswering(step.kind == StepKind::kAnswer);
            break;
        default:  // the steps Execute and Rate take
            break;
    }
    return true;
}

// Steps name only stations of the scenario: the parser checks that.
Station& ScenarioRunner::StationAt(uint8_t ucAddress) {
    for (auto& station : stations_) {
        if (station->Address() == ucAddress) return *station;
    }
    // Falls back to the first station when no address matches.
    return *stations_.front();
}

// Prints one line per station, then flushes so that piped output appears at once.
void ScenarioRunner::PrintCounters() const {
    for (const auto& station : stations_) {
        const StationCounters& c = station->Counters();
        std::printf(
            "counters %u: sent %llu acknowledged %llu repeated %llu lost %llu received %llu "
            "written %llu\n",
            station->Address(), static_cast<unsigned long long>(c.sent),
            static_cast<unsigned long long>(c.acknowledged),
            static_cast<unsigned long long>(c.repeated), static_cast<unsigned long long>(c.lost),
            static_cast<unsigned long long>(c.received),
            static_cast<unsigned long long>(c.written));
    }
    std::fflush(stdout);
}

// Waits one pass for standard input; true when a line "q" came. End of input is not a stop:
// tests and demos run the tool with no input at all.
bool ScenarioRunner::QuitTyped() {
    // Once input has closed, each pass just sleeps so the loop keeps its pace.
    if (!bInputOpen_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassMs));
        return false;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, kPassMs) <= 0) return false;
    char buffer[256];
    const ssize_t cRead = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // An interrupted read counts as no input; any other error or end of input closes input for
    // good.
    if (cRead < 0 && errno == EINTR) return false;
    if (cRead <= 0) {
        bInputOpen_ = false;
        return false;
    }
    // Input is buffered across reads; each complete line is checked and then dropped, and a
    // partial line waits for its end.
    input_.append(buffer, static_cast<size_t>(cRead));
    for (size_t stEnd; (stEnd = input_.find('\n')) != std::string::npos;
         input_.erase(0, stEnd + 1)) {
        // Accepts "q" with or without a trailing carriage return; other lines are ignored.
        if (input_.compare(0, stEnd, "q") == 0 || input_.compare(0, stEnd, "q\r") == 0) return true;
    }
    return false;
}

}  // namespace plcsim
