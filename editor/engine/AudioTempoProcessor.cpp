#include "editor/engine/AudioTempoProcessor.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kvr::engine {

namespace {

constexpr double kRateTolerance = 1e-7;

std::string Failure(const char* sentence, int code) {
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return std::string(sentence) + ": " + text;
}

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

}  // namespace

struct AudioTempoProcessor::Impl {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    int sampleRate = 0;
    int channels = 0;
    double rate = 1.0;
    std::int64_t framesPushed = 0;
    bool inputEnded = false;
    bool outputFinished = false;
    std::vector<float> pending;
    std::uint64_t taken = 0;
    AVChannelLayout layout{};

    ~Impl() { ResetState(); }

    void ResetState() {
        avfilter_graph_free(&graph);
        source = nullptr;
        sink = nullptr;
        sampleRate = 0;
        channels = 0;
        rate = 1.0;
        framesPushed = 0;
        inputEnded = false;
        outputFinished = false;
        pending.clear();
        taken = 0;
        av_channel_layout_uninit(&layout);
    }

    bool Collect(std::string* error) {
        AVFrame* frame = av_frame_alloc();
        if (frame == nullptr) {
            SetError(error, "A pitch-preserving audio frame could not be allocated.");
            return false;
        }
        bool ok = true;
        for (;;) {
            const int result = av_buffersink_get_frame(sink, frame);
            if (result == AVERROR(EAGAIN)) break;
            if (result == AVERROR_EOF) {
                outputFinished = true;
                break;
            }
            if (result < 0) {
                SetError(error, Failure("Pitch-preserving audio could not be read", result));
                ok = false;
                break;
            }
            if (frame->format != AV_SAMPLE_FMT_FLT || frame->ch_layout.nb_channels != channels) {
                SetError(error, "Pitch-preserving audio returned an unexpected format.");
                av_frame_unref(frame);
                ok = false;
                break;
            }
            const auto* samples = reinterpret_cast<const float*>(frame->extended_data[0]);
            pending.insert(
                pending.end(), samples,
                samples + static_cast<std::size_t>(frame->nb_samples) * static_cast<std::size_t>(channels));
            av_frame_unref(frame);
        }
        av_frame_free(&frame);
        return ok;
    }

    bool Build(double speed, std::string* error) {
        graph = avfilter_graph_alloc();
        if (graph == nullptr) {
            SetError(error, "The pitch-preserving audio graph could not be allocated.");
            return false;
        }
        av_channel_layout_default(&layout, channels);
        char layoutText[128] = {};
        const int described = av_channel_layout_describe(&layout, layoutText, sizeof(layoutText));
        if (described < 0) {
            SetError(error, Failure("The audio channel layout could not be described", described));
            return false;
        }
        const AVFilter* abuffer = avfilter_get_by_name("abuffer");
        const AVFilter* atempo = avfilter_get_by_name("atempo");
        const AVFilter* aformat = avfilter_get_by_name("aformat");
        const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
        if (abuffer == nullptr || atempo == nullptr || aformat == nullptr || abuffersink == nullptr) {
            SetError(error, "The FFmpeg audio tempo filters are unavailable.");
            return false;
        }

        char args[256];
        std::snprintf(args, sizeof(args), "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s",
                      sampleRate, sampleRate, layoutText);
        int result = avfilter_graph_create_filter(&source, abuffer, "source", args, nullptr, graph);
        AVFilterContext* last = source;
        int stage = 0;
        for (const double tempo : TempoStages(speed)) {
            if (result < 0) break;
            char name[32];
            std::snprintf(name, sizeof(name), "tempo%d", stage++);
            char tempoText[64];
            std::snprintf(tempoText, sizeof(tempoText), "%.12g", tempo);
            AVFilterContext* filter = nullptr;
            result = avfilter_graph_create_filter(&filter, atempo, name, tempoText, nullptr, graph);
            if (result >= 0) result = avfilter_link(last, 0, filter, 0);
            last = filter;
        }
        AVFilterContext* format = nullptr;
        if (result >= 0) {
            std::snprintf(args, sizeof(args), "sample_fmts=flt:sample_rates=%d:channel_layouts=%s",
                          sampleRate, layoutText);
            result = avfilter_graph_create_filter(&format, aformat, "format", args, nullptr, graph);
        }
        if (result >= 0) result = avfilter_link(last, 0, format, 0);
        if (result >= 0)
            result = avfilter_graph_create_filter(&sink, abuffersink, "sink", nullptr, nullptr, graph);
        if (result >= 0) result = avfilter_link(format, 0, sink, 0);
        if (result >= 0) result = avfilter_graph_config(graph, nullptr);
        if (result < 0) {
            SetError(error, Failure("The pitch-preserving audio graph could not be configured", result));
            return false;
        }
        return true;
    }
};

