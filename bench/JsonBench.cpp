// Parse and write throughput of vy::platform::Json on a synthetic project of about 50 MB, against
// nlohmann::json on the same text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/platform/Json.h"

namespace {

using vy::platform::Json;

constexpr size_t kTargetBytes = 50u << 20;

class Random {
public:
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    uint64_t Below(uint64_t bound) { return Next() % bound; }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Clip names and notes: mostly plain text with quotes, backslashes, line breaks, control bytes and UTF-8.
std::string Text(Random& random, size_t length) {
    static const char* const kPieces[] = {"Interview take ",
                                          "B-roll ",
                                          "\"quoted\" ",
                                          "C:\\media\\cards\\",
                                          "line\nbreak ",
                                          "tab\there ",
                                          "caf\xC3\xA9 ",
                                          "\xE2\x82\xAC price ",
                                          "\x01\x1F ctl ",
                                          "slash/path ",
                                          "emoji \xF0\x9F\x8E\xAC "};
    std::string text;
    while (text.size() < length) text += kPieces[random.Below(std::size(kPieces))];
    return text;
}

// Effects nest parameter groups several levels deep, as stacked effect chains do.
Json Effect(Random& random, int depth) {
    Json effect = Json::MakeObject()
                      .Set("kind", "effect." + std::to_string(random.Below(40)))
                      .Set("enabled", random.Below(4) != 0)
                      .Set("mix", random.Unit());
    Json keyframes(Json::Array{});
    const int count = static_cast<int>(random.Below(12));
    for (int i = 0; i < count; ++i) {
        keyframes.Push(
            Json::MakeObject()
                .Set("t", static_cast<long long>(random.Below(1ULL << 40)))
                .Set("v", random.Unit() * 200 - 100)
                .Set("ease", Json(Json::Array{random.Unit(), random.Unit(), random.Unit(), random.Unit()})));
    }
    effect.Set("keyframes", std::move(keyframes));
    if (depth < 24 && random.Below(3) != 0) effect.Set("group", Effect(random, depth + 1));
    return effect;
}

Json Clip(Random& random, uint64_t id) {
    Json clip = Json::MakeObject()
                    .Set("id", id)
                    .Set("name", Text(random, 20 + random.Below(200)))
                    .Set("start", static_cast<long long>(random.Below(1ULL << 50)))
                    .Set("duration", static_cast<long long>(random.Below(1ULL << 42)))
                    .Set("sourceOffset", -static_cast<long long>(random.Below(1ULL << 30)))
                    .Set("gain", random.Unit() * 24 - 12)
                    .Set("speed", 1.0 + random.Unit())
                    .Set("locked", random.Below(2) == 0)
                    .Set("identityHigh", random.Next())
                    .Set("identityLow", random.Next());
    if (random.Below(4) == 0) clip.Set("notes", Text(random, 500 + random.Below(3000)));
    Json effects(Json::Array{});
    const int count = static_cast<int>(random.Below(4));
    for (int i = 0; i < count; ++i) effects.Push(Effect(random, 0));
    clip.Set("effects", std::move(effects));
    Json waveform(Json::Array{});
    for (int i = 0; i < 64; ++i) waveform.Push(static_cast<int>(random.Below(65536)) - 32768);
    clip.Set("waveform", std::move(waveform));
    return clip;
}

const Json& Document() {
    static const Json document = [] {
        Random random;
        Json sequences(Json::Array{});
        Json project = Json::MakeObject().Set("version", 7).Set("name", "Benchmark \"project\"");
        uint64_t nextId = 1;
        size_t bytes = 0;
        while (bytes < kTargetBytes) {
            Json tracks(Json::Array{});
            for (int t = 0; t < 8; ++t) {
                Json clips(Json::Array{});
                for (int c = 0; c < 40; ++c) clips.Push(Clip(random, nextId++));
                tracks.Push(
                    Json::MakeObject().Set("kind", t < 4 ? "video" : "audio").Set("clips", std::move(clips)));
            }
            Json sequence = Json::MakeObject()
                                .Set("id", nextId++)
                                .Set("frameRate", Json::MakeObject().Set("num", 30000).Set("den", 1001))
                                .Set("tracks", std::move(tracks));
            bytes += sequence.Write(0).size();
            sequences.Push(std::move(sequence));
        }
        project.Set("sequences", std::move(sequences));
        return project;
    }();
    return document;
}

const std::string& CompactText() {
    static const std::string text = Document().Write(0);
    return text;
}

const nlohmann::json& NlohmannDocument() {
    static const nlohmann::json document = nlohmann::json::parse(CompactText());
    return document;
}

void ParseVy(benchmark::State& state) {
    const std::string& text = CompactText();
    for (auto _ : state) {
        Json value;
        std::string error;
        if (!Json::Parse(text, &value, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void ParseNlohmann(benchmark::State& state) {
    const std::string& text = CompactText();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void WriteVy(benchmark::State& state) {
    const Json& document = Document();
    const int indent = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = document.Write(indent);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void WriteNlohmann(benchmark::State& state) {
    const nlohmann::json& document = NlohmannDocument();
    const int indent = state.range(0) > 0 ? static_cast<int>(state.range(0)) : -1;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = document.dump(indent);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void WriteBoundedVy(benchmark::State& state) {
    const Json& document = Document();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        document.WriteBounded(
            &text, SIZE_MAX, nullptr, [] { return false; }, 0);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

BENCHMARK(ParseVy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ParseNlohmann)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteVy)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteNlohmann)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteBoundedVy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("document: %.1f MB compact\n", static_cast<double>(CompactText().size()) / (1 << 20));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
