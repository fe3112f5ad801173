#include "editor/media/AudioDecoder.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

#include "editor/media/FfmpegSupport.h"
#include "editor/media/IntermediateCache.h"
#include "editor/media/MediaLibrary.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

struct AudioDecoder::Impl : detail::DecodeObjects {
    FileBytes cachedBytes;
    SwrContext* resampler = nullptr;
    AVAudioFifo* queue = nullptr;
    std::vector<float> conversion;
    int streamIndex = -1;
    int outputRate = 0;
    int outputChannels = 0;
    bool inputEnded = false;
    bool drained = false;
    bool ended = false;  // drained, flushed and nothing more will come
    std::int64_t skipTarget = -1;
    std::int64_t nextPosition = -1;
    std::int64_t lastPacketTime = AV_NOPTS_VALUE;
    std::function<bool()> cancelCheck;
    bool canceled = false;
    std::string lastError;

    ~Impl() {
        lastError.clear();
        cancelCheck = nullptr;
        conversion.clear();
        if (queue) av_audio_fifo_free(queue);
        swr_free(&resampler);
    }

    bool IsOpen() const { return format && codec && resampler && queue && streamIndex >= 0; }
    bool Fail(std::string text) {
        lastError = std::move(text);
        return false;
    }

    bool CancellationRequested() {
        if (canceled) return true;
        if (!cancelCheck) return false;
        bool cancel = true;
        try {
            cancel = cancelCheck();
        } catch (...) {
        }
        if (cancel) {
            canceled = true;
            lastError.clear();
        }
        return canceled;
    }

    bool FailedBecauseCanceled(int code) {
        if (code == AVERROR_EXIT || canceled || CancellationRequested()) {
            canceled = true;
            lastError.clear();
            return true;
        }
        return false;
    }

    static int Interrupt(void* opaque) {
        auto* impl = static_cast<Impl*>(opaque);
        return impl && impl->CancellationRequested() ? 1 : 0;
    }

    bool OpenInput(const std::filesystem::path& path, IntermediateCache* cache);
    bool OpenCodec(int wantedStream);
    bool DecodeUntilAvailable();
    bool QueueConvertedFrame(const AVFrame* decoded);
};

bool AudioDecoder::Impl::OpenInput(const std::filesystem::path& path, IntermediateCache* cache) {
    if (CancellationRequested()) return false;
    if (cache) cachedBytes = cache->Acquire(path);
    if (CancellationRequested()) return false;
    format = avformat_alloc_context();
    if (!format) return Fail("FFmpeg could not allocate an audio input context.");
    format->flags |= AVFMT_FLAG_FAST_SEEK;
    format->interrupt_callback = {&Impl::Interrupt, this};
    AllowSourceDeletionWhileReading(format);
    if (cachedBytes) {
        reader.bytes = cachedBytes;
        reader.position = 0;
        reader.interrupt = &Impl::Interrupt;
        reader.interruptArg = this;
        switch (detail::AttachMemoryIo(format, &reader, &io)) {
            case detail::MemoryIoResult::NoBuffer:
                avformat_free_context(format);
                format = nullptr;
                return Fail("FFmpeg could not allocate a RAM audio buffer.");
            case detail::MemoryIoResult::NoIo:
                avformat_free_context(format);
                format = nullptr;
                return Fail("FFmpeg could not allocate RAM audio I/O.");
            case detail::MemoryIoResult::Ok:
                break;
        }
    }
    const int opened = detail::OpenInputSafely(&format, path, cachedBytes != nullptr);
    if (opened < 0) {
        avformat_close_input(&format);
        if (!FailedBecauseCanceled(opened))
            lastError = detail::FfmpegFailure("FFmpeg could not open audio: ", opened);
        return false;
    }
    const int analyzed = avformat_find_stream_info(format, nullptr);
    if (analyzed < 0) {
        if (!FailedBecauseCanceled(analyzed)) {
            lastError = detail::FfmpegFailure("FFmpeg could not read audio streams: ", analyzed);
        }
        return false;
    }
    return !CancellationRequested();
}

