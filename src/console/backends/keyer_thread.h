#pragma once
// The thread a real keyer does its I/O on. The program's calls only queue a command and
// return; the state and notes come back in a small struct copied under a mutex, and an
// eventfd wakes the program's key wait when they change.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/keyer.h"

namespace logvane {

class ThreadedKeyer : public Keyer {
  public:
    ~ThreadedKeyer() override;
    std::optional<std::string> send(const Transmission& message) override;
    void abort() override;
    void setSpeed(int wpm) override;
    KeyerNews takeNews() override;
    int wakeDescriptor() const override { return newsFd_; }

  protected:
    struct Command {
        enum Kind { Send, Abort, Speed, Stop } kind = Send;
        Transmission message;
        int wpm = 0;
    };
    // What a wait on the thread ended with: a command, or the descriptor being readable, or
    // neither (the time ran out).
    struct Wake {
        std::optional<Command> command;
        bool readable = false;
    };

    ThreadedKeyer();
    // A subclass starts the thread once it is whole and stops it before it is torn down.
    void startThread();
    void stopThread();

    // The thread's body: take commands with waitFor until a Stop command comes.
    virtual void run() = 0;
    // A reason the message cannot go out at all; asked on the program's thread, before
    // anything is queued.
    virtual std::optional<std::string> refusal(const Transmission& message) {
        (void)message;
        return std::nullopt;
    }

    // Waits at most `timeout` (negative: no limit) for the next command or for `fd` (when not
    // -1) to be readable; a waiting command is handed out first.
    Wake waitFor(std::chrono::milliseconds timeout, int fd = -1);
    // True when a command waits (a sound being played stops early for it).
    bool commandWaiting();
    // The message going out has ended; the state says so unless another one is queued.
    void ended();
    // A note for the operator.
    void note(std::string text);

    static std::int64_t nowMs();

  private:
    void push(Command command);
    void wakeProgram();

    std::mutex mutex_;
    std::deque<Command> commands_;
    KeyerNews news_;
    int commandFd_ = -1;  // readable while commands wait, for the thread's poll
    int newsFd_ = -1;     // readable while news waits, for the program's key wait
    std::thread thread_;
};

}  // namespace logvane
