// A PulseAudio server of a test's own (tests/support/pulse-server.sh), so that
// killing it touches no other test. PULSE_SERVER points to it from start()
// on. The test's target defines TUNEBRIX_SOURCE_DIR.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tunebrix::testing_support {

class PrivatePulseServer {
  public:
    explicit PrivatePulseServer(std::filesystem::path dir) : dir_(std::move(dir)) {}
    ~PrivatePulseServer() {
        // A server that cannot be stopped has nothing left to tell a test.
        [[maybe_unused]] const int stopped = std::system(
            ("'" + Script() + "' stop '" + dir_.string() + "' >/dev/null 2>&1").c_str());
    }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // False when no server could be started here.
    bool Start() {
        std::string address;
        if (FILE* pipe =
                ::popen(("'" + Script() + "' start '" + dir_.string() + "'").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) address += buffer;
            if (::pclose(pipe) != 0) address.clear();
        }
        while (!address.empty() && address.back() == '\n') address.pop_back();
        if (address.empty()) return false;
        ::setenv("PULSE_SERVER", address.c_str(), 1);
        pids_.clear();
        for (const char* name : {"pid", "pids"}) {  // PulseAudio, or PipeWire's processes
            std::ifstream in(dir_ / name);
            for (pid_t pid = 0; in >> pid;) pids_.push_back(pid);
        }
        return !pids_.empty();
    }

    // Kills the server outright and returns once it is gone.
    void Kill() {
        for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_) {
            while (Runs(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pids_.clear();
    }

  private:
    static std::string Script() {
        return (std::filesystem::path(TUNEBRIX_SOURCE_DIR) / "tests/support/pulse-server.sh")
            .string();
    }
    static bool Runs(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }

    std::filesystem::path dir_;
    std::vector<pid_t> pids_;
};

}  // namespace tunebrix::testing_support
