#include "editor/media/AudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <limits>
#include <system_error>
#include <vector>

#include "editor/media/FfmpegSupport.h"
#include "editor/media/MediaLibrary.h"
#include "framework/base/Text.h"
#include "framework/platform/AtomicFile.h"
#include "framework/platform/StagingPaths.h"

namespace kvr::media {

namespace detail {

namespace {

constexpr int kLowestSampleRate = 8000;
constexpr std::int64_t kLowestBitRate = 64000;
constexpr int kBlockWithoutFrameSize = 4096;

bool CodecTakesBitRate(ExportAudioCodec codec) {
    return codec == ExportAudioCodec::Aac || codec == ExportAudioCodec::Opus ||
           codec == ExportAudioCodec::Vorbis || codec == ExportAudioCodec::Mp3 ||
           codec == ExportAudioCodec::Mp2;
}

}  // namespace

struct AttachedAudioEncoder::Impl {
    AVFormatContext* format = nullptr;  // borrowed
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwrContext* resampler = nullptr;
    // From the asked rate to the opened rate when the encoder cannot take the asked one; float to float.
    SwrContext* rateConverter = nullptr;
    AVStream* stream = nullptr;
    std::vector<float> pending;
    int channels = 0;
    std::int64_t samplesSent = 0;
    bool finished = false;
    std::wstring encoderName;
    std::string lastError;

    ~Impl() {
        swr_free(&rateConverter);
        swr_free(&resampler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }

    bool Fail(std::string message) {
        lastError = std::move(message);
        return false;
    }

    bool Drain() {
        for (;;) {
            const int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0)
                return Fail(FfmpegFailure("Could not receive an exported audio packet: ", result));
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(format, packet);
            av_packet_unref(packet);
            if (written < 0) return Fail(FfmpegFailure("Could not mux the exported audio: ", written));
        }
    }

    bool EncodeBlock(int frames) {
        if (frames < 1) return true;
        av_frame_unref(frame);
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0) {
            return Fail("Could not copy the export audio layout.");
        }
        frame->nb_samples = frames;
        int result = av_frame_get_buffer(frame, 64);
        if (result < 0) return Fail(FfmpegFailure("Could not allocate an export audio frame: ", result));
        const auto* input = reinterpret_cast<const std::uint8_t*>(pending.data());
        const int converted = swr_convert(resampler, frame->data, frames, &input, frames);
        if (converted < 0) return Fail(FfmpegFailure("Could not convert export audio: ", converted));
        frame->nb_samples = converted;
        frame->pts = samplesSent;
        samplesSent += converted;
        result = avcodec_send_frame(codec, frame);
        if (result == AVERROR(EAGAIN)) {
            if (!Drain()) return false;
            result = avcodec_send_frame(codec, frame);
        }
        if (result < 0) return Fail(FfmpegFailure("Could not submit export audio: ", result));
        return Drain();
    }

    int BlockSize() const { return codec->frame_size > 0 ? codec->frame_size : kBlockWithoutFrameSize; }

    bool EncodeWholeBlocks() {
        const std::size_t block = static_cast<std::size_t>(BlockSize()) * static_cast<std::size_t>(channels);
        while (pending.size() >= block) {
            if (!EncodeBlock(BlockSize())) return false;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(block));
        }
        return true;
    }

