#include "editor/project/RelinkPlan.h"

#include <cmath>
#include <cstdio>

#include "framework/base/Text.h"

namespace kvr::project {

namespace relink_detail {

std::int32_t CountClipsPastEnd(const Project& project, std::uint64_t mediaId, std::int64_t duration) {
    if (duration <= 0) return 0;
    std::int32_t count = 0;
    for (const Sequence& sequence : project.Sequences()) {
        for (const Track* track : sequence.AllTracks()) {
            for (const auto& clip : *(*track)->clips) {
                if (clip && clip->sourceId == mediaId && clip->sourceOut > duration) ++count;
            }
        }
    }
    return count;
}

std::wstring RateText(vy::Rational rate) {
    const double value = rate.den == 0 ? 0.0 : static_cast<double>(rate.num) / static_cast<double>(rate.den);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, value != std::floor(value) ? "%.3f" : "%.0f", value);
    return vy::ToWide(buffer);
}

void AppendSentence(std::wstring& text, std::wstring_view sentence) {
    if (!text.empty()) text += L' ';
    text += sentence;
}

std::wstring SecondsText(std::int64_t ticks) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f",
                  static_cast<double>(ticks) / static_cast<double>(vy::kTicksPerSecond));
    return vy::ToWide(buffer);
}

bool FrameRatesDiffer(vy::Rational a, vy::Rational b) {
    if (a.den == 0 || b.den == 0) return false;
    return static_cast<__int128>(a.den) * b.num != static_cast<__int128>(b.den) * a.num;
}

bool SameFileIdentity(const MediaItem& recorded, const MediaItem& candidate) {
    if (recorded.identityHigh == 0 && recorded.identityLow == 0) return false;
    return recorded.identityHigh == candidate.identityHigh && recorded.identityLow == candidate.identityLow;
}

bool ModifiedSinceRecorded(const MediaItem& recorded, const MediaItem& candidate) {
    const auto differ = [](auto a, auto b) { return a != 0 && b != 0 && a != b; };
    return differ(recorded.fileSize, candidate.fileSize) ||
           differ(recorded.sourceWriteStamp, candidate.sourceWriteStamp) ||
           (RelinkPathsEqual(recorded.path, candidate.path) &&
            differ(recorded.sourceChangeStamp, candidate.sourceChangeStamp));
}

std::wstring SizeSentence(const MediaItem& candidate, const MediaItem& recorded) {
    return L"Its size is " + std::to_wstring(candidate.width) + L" x " + std::to_wstring(candidate.height) +
           L" instead of " + std::to_wstring(recorded.width) + L" x " + std::to_wstring(recorded.height) +
           L".";
}

std::wstring FrameRateSentence(vy::Rational candidate, vy::Rational recorded) {
    return L"Its frame rate is " + RateText(candidate) + L" instead of " + RateText(recorded) + L".";
}

std::wstring ChannelsSentence(std::int32_t candidate, std::int32_t recorded) {
    return L"It has " + std::to_wstring(candidate) + L" audio channels instead of " +
           std::to_wstring(recorded) + L".";
}

}  // namespace relink_detail

bool MediaPathDelta::Valid() const {
    return !oldRoot.empty() && !newRoot.empty() && oldRoot.native() != newRoot.native();
}