bool AudioDecoder::Impl::OpenCodec(int wantedStream) {
    if (CancellationRequested()) return false;
    const bool wantedIsAudio = wantedStream >= 0 &&
                               static_cast<unsigned>(wantedStream) < format->nb_streams &&
                               format->streams[wantedStream]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    streamIndex =
        wantedIsAudio ? wantedStream : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streamIndex < 0) {
        streamIndex = -1;
        return Fail("The media has no decodable audio stream.");
    }
    AVStream* stream = format->streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return Fail("FFmpeg has no decoder for this audio codec.");
    codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
        return Fail("FFmpeg could not configure the audio decoder.");
    }
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = 1;
    const int opened = avcodec_open2(codec, decoder, nullptr);
    if (opened < 0) {
        if (!FailedBecauseCanceled(opened)) {
            lastError = detail::FfmpegFailure("FFmpeg could not open the audio decoder: ", opened);
        }
        return false;
    }
    if (CancellationRequested()) return false;

    AVChannelLayout outputLayout;
    av_channel_layout_default(&outputLayout, outputChannels);
    const int configured =
        swr_alloc_set_opts2(&resampler, &outputLayout, AV_SAMPLE_FMT_FLT, outputRate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outputLayout);
    if (configured < 0 || !resampler) return Fail("FFmpeg could not configure audio resampling.");
    if (swr_init(resampler) < 0) return Fail("FFmpeg could not initialize audio resampling.");

    queue = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, outputChannels, 4096);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!queue || !packet || !frame) return Fail("FFmpeg could not allocate audio decode buffers.");
    return !CancellationRequested();
}

bool AudioDecoder::Impl::DecodeUntilAvailable() {
    if (av_audio_fifo_size(queue) > 0) return true;
    while (!canceled) {
        if (CancellationRequested()) return false;
        int received = avcodec_receive_frame(codec, frame);
        if (received == AVERROR(EAGAIN) && inputEnded) received = AVERROR_EOF;
        if (received >= 0) {
            const bool queued = QueueConvertedFrame(frame);
            av_frame_unref(frame);
            return queued;
        }
        if (received == AVERROR_EOF) {
            if (drained) {
                ended = true;
                return true;
            }
            drained = true;
            return QueueConvertedFrame(nullptr);
        }
        if (received != AVERROR(EAGAIN)) {
            return Fail(detail::FfmpegFailure("FFmpeg audio decode failed: ", received));
        }
        while (true) {
            if (CancellationRequested()) return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                if (FailedBecauseCanceled(read)) return false;
                if (read != AVERROR_EOF) {
                    lastError = detail::FfmpegFailure("FFmpeg could not read from the media: ", read);
                }
                avcodec_send_packet(codec, nullptr);
                inputEnded = true;
                break;
            }
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet);
                continue;
            }
            if (packet->dts != AV_NOPTS_VALUE) lastPacketTime = packet->dts;
            const int sent = avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                return Fail(detail::FfmpegFailure("FFmpeg rejected an audio packet: ", sent));
            }
            break;
        }
        if (av_audio_fifo_size(queue) > 0) return true;
    }
    return false;
}

bool AudioDecoder::Impl::QueueConvertedFrame(const AVFrame* decoded) {
    if (canceled || CancellationRequested()) return false;
    const int inputCount = decoded ? decoded->nb_samples : 0;
    const int capacity = swr_get_out_samples(resampler, inputCount);
    if (capacity < 1) return true;
    conversion.resize(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(outputChannels));
    auto* output = reinterpret_cast<std::uint8_t*>(conversion.data());
    const int converted =
        swr_convert(resampler, &output, capacity,
                    decoded ? const_cast<const std::uint8_t**>(decoded->extended_data) : nullptr, inputCount);
    if (converted < 0) return Fail(detail::FfmpegFailure("FFmpeg audio resampling failed: ", converted));
    if (converted == 0) return true;

    int dropped = 0;
    if (decoded) {
        if (skipTarget < 0) {
            if (nextPosition >= 0) nextPosition += converted;
        } else {
            std::int64_t time = decoded->best_effort_timestamp;
            if (time == AV_NOPTS_VALUE) time = decoded->pts;
            if (time == AV_NOPTS_VALUE) time = decoded->pkt_dts;
            if (time == AV_NOPTS_VALUE) time = lastPacketTime;
            std::int64_t start = 0;
            if (time == AV_NOPTS_VALUE) {
                if (nextPosition < 0) return true;
                start = nextPosition;
            } else {
                const AVRational base = format->streams[streamIndex]->time_base;
                start = vy::TicksToSamples(detail::StreamTimeToTicks(time, base), outputRate);
            }
            nextPosition = start + converted;
            if (skipTarget >= start + converted) return true;
            dropped = static_cast<int>(std::max<std::int64_t>(0, skipTarget - start));
            skipTarget = -1;
        }
    }
    const int left = converted - dropped;
    if (av_audio_fifo_realloc(queue, av_audio_fifo_size(queue) + left) < 0) {
        return Fail("FFmpeg could not grow the audio decode queue.");
    }
    void* chunk =
        conversion.data() + static_cast<std::size_t>(dropped) * static_cast<std::size_t>(outputChannels);
    if (av_audio_fifo_write(queue, &chunk, left) != left)
        return Fail("FFmpeg could not queue decoded audio.");
    return true;
}

AudioDecoder::AudioDecoder() : impl_(std::make_unique<Impl>()) {
    QuietMediaLibraryLogOnce();
}
AudioDecoder::~AudioDecoder() = default;
AudioDecoder::AudioDecoder(AudioDecoder&&) noexcept = default;
AudioDecoder& AudioDecoder::operator=(AudioDecoder&&) noexcept = default;