    // Appends converted samples from the rate converter; input null flushes it.
    bool AppendAtCodecRate(const float* samples, int frames) {
        const int room = swr_get_out_samples(rateConverter, frames);
        if (room < 0) return Fail(FfmpegFailure("Could not convert export audio: ", room));
        const std::size_t start = pending.size();
        pending.resize(start + static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
        auto* out = reinterpret_cast<std::uint8_t*>(pending.data() + start);
        const auto* in = reinterpret_cast<const std::uint8_t*>(samples);
        const int made = swr_convert(rateConverter, &out, room, samples ? &in : nullptr, frames);
        if (made < 0) {
            pending.resize(start);
            return Fail(FfmpegFailure("Could not convert export audio: ", made));
        }
        pending.resize(start + static_cast<std::size_t>(made) * static_cast<std::size_t>(channels));
        return true;
    }
};

AttachedAudioEncoder::AttachedAudioEncoder() : impl_(std::make_unique<Impl>()) {}
AttachedAudioEncoder::~AttachedAudioEncoder() = default;

bool AttachedAudioEncoder::Open(void* formatContext, const AudioEncoderSettings& settings) {
    impl_ = std::make_unique<Impl>();
    Impl& s = *impl_;
    s.format = static_cast<AVFormatContext*>(formatContext);
    const std::optional<std::string> name = ExportAudioCodecName(settings.codec);
    const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name->c_str()) : nullptr;
    if (encoder == nullptr || s.format == nullptr || settings.sampleRate <= 0 || settings.channelCount < 1 ||
        settings.channelCount > 64) {
        return s.Fail("The export audio format is invalid or unavailable.");
    }
    s.codec = avcodec_alloc_context3(encoder);
    if (s.codec == nullptr) return s.Fail("Could not allocate the export audio encoder.");
    s.codec->sample_rate = std::max(settings.sampleRate, kLowestSampleRate);
    av_channel_layout_default(&s.codec->ch_layout, settings.channelCount);
    s.channels = s.codec->ch_layout.nb_channels;
    s.codec->sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    s.codec->time_base = AVRational{1, s.codec->sample_rate};
    if (CodecTakesBitRate(settings.codec)) s.codec->bit_rate = std::max(settings.bitRate, kLowestBitRate);
    if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(s.codec, encoder, nullptr);
    if (result < 0) return s.Fail(FfmpegFailure("Could not open the export audio encoder: ", result));
    s.stream = avformat_new_stream(s.format, nullptr);
    if (s.stream == nullptr) return s.Fail("Could not create the export audio stream.");
    s.stream->time_base = s.codec->time_base;
    result = avcodec_parameters_from_context(s.stream->codecpar, s.codec);
    if (result < 0) return s.Fail(FfmpegFailure("Could not configure the export audio stream: ", result));
    AVChannelLayout input{};
    av_channel_layout_default(&input, s.channels);
    result = swr_alloc_set_opts2(&s.resampler, &s.codec->ch_layout, s.codec->sample_fmt, s.codec->sample_rate,
                                 &input, AV_SAMPLE_FMT_FLT, s.codec->sample_rate, 0, nullptr);
    if (result >= 0) result = swr_init(s.resampler);
    if (result >= 0 && settings.sampleRate != s.codec->sample_rate) {
        result = swr_alloc_set_opts2(&s.rateConverter, &input, AV_SAMPLE_FMT_FLT, s.codec->sample_rate,
                                     &input, AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr);
        if (result >= 0) result = swr_init(s.rateConverter);
    }
    av_channel_layout_uninit(&input);
    if (result < 0) return s.Fail(FfmpegFailure("Could not initialize export audio conversion: ", result));
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (s.frame == nullptr || s.packet == nullptr) return s.Fail("Could not allocate export audio state.");
    s.encoderName = vy::ToWide(encoder->name);
    return true;
}

bool AttachedAudioEncoder::WriteSamples(const float* samples, std::int64_t frames) {
    Impl& s = *impl_;
    if (!IsOpen() || (samples == nullptr && frames != 0) || frames < 0) {
        return s.Fail("The export audio block is invalid.");
    }
    if (frames == 0) return true;
    if (frames > std::numeric_limits<std::int64_t>::max() / s.channels ||
        frames > std::numeric_limits<int>::max()) {
        return s.Fail("The export audio block is too large.");
    }
    if (s.rateConverter != nullptr) {
        if (!s.AppendAtCodecRate(samples, static_cast<int>(frames))) return false;
    } else {
        s.pending.insert(s.pending.end(), samples, samples + frames * s.channels);
    }
    return s.EncodeWholeBlocks();
}

bool AttachedAudioEncoder::Finish() {
    Impl& s = *impl_;
    if (!IsOpen()) return false;
    if (s.rateConverter != nullptr && !s.AppendAtCodecRate(nullptr, 0)) return false;
    if (!s.EncodeWholeBlocks()) return false;
    if (!s.EncodeBlock(static_cast<int>(s.pending.size() / static_cast<std::size_t>(s.channels))))
        return false;
    s.pending.clear();
    const int result = avcodec_send_frame(s.codec, nullptr);
    if (result < 0 && result != AVERROR_EOF) {
        return s.Fail(FfmpegFailure("Could not flush the export audio encoder: ", result));
    }
    if (!s.Drain()) return false;
    s.finished = true;
    return true;
}

