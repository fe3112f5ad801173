#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/ChildDaemon.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

extern char** environ;

namespace kvr::testing {

// A private PulseAudio server for one test: started as our child with its runtime files in a temporary
// folder, reached through PULSE_SERVER while it lives. Its sinks are null sinks of float32le at 48 kHz,
// stereo unless asked otherwise, whose monitors return exactly what was played.
class PulseServer {
public:
    static constexpr int kRate = 48000;

    // One null sink per name, loaded in order; the first is the server's default.
    explicit PulseServer(const std::vector<std::string>& sinks = {"kvr_speakers"})
        : address_("unix:" + (dir_ / "native").string()),
          env_("PULSE_SERVER", address_),
          daemon_(Command(sinks), /*quiet=*/true) {}

    bool running() const { return !daemon_.readyLine().empty(); }
    const std::string& address() const { return address_; }

    // Runs pactl against this server: its standard output, or nullopt when it failed.
    static std::optional<std::string> Pactl(const std::vector<std::string>& args) {
        std::vector<std::string> command{"pactl"};
        command.insert(command.end(), args.begin(), args.end());
        return Capture(command);
    }

    // Loads one more null sink; its module index, or -1.
    int LoadNullSink(const std::string& name, const std::string& description = {}, int channels = 2) const {
        const std::optional<std::string> index =
            Pactl({"load-module", "module-null-sink", "sink_name=" + name, "format=float32le",
                   "rate=" + std::to_string(kRate), "channels=" + std::to_string(channels),
                   "sink_properties=device.description=" + (description.empty() ? name : description)});
        return index && !index->empty() ? std::stoi(*index) : -1;
    }

    // The name of the sink with that index, or "".
    static std::string SinkName(int index) {
        for (const auto& [sinkIndex, name] : Sinks()) {
            if (sinkIndex == index) return name;
        }
        return {};
    }

    // Records a source as raw float32le stereo at 48 kHz into a file until destroyed; the recording
    // stream exists once this returns a running recorder.
    std::unique_ptr<ChildDaemon> Record(const std::string& source, const std::filesystem::path& file) const {
        return std::make_unique<ChildDaemon>(
            std::vector<std::string>{
                "sh", "-c",
                "(until pactl list short source-outputs | grep -q .; do sleep .05; done; echo ready >&3) & "
                "exec parec --raw --format=float32le --rate=48000 --channels=2 -d \"$0\" > \"$1\"",
                source, file.string()},
            /*quiet=*/true);
    }

private:
    std::vector<std::string> Command(const std::vector<std::string>& sinks) const {
        // The server announces readiness once a client can talk to it.
        std::vector<std::string> command{
            "sh", "-c",
            "export HOME=\"$0\" XDG_RUNTIME_DIR=\"$0\"; "
            "(until pactl info >/dev/null 2>&1; do sleep .05; done; " +
                (sinks.empty() ? std::string() : "pactl set-default-sink " + sinks.front() + "; ") +
                "echo ready >&3) & exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes "
                "\"$@\"",
            dir_.path().string(),
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + (dir_ / "native").string()};
        for (const std::string& sink : sinks) {
            command.push_back("--load=module-null-sink sink_name=" + sink +
                              " format=float32le rate=" + std::to_string(kRate) +
                              " channels=2 sink_properties=device.description=" + sink);
        }
        return command;
    }

    static std::vector<std::pair<int, std::string>> Sinks() {
        std::vector<std::pair<int, std::string>> sinks;
        std::istringstream lines(Pactl({"list", "short", "sinks"}).value_or(""));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            int index = -1;
            std::string name;
            if (fields >> index >> name) sinks.emplace_back(index, name);
        }
        return sinks;
    }

    static std::optional<std::string> Capture(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string text;
        if (spawned == 0) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
                text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        if (spawned != 0) return std::nullopt;
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    TempDir dir_;
    std::string address_;
    ScopedEnv env_;
    ChildDaemon daemon_;
};

}  // namespace kvr::testing