RelinkPlan PlanRelink(const Project& project, std::uint64_t mediaId, const MediaItem* probed,
                      const std::filesystem::path& replacementPath, bool fileExists) {
    using namespace relink_detail;
    RelinkPlan plan;
    const MediaItem* item = project.FindMedia(mediaId);
    const std::wstring replacementName = WideFileName(replacementPath);
    if (!item) {
        plan.outcome = RelinkOutcome::missing;
        plan.message = L"That project item is no longer in the project.";
        plan.detail = L"Select the item again in the Project panel.";
        return plan;
    }
    const std::wstring& itemName = item->name;
    if (!probed) {
        if (fileExists) {
            plan.outcome = RelinkOutcome::unreadable;
            plan.message = replacementName + L" could not be read.";
            plan.detail =
                L"Check that it is not open in another program, that you have permission to read it, and "
                L"that it is "
                L"a format KVR supports.";
        } else {
            plan.outcome = RelinkOutcome::missing;
            plan.message = L"There is no file at " + vy::ToWide(replacementPath.native()) + L".";
            plan.detail = L"Choose a file that is still there, or restore it from a backup and link again.";
        }
        return plan;
    }
    if (const MediaItem* other = project.FindMediaByPath(probed->path); other && other->id != mediaId) {
        plan.outcome = RelinkOutcome::inUse;
        plan.message = replacementName + L" is already linked to " + other->name + L".";
        plan.detail = L"Choose a different file, or use " + other->name + L" in place of " + itemName + L".";
        return plan;
    }

    const bool noDuration = probed->stillImage || probed->animatedImage || probed->duration < 0;
    plan.clipsToShorten = CountClipsPastEnd(project, mediaId, noDuration ? 0 : probed->duration);

    const MediaItem& recorded = *item;
    std::wstring differences;
    const bool noVideo = recorded.videoStreams >= 1 && probed->videoStreams == 0;
    const bool noAudio = recorded.audioStreams >= 1 && probed->audioStreams == 0;
    const bool noFonts = !recorded.fontFamilies.empty() && probed->fontFamilies.empty();
    if (noVideo) AppendSentence(differences, L"It has no video.");
    if (noAudio) AppendSentence(differences, L"It has no audio.");
    if (noFonts) AppendSentence(differences, L"It is not a font.");
    const bool bothVideo = recorded.videoStreams >= 1 && probed->videoStreams >= 1;
    if (!noVideo) {
        if (probed->duration > 0 && probed->duration < recorded.duration) {
            AppendSentence(differences, L"It is " + SecondsText(recorded.duration - probed->duration) +
                                            L" seconds shorter.");
        }
        if (bothVideo && FrameRatesDiffer(probed->frameRate, recorded.frameRate)) {
            AppendSentence(differences, FrameRateSentence(probed->frameRate, recorded.frameRate));
        }
        if (bothVideo && (probed->width != recorded.width || probed->height != recorded.height)) {
            AppendSentence(differences, SizeSentence(*probed, recorded));
        }
    }
    if (!noAudio && recorded.audioStreams >= 1 && probed->audioStreams >= 1 &&
        probed->channelCount != recorded.channelCount) {
        AppendSentence(differences, ChannelsSentence(probed->channelCount, recorded.channelCount));
    }
    const bool sameFile = SameFileIdentity(recorded, *probed);
    if (sameFile && ModifiedSinceRecorded(recorded, *probed)) {
        AppendSentence(differences, L"It was modified after it was imported.");
    }

    plan.ready = true;
    if (!differences.empty()) {
        plan.outcome = noVideo || noAudio || noFonts ? RelinkOutcome::incompatible : RelinkOutcome::differs;
        plan.needsConfirmation = true;
        plan.message = replacementName + L" does not match " + itemName + L". " + differences;
        if (plan.clipsToShorten >= 1) {
            plan.message += L" " + std::to_wstring(plan.clipsToShorten) +
                            (plan.clipsToShorten == 1 ? L" clip reads past the end of it."
                                                      : L" clips read past the end of it.");
            plan.detail =
                L"Linking keeps every clip where it is and shortens the ones that no longer fit. Undo puts "
                L"the "
                L"original link back.";
        } else {
            plan.detail = L"Linking keeps every clip where it is. Undo puts the original link back.";
        }
    } else {
        plan.outcome = sameFile ? RelinkOutcome::sameFile : RelinkOutcome::matched;
        plan.message = L"Linked " + itemName + L" to " + replacementName + L".";
    }
    return plan;
}

}  // namespace kvr::project