AudioTempoProcessor::AudioTempoProcessor() : impl_(std::make_unique<Impl>()) {}

AudioTempoProcessor::~AudioTempoProcessor() = default;

std::vector<double> AudioTempoProcessor::TempoStages(double rate) {
    std::vector<double> stages;
    double d = rate;
    while (d > 2.0) {
        stages.push_back(2.0);
        d /= 2.0;
    }
    while (d < 0.5) {
        stages.push_back(0.5);
        d *= 2.0;
    }
    if (std::fabs(d - 1.0) > kRateTolerance) stages.push_back(d);
    return stages;
}

bool AudioTempoProcessor::Configure(int sampleRate, int channels, double rate, std::string* error) {
    if (error != nullptr) error->clear();
    Impl& m = *impl_;
    m.ResetState();
    if (sampleRate < 1 || channels < 1 || !std::isfinite(rate) || rate < 0.01 || rate > 100.0) {
        SetError(error, "Pitch-preserving audio speed must be between 1% and 10000%.");
        return false;
    }
    m.sampleRate = sampleRate;
    m.channels = channels;
    if (!m.Build(rate, error)) {
        m.ResetState();
        return false;
    }
    m.rate = rate;
    return true;
}

bool AudioTempoProcessor::Matches(int sampleRate, int channels, double rate) const {
    const Impl& m = *impl_;
    return m.graph != nullptr && m.sampleRate == sampleRate && m.channels == channels &&
           std::fabs(m.rate - rate) <= kRateTolerance;
}

bool AudioTempoProcessor::Push(const float* interleaved, std::uint64_t frames, std::string* error) {
    if (error != nullptr) error->clear();
    Impl& m = *impl_;
    if (frames == 0 || interleaved == nullptr || m.graph == nullptr) return true;
    if (m.inputEnded) {
        SetError(error, "Pitch-preserving audio was submitted after its input ended.");
        return false;
    }
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        SetError(error, "A pitch-preserving input frame could not be allocated.");
        return false;
    }
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = m.sampleRate;
    frame->nb_samples = static_cast<int>(frames);
    frame->pts = m.framesPushed;
    int result = av_channel_layout_copy(&frame->ch_layout, &m.layout);
    if (result >= 0) result = av_frame_get_buffer(frame, 0);
    if (result >= 0) result = av_frame_make_writable(frame);
    if (result >= 0) {
        std::memcpy(frame->extended_data[0], interleaved,
                    static_cast<std::size_t>(frames) * static_cast<std::size_t>(m.channels) * sizeof(float));
        result = av_buffersrc_add_frame_flags(m.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    }
    av_frame_free(&frame);
    if (result < 0) {
        SetError(error, Failure("Pitch-preserving audio could not be submitted", result));
        return false;
    }
    m.framesPushed += static_cast<std::int64_t>(frames);
    return m.Collect(error);
}

bool AudioTempoProcessor::Finish(std::string* error) {
    if (error != nullptr) error->clear();
    Impl& m = *impl_;
    if (m.graph == nullptr) return true;
    if (!m.inputEnded) {
        m.inputEnded = true;
        const int result = av_buffersrc_add_frame_flags(m.source, nullptr, 0);
        if (result < 0 && result != AVERROR_EOF) {
            SetError(error, Failure("Pitch-preserving audio could not be finalized", result));
            return false;
        }
    }
    return m.Collect(error);
}

std::uint64_t AudioTempoProcessor::Take(float* destination, std::uint64_t maximum) {
    Impl& m = *impl_;
    if (destination == nullptr || maximum == 0 || m.channels < 1) return 0;
    const std::uint64_t n = std::min(maximum, PendingFrames());
    if (n == 0) return 0;
    const std::size_t samples = static_cast<std::size_t>(n) * static_cast<std::size_t>(m.channels);
    std::memcpy(destination, m.pending.data() + m.taken, samples * sizeof(float));
    m.taken += samples;
    if (m.taken >= m.pending.size()) {
        m.pending.clear();
        m.taken = 0;
    }
    return n;
}

std::uint64_t AudioTempoProcessor::PendingFrames() const {
    const Impl& m = *impl_;
    if (m.channels < 1) return 0;
    return (m.pending.size() - m.taken) / static_cast<std::uint64_t>(m.channels);
}

bool AudioTempoProcessor::OutputFinished() const {
    return impl_->outputFinished;
}

void AudioTempoProcessor::Reset() {
    impl_->ResetState();
}

}  // namespace kvr::engine