void AttachedAudioEncoder::Close() {
    impl_ = std::make_unique<Impl>();
}

bool AttachedAudioEncoder::IsOpen() const {
    const Impl& s = *impl_;
    return s.format && s.codec && s.stream && s.resampler && s.frame && s.packet && !s.finished;
}

std::wstring AttachedAudioEncoder::EncoderName() const {
    return impl_->encoderName;
}
std::string AttachedAudioEncoder::LastError() const {
    return impl_->lastError;
}

}  // namespace detail

struct AudioEncoder::Impl {
    AVFormatContext* format = nullptr;
    detail::AttachedAudioEncoder attached;
    AudioEncoderSettings settings;
    std::filesystem::path stagingPath;
    bool opened = false;
    bool committed = false;
    std::string lastError;

    ~Impl() {
        attached.Close();
        if (format != nullptr) {
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool Fail(std::string message) {
        lastError = std::move(message);
        return false;
    }
};

AudioEncoder::AudioEncoder() : impl_(std::make_unique<Impl>()) {
    QuietMediaLibraryLogOnce();
}
AudioEncoder::~AudioEncoder() {
    Close();
}

bool AudioEncoder::Open(const AudioEncoderSettings& settings) {
    Close();
    Impl& s = *impl_;
    if (settings.path.empty() || settings.codec == ExportAudioCodec::None) {
        return s.Fail("The audio export settings are invalid.");
    }
    s.settings = settings;
    s.stagingPath = vy::platform::StagingPathFor(settings.path);
    std::error_code error;
    std::filesystem::remove(s.stagingPath, error);
    const std::filesystem::path parent = settings.path.parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
        if (error) return s.Fail("The audio export directory could not be created.");
    }
    const std::optional<std::string> muxer = ExportContainerFormatName(settings.container);
    if (!muxer || avformat_alloc_output_context2(&s.format, nullptr, muxer->c_str(), nullptr) < 0 ||
        s.format == nullptr) {
        return s.Fail("Could not allocate the audio export container.");
    }
    if (!s.attached.Open(s.format, settings)) return s.Fail(s.attached.LastError());
    // Only a local file: the staging name may hold a colon, and no other protocol is wanted.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + s.stagingPath.string();
    int result = avio_open2(&s.format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return s.Fail(detail::FfmpegFailure("Could not open the audio export staging file: ", result));
    result = avformat_write_header(s.format, nullptr);
    if (result < 0) return s.Fail(detail::FfmpegFailure("Could not write the audio export header: ", result));
    s.opened = true;
    return true;
}

bool AudioEncoder::WriteSamples(const float* samples, std::int64_t frames) {
    Impl& s = *impl_;
    if (!s.opened || s.committed) return false;
    if (!s.attached.WriteSamples(samples, frames)) return s.Fail(s.attached.LastError());
    return true;
}

bool AudioEncoder::Finish() {
    Impl& s = *impl_;
    if (!s.opened || !s.attached.IsOpen() || s.committed) return false;
    if (!s.attached.Finish()) return s.Fail(s.attached.LastError());
    int result = av_write_trailer(s.format);
    if (result < 0) return s.Fail(detail::FfmpegFailure("Could not finish the audio export: ", result));
    result = avio_closep(&s.format->pb);
    if (result < 0) return s.Fail(detail::FfmpegFailure("Could not close the audio export: ", result));
    if (!vy::platform::CommitFile(s.stagingPath, s.settings.path,
                                  vy::platform::BackupPathFor(s.settings.path))) {
        return s.Fail("The audio export could not be committed.");
    }
    s.committed = true;
    return true;
}

void AudioEncoder::Close() {
    if (!impl_->committed && !impl_->stagingPath.empty()) {
        const std::filesystem::path staging = impl_->stagingPath;
        impl_ = std::make_unique<Impl>();  // closes the file before it is removed
        std::error_code error;
        std::filesystem::remove(staging, error);
        return;
    }
    impl_ = std::make_unique<Impl>();
}

bool AudioEncoder::IsOpen() const {
    return impl_->opened && impl_->attached.IsOpen() && !impl_->committed;
}
std::wstring AudioEncoder::EncoderName() const {
    return impl_->attached.EncoderName();
}
std::string AudioEncoder::LastError() const {
    return impl_->lastError;
}

}  // namespace kvr::media
