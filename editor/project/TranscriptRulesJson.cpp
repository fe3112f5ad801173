#include "editor/project/TranscriptRulesJson.h"

namespace kvr::project {

vy::platform::Json TranscriptRulesSnapshotToJson(const TranscriptRules& rules) {
    vy::platform::Json json = vy::platform::Json::MakeObject();
    json.Set("charsPerLine", rules.charsPerLine);
    json.Set("maxLines", rules.maxLines);
    json.Set("minDuration", rules.minDuration);
    json.Set("maxDuration", rules.maxDuration);
    json.Set("minGap", rules.minGap);
    json.Set("charsPerSecond", rules.charsPerSecond);
    return json;
}

}  // namespace kvr::project