bool AudioDecoder::Open(const std::filesystem::path& path, int streamIndex, int sampleRate, int channels,
                        IntermediateCache* cache, std::function<bool()> cancelCheck) {
    impl_.reset();
    impl_ = std::make_unique<Impl>();
    impl_->cancelCheck = std::move(cancelCheck);
    impl_->outputRate = std::max(sampleRate, 8000);
    impl_->outputChannels = std::max(channels, 1);
    return impl_->OpenInput(path, cache) && impl_->OpenCodec(streamIndex);
}

bool AudioDecoder::Open(const kvr::project::MediaItem& item, int streamIndex, int sampleRate, int channels,
                        IntermediateCache* cache, std::function<bool()> cancelCheck) {
    return Open(AudioDecodePath(item), streamIndex, sampleRate, channels, cache, std::move(cancelCheck));
}

std::filesystem::path AudioDecodePath(const kvr::project::MediaItem& item) {
    const bool useOptimized =
        item.optimizedState == kvr::project::MediaOptimizedState::Ready && !item.optimizedPath.empty();
    return useOptimized ? item.optimizedPath : item.path;
}

void AudioDecoder::Close() {
    impl_.reset();
    impl_ = std::make_unique<Impl>();
}

void AudioDecoder::SetCancelCheck(std::function<bool()> cancelCheck) {
    if (!impl_) return;
    impl_->cancelCheck = std::move(cancelCheck);
    impl_->canceled = false;
    impl_->lastError.clear();
}

bool AudioDecoder::Seek(std::int64_t ticks) {
    if (!IsOpen() || impl_->canceled) return false;
    Impl& impl = *impl_;
    if (impl.CancellationRequested()) return false;
    const std::int64_t target = std::max<std::int64_t>(ticks, 0);
    const AVRational base = impl.format->streams[impl.streamIndex]->time_base;
    const std::int64_t timestamp = vy::TicksToStreamTime(target, {base.num, base.den});
    const int sought = av_seek_frame(impl.format, impl.streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    if (sought < 0) {
        if (!impl.FailedBecauseCanceled(sought)) {
            impl.lastError = detail::FfmpegFailure("FFmpeg could not seek audio: ", sought);
        }
        return false;
    }
    if (impl.CancellationRequested()) return false;
    avcodec_flush_buffers(impl.codec);
    swr_close(impl.resampler);
    if (swr_init(impl.resampler) < 0) return impl.Fail("FFmpeg could not reset audio resampling.");
    av_audio_fifo_reset(impl.queue);
    impl.inputEnded = false;
    impl.drained = false;
    impl.ended = false;
    impl.skipTarget = vy::TicksToSamples(target, impl.outputRate);
    impl.nextPosition = -1;
    impl.lastPacketTime = AV_NOPTS_VALUE;
    return true;
}

std::size_t AudioDecoder::ReadFrames(float* out, std::size_t frameCount) {
    if (!IsOpen() || frameCount == 0 || !out || impl_->canceled) return 0;
    Impl& impl = *impl_;
    if (impl.CancellationRequested()) return 0;
    std::size_t delivered = 0;
    while (delivered < frameCount) {
        if (impl.CancellationRequested()) break;
        // A decoded chunk may queue nothing (it lay before a seek target, or the resampler held it back):
        // keep decoding until samples come, the stream ends, fails or is cancelled.
        bool failed = false;
        while (av_audio_fifo_size(impl.queue) == 0 && !impl.ended) {
            if (!impl.DecodeUntilAvailable()) {
                failed = true;
                break;
            }
        }
        if (failed || av_audio_fifo_size(impl.queue) == 0) break;
        const int wanted = static_cast<int>(std::min<std::size_t>(
            frameCount - delivered, static_cast<std::size_t>(av_audio_fifo_size(impl.queue))));
        void* target = out + delivered * static_cast<std::size_t>(impl.outputChannels);
        const int read = av_audio_fifo_read(impl.queue, &target, wanted);
        if (read <= 0) break;
        delivered += static_cast<std::size_t>(read);
    }
    return delivered;
}

bool AudioDecoder::IsOpen() const {
    return impl_ && impl_->IsOpen();
}
int AudioDecoder::OutputSampleRate() const {
    return impl_ ? impl_->outputRate : 0;
}
int AudioDecoder::OutputChannels() const {
    return impl_ ? impl_->outputChannels : 0;
}
bool AudioDecoder::WasCanceled() const {
    return impl_ && impl_->canceled;
}
const std::string& AudioDecoder::LastError() const {
    static const std::string none;
    return impl_ ? impl_->lastError : none;
}

}  // namespace kvr::media
