#include "editor/project/ConsolidatePlan.h"

#include <system_error>
#include <utility>

#include "framework/base/Text.h"
#include "framework/platform/FileFacts.h"

namespace kvr::project {

namespace fs = std::filesystem;

namespace {

using relink_detail::WideFileName;

std::wstring NormalizedText(const fs::path& path) {
    return vy::ToWide(path.lexically_normal().native());
}

// A query error counts as nothing there. A link counts as something, even when it dangles, so that a
// copy never lands on one.
bool SomethingAt(const fs::path& path) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    if (ec && type != fs::file_type::not_found) return false;
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

bool IsReadableRegularFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && fs::is_regular_file(status);
}

bool SameFileOnDisk(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

std::wstring FolderName(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (normal.filename().empty() && normal.has_parent_path()) normal = normal.parent_path();
    return WideFileName(normal);
}

std::wstring FilesText(std::size_t count) {
    return std::to_wstring(count) + (count == 1 ? L" file" : L" files");
}

bool Resolves(const Project& project, std::uint64_t id) {
    return id != 0 && project.FindMedia(id) != nullptr;
}

}  // namespace

namespace relink_detail {

bool RelinkPathsEqual(const fs::path& a, const fs::path& b) {
    return NormalizedText(a) == NormalizedText(b);
}

std::wstring WideFileName(const fs::path& path) {
    return vy::ToWide(path.filename().native());
}

}  // namespace relink_detail

void CollectUsedMediaIds(const Project& project, std::uint64_t sequenceId, std::set<std::uint64_t>& used,
                         std::set<std::uint64_t>& visitedSequences) {
    // An explicit stack: nesting may run as deep as the project has sequences.
    std::vector<std::uint64_t> pending{sequenceId};
    while (!pending.empty()) {
        const std::uint64_t id = pending.back();
        pending.pop_back();
        if (id == 0 || !visitedSequences.insert(id).second) continue;
        const Sequence* sequence = project.FindSequence(id);
        if (!sequence) continue;
        std::vector<std::uint64_t> nested;
        for (const Track* track : sequence->AllTracks()) {
            for (const Transition& transition : *(*track)->transitions) {
                if (Resolves(project, transition.soundMediaId)) used.insert(transition.soundMediaId);
            }
            for (const auto& clip : *(*track)->clips) {
                if (!clip) continue;
                switch (clip->kind) {
                    case ClipKind::Video:
                    case ClipKind::Audio:
                    case ClipKind::Visualization:
                        if (Resolves(project, clip->sourceId)) used.insert(clip->sourceId);
                        break;
                    case ClipKind::Title:
                        if (Resolves(project, clip->title.fontMediaId)) used.insert(clip->title.fontMediaId);
                        break;
                    case ClipKind::Nested:
                        nested.push_back(clip->sourceId);
                        break;
                    default:
                        break;
                }
            }
        }
        // Reversed so that nested sequences are entered in timeline order.
        pending.insert(pending.end(), nested.rbegin(), nested.rend());
    }
}

std::vector<std::uint64_t> MediaIdsForConsolidate(const Project& project, const ConsolidateRequest& request) {
    std::vector<std::uint64_t> ids;
    switch (request.scope) {
        case ConsolidateScope::wholeProject:
            ids.reserve(project.MediaCount());
            for (std::size_t i = 0; i < project.MediaCount(); ++i) ids.push_back(project.MediaAt(i).id);
            break;
        case ConsolidateScope::selectedInProject:
            ids = request.mediaIds;
            break;
        case ConsolidateScope::usedInSequence: {
            std::set<std::uint64_t> used;
            std::set<std::uint64_t> visited;
            CollectUsedMediaIds(project, request.sequenceId, used, visited);
            ids.assign(used.begin(), used.end());
            break;
        }
    }
    return ids;
}

fs::path NumberedConsolidatePath(const fs::path& path, int number) {
    fs::path name = path.stem();
    name += "-" + std::to_string(number);
    name += path.extension();
    return path.parent_path() / name;
}

fs::path UniqueNumberedPath(const fs::path& wanted, const std::unordered_set<std::wstring>& reserved) {
    const auto free = [&](const fs::path& candidate) {
        return !SomethingAt(candidate) && !reserved.contains(NormalizedText(candidate));
    };
    if (free(wanted)) return wanted;
    for (int number = 2; number <= 9999; ++number) {
        fs::path candidate = NumberedConsolidatePath(wanted, number);
        if (free(candidate)) return candidate;
    }
    return {};
}

ConsolidatePlan PlanConsolidate(const Project& project, const ConsolidateRequest& request) {
    ConsolidatePlan plan;
    if (request.destination.empty()) {
        plan.summary = L"Choose a destination folder.";
        plan.detail = L"Consolidate Media copies used files into one folder and relinks them.";
        return plan;
    }
    {
        std::error_code ec;
        const fs::file_status status = fs::status(request.destination, ec);
        const fs::file_type type =
            ec && status.type() != fs::file_type::not_found ? fs::file_type::none : status.type();
        if (type != fs::file_type::not_found && type != fs::file_type::none &&
            type != fs::file_type::directory) {
            plan.summary = L"The destination is a file, not a folder.";
            plan.detail = L"Choose a folder the files can be copied into.";
            return plan;
        }
    }
    plan.destination = request.destination;

    const std::vector<std::uint64_t> ids = MediaIdsForConsolidate(project, request);
    if (ids.empty()) {
        plan.summary = L"Nothing to consolidate.";
        switch (request.scope) {
            case ConsolidateScope::usedInSequence:
                plan.detail = L"The sequence has no media clips.";
                break;
            case ConsolidateScope::selectedInProject:
                plan.detail = L"Select media in the Project panel first.";
                break;
            case ConsolidateScope::wholeProject:
                plan.detail = L"The project has no media.";
                break;
        }
        return plan;
    }

    std::unordered_set<std::wstring> reserved;
    std::size_t pending = 0;
    for (const std::uint64_t id : ids) {
        const MediaItem* media = project.FindMedia(id);
        if (!media) continue;
        ConsolidateItem item;
        item.mediaId = id;
        item.name = media->name.empty() ? WideFileName(media->path) : media->name;
        item.source = media->path;
        {
            std::error_code ec;
            const std::uintmax_t size = item.source.empty() ? 0 : fs::file_size(item.source, ec);
            item.bytes = !ec && size != 0 ? static_cast<std::int64_t>(size)
                                          : static_cast<std::int64_t>(media->fileSize);
        }
        auto finish = [&plan, &item](ConsolidateItemStatus status, std::wstring reason) {
            item.status = status;
            item.reason = std::move(reason);
            plan.items.push_back(std::move(item));
        };

        if (item.source.empty()) {
            finish(ConsolidateItemStatus::skipped, L"This item has no file path.");
            continue;
        }
        if (media->offline || !IsReadableRegularFile(item.source)) {
            finish(ConsolidateItemStatus::failed,
                   L"The file is missing or unreadable. It stays on the old path.");
            continue;
        }
        fs::path target = request.destination / item.source.filename();
        if (relink_detail::RelinkPathsEqual(item.source, target)) {
            item.destination = target;
            finish(ConsolidateItemStatus::skipped, L"Already in the destination folder.");
            continue;
        }

        const bool fileThere = SomethingAt(target);
        const MediaItem* user = project.FindMediaByPath(target);
        const bool usedByOther = user && user->id != id;
        const bool reservedEarlier = reserved.contains(NormalizedText(target));
        bool replacesExisting = false;
        if (fileThere || usedByOther || reservedEarlier) {
            ConsolidateCollision collision = request.collision;
            if (collision == ConsolidateCollision::replace) {
                if (fileThere && SameFileOnDisk(item.source, target)) {
                    // The destination reaches the source through a link: replacing it would replace
                    // the source with itself, and a move would then delete the only copy.
                    item.destination = target;
                    finish(ConsolidateItemStatus::skipped, L"Already in the destination folder.");
                    continue;
                }
                if (usedByOther) {
                    // Replacing would destroy the file another item of this project plays.
                    collision = ConsolidateCollision::skip;
                } else if (reservedEarlier) {
                    // Never over the copy planned for an earlier item.
                    collision = ConsolidateCollision::numbered;
                } else {
                    replacesExisting = true;
                }
            }
            if (collision == ConsolidateCollision::numbered) {
                target = UniqueNumberedPath(target, reserved);
                if (target.empty()) {
                    finish(ConsolidateItemStatus::failed, L"Could not find a free numbered name.");
                    continue;
                }
            } else if (collision == ConsolidateCollision::skip) {
                item.destination = target;
                finish(ConsolidateItemStatus::skipped, usedByOther
                                                           ? L"Another project item already uses that file."
                                                           : L"A file with that name is already there.");
                continue;
            }
        }
        reserved.insert(NormalizedText(target));
        item.destination = target;
        item.replacesExisting = replacesExisting;
        plan.bytes += static_cast<std::uint64_t>(item.bytes);
        ++pending;
        finish(ConsolidateItemStatus::pending, {});
    }

    plan.allowed = pending > 0;
    if (pending == 0) {
        plan.summary = L"No files will be copied. Failed files stay on the old path.";
        plan.detail = L"Restore missing media with Link Media..., or choose a different destination.";
    } else {
        plan.summary = (request.transfer == ConsolidateTransfer::move ? L"Move " : L"Copy ") +
                       FilesText(pending) + L" into " + FolderName(request.destination) + L".";
        plan.detail = L"Relink is one undo step after a successful copy. Failed files stay on the old path.";
    }
    return plan;
}

MediaItem ReplacementForConsolidatedCopy(const MediaItem& item, const fs::path& newPath) {
    MediaItem replacement = item;
    replacement.path = newPath;
    replacement.fileName = WideFileName(newPath);
    replacement.relativePath.clear();
    replacement.offline = false;
    replacement.offlineReason = MediaOfflineReason::None;
    const vy::platform::FileIdentity identity = vy::platform::ReadFileIdentity(newPath);
    if (identity.valid || identity.size != 0) {
        std::uint64_t hash = 0x14650fb0739d0383ull;
        for (const wchar_t c : identity.fileId) {
            hash ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(c));
            hash *= 0x100000001b3ull;
        }
        replacement.identityHigh = identity.device;
        replacement.identityLow = hash;
        replacement.fileSize = identity.size;
        replacement.sourceWriteStamp = identity.modifiedTimeNs;
        replacement.sourceChangeStamp = identity.changeTimeNs;
    }
    return replacement;
}

std::vector<commands::MediaRelinkEntry> RelinkEntriesFromReport(const Project& project,
                                                                const ConsolidateReport& report) {
    std::vector<commands::MediaRelinkEntry> entries;
    for (const ConsolidateItem& item : report.items) {
        if (item.status != ConsolidateItemStatus::copied && item.status != ConsolidateItemStatus::moved)
            continue;
        const MediaItem* media = project.FindMedia(item.mediaId);
        if (!media) continue;
        entries.push_back({item.mediaId, ReplacementForConsolidatedCopy(*media, item.destination)});
    }
    return entries;
}

}  // namespace kvr::project
