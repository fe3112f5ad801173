#include "editor/project/RelinkArea.h"

#include <utility>

#include "framework/base/Text.h"

namespace kvr::project {

namespace relink_area_detail {

std::wstring Count(std::int32_t count, std::wstring_view one, std::wstring_view many) {
    std::wstring text = std::to_wstring(count) + L" ";
    text += count == 1 ? one : many;
    return text;
}

}  // namespace relink_area_detail

namespace {

using relink_area_detail::Count;

const wchar_t* ListingText(const RelinkAreaOutcome& outcome) {
    switch (outcome.state) {
        case RelinkAreaState::matched:
            return L"matches";
        case RelinkAreaState::differs:
            return outcome.reason.empty() ? L"does not match" : outcome.reason.c_str();
        case RelinkAreaState::inUse:
            return L"another item already uses that file";
        case RelinkAreaState::unreadable:
            return L"could not be read";
        case RelinkAreaState::missing:
            return L"is not there";
    }
    return L"";
}

std::wstring ByteSizeText(std::uint64_t bytes) {
    return vy::ToWide(vy::FormatByteSizeUtf8(bytes, vy::ByteSizeReading::Precise));
}

}  // namespace

RelinkAreaReport SummarizeRelinkArea(std::vector<RelinkAreaOutcome> outcomes, MediaPathDelta delta,
                                     bool destinationAvailable) {
    RelinkAreaReport report;
    for (const RelinkAreaOutcome& outcome : outcomes) {
        switch (outcome.state) {
            case RelinkAreaState::matched:
                ++report.matched;
                break;
            case RelinkAreaState::differs:
                ++report.differs;
                break;
            case RelinkAreaState::inUse:
                ++report.inUse;
                break;
            case RelinkAreaState::unreadable:
                ++report.unreadable;
                break;
            case RelinkAreaState::missing:
                ++report.missing;
                break;
        }
    }
    report.outcomes = std::move(outcomes);
    report.oldRoot = std::move(delta.oldRoot);
    report.newRoot = std::move(delta.newRoot);
    report.canLink = report.matched > 0 || report.differs > 0;
    report.needsConfirmation = report.differs > 0;
    report.destinationUnavailable = !report.canLink && !destinationAvailable;

    for (const RelinkAreaOutcome& outcome : report.outcomes) {
        report.listing += outcome.name + L"  " + ListingText(outcome) + L"\n";
    }
    if (!report.listing.empty()) report.listing.pop_back();

    const std::wstring root = vy::ToWide(report.newRoot.native());
    if (report.outcomes.empty()) {
        report.title = L"No other offline media moved with it.";
        report.message =
            L"Anything still offline is stored somewhere else. Link one of those files to bring its own "
            L"folder back.";
    } else if (report.destinationUnavailable) {
        report.title = root + L" is no longer available, so " +
                       Count(report.missing, L"item was", L"items were") + L" not found.";
        report.message = L"Reconnect the drive or share and link one of these files again.";
    } else if (!report.canLink) {
        report.title = L"None of the other offline media is in " + root + L".";
        std::wstring reasons;
        if (report.missing > 0) {
            relink_detail::AppendSentence(reasons,
                                          Count(report.missing, L"file is", L"files are") + L" not there.");
        }
        if (report.unreadable > 0) {
            relink_detail::AppendSentence(
                reasons, Count(report.unreadable, L"file", L"files") + L" could not be read.");
        }
        if (report.inUse > 0) {
            relink_detail::AppendSentence(
                reasons, Count(report.inUse, L"file is", L"files are") + L" already linked to another item.");
        }
        relink_detail::AppendSentence(report.title, reasons);
        report.message = L"Link those files one at a time, from wherever they are now.";
    } else if (report.needsConfirmation) {
        const std::int32_t found = report.matched + report.differs;
        report.title = Count(found, L"more offline item was", L"more offline items were") + L" found in " +
                       root + L", and " +
                       (found == 1 ? L"it does" : Count(report.differs, L"of them does", L"of them do")) +
                       L" not match what the project recorded.";
        report.message =
            L"Linking replaces all of them and shortens any clip that no longer fits. Undo puts every one of "
            L"them "
            L"back in one step.";
    } else {
        report.title =
            L"Linked " + Count(report.matched, L"more file", L"more files") + L" from " + root + L".";
        const std::int32_t left = report.missing + report.unreadable + report.inUse;
        if (left > 0) {
            report.message = Count(left, L"other item is", L"other items are") +
                             L" still offline and was not found there.";
        }
    }
    return report;
}

std::wstring RelinkAreaDifferenceText(const MediaItem& recorded, const MediaItem& candidate) {
    using namespace relink_detail;
    std::wstring text;
    if (WideFileName(recorded.path) != WideFileName(candidate.path)) {
        AppendSentence(text, L"It has a different file name.");
    }
    if (recorded.identityHigh != 0 || recorded.identityLow != 0) {
        if (candidate.identityHigh == 0 && candidate.identityLow == 0) {
            AppendSentence(text, L"Its stable file identity could not be read.");
        } else if (SameFileIdentity(recorded, candidate)) {
            if (ModifiedSinceRecorded(recorded, candidate))
                AppendSentence(text, L"It was modified after it was imported.");
        } else {
            AppendSentence(text, L"It is a different file than the one that was imported.");
        }
    }
    if (recorded.fileSize != 0 && candidate.fileSize != 0 && recorded.fileSize != candidate.fileSize) {
        AppendSentence(text, L"It is " + ByteSizeText(candidate.fileSize) + L" on disk instead of " +
                                 ByteSizeText(recorded.fileSize) + L".");
    }
    if (recorded.duration > 0 && candidate.duration > 0 && recorded.duration != candidate.duration) {
        AppendSentence(text, L"It runs " + SecondsText(candidate.duration) + L" seconds instead of " +
                                 SecondsText(recorded.duration) + L".");
    }
    if (recorded.stillImage != candidate.stillImage) {
        AppendSentence(text, candidate.stillImage ? L"It is a still image."
                                                  : L"It is a video rather than a still image.");
    }
    if (recorded.videoStreams > 0 && candidate.videoStreams == 0) AppendSentence(text, L"It has no video.");
    if (recorded.audioStreams > 0 && candidate.audioStreams == 0) AppendSentence(text, L"It has no audio.");
    if (recorded.videoStreams >= 1 && candidate.videoStreams >= 1) {
        if (recorded.width != candidate.width || recorded.height != candidate.height) {
            AppendSentence(text, SizeSentence(candidate, recorded));
        }
        if (FrameRatesDiffer(candidate.frameRate, recorded.frameRate)) {
            AppendSentence(text, FrameRateSentence(candidate.frameRate, recorded.frameRate));
        }
    }
    if (recorded.audioStreams >= 1 && candidate.audioStreams >= 1 && recorded.channelCount != 0 &&
        candidate.channelCount != 0 && recorded.channelCount != candidate.channelCount) {
        AppendSentence(text, ChannelsSentence(candidate.channelCount, recorded.channelCount));
    }
    if (text.empty()) {
        text = L"The project recorded no size or duration for it, so this cannot be confirmed automatically.";
    }
    return text;
}

}  // namespace kvr::project
