#include "editor/engine/AudioDecoderSource.h"

#include "editor/media/AudioDecoder.h"

namespace kvr::engine {

AudioDecoderSource DescribeAudioDecoderSource(const kvr::project::MediaItem& media,
                                              const kvr::project::Clip& clip, int sampleRate, int channels,
                                              kvr::media::IntermediateCache* cache) {
    AudioDecoderSource source;
    source.path = kvr::media::AudioDecodePath(media);
    source.streamIndex = clip.streamIndex;
    source.sampleRate = sampleRate;
    source.channels = channels;
    source.identityHigh = media.identityHigh;
    source.identityLow = media.identityLow;
    source.fileSize = media.fileSize;
    source.sourceWriteStamp = media.sourceWriteStamp;
    source.sourceChangeStamp = media.sourceChangeStamp;
    source.duration = media.duration;
    source.cache = cache;
    return source;
}

}  // namespace kvr::engine
