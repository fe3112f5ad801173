#include <algorithm>
#include <array>

#include "editor/project/TokenTable.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::array<const char*, 5> kOrigins = {"manual", "imported", "osApple", "osWindows", "whisper"};
constexpr std::array<const char*, 6> kPresets = {"inherit",  "broadcast",  "openCaption",
                                                 "newsroom", "boldSocial", "minimal"};
constexpr std::array<const char*, 4> kAlignments = {"inherit", "left", "center", "right"};

bool SetsSomething(const TranscriptCueStyleOverride& cue) {
    return cue.preset != 0 || cue.align != 0 || cue.bold.present || cue.italic.present;
}

// The empty text reads as the table's first token.
template <typename Value, std::size_t N>
bool ReadTokenOrEmpty(const std::array<const char*, N>& tokens, const std::string& text, Value* out) {
    if (text.empty()) {
        *out = Value{0};
        return true;
    }
    return detail::ReadToken(tokens, text, out);
}

// The array member, absent and null reading as no elements.
bool ReadArrayMember(const Json& object, const char* key, const char* message, const Json** array,
                     std::string* error) {
    const Json& member = object[key];
    if (!member.IsNull() && !member.IsArray()) return detail::Refuse(error, message);
    *array = &member;
    return true;
}

Json WordJson(const TranscriptWord& word) {
    Json object = Json::MakeObject();
    object.Set("sourceStart", word.sourceStart)
        .Set("sourceEnd", word.sourceEnd)
        .Set("text", vy::ToUtf8(word.text));
    if (word.confidence != 1.0f) object.Set("confidence", word.confidence);
    if (word.timeInterpolated) object.Set("timeInterpolated", true);
    return object;
}

Json CueStyleJson(const TranscriptCueStyleOverride& cue) {
    Json object = Json::MakeObject();
    object.Set("sourceStart", cue.sourceStart);
    if (cue.preset != 0) object.Set("preset", detail::TokenAt(kPresets, cue.preset, kPresets[0]));
    if (cue.bold.present) object.Set("bold", cue.bold.value);
    if (cue.italic.present) object.Set("italic", cue.italic.value);
    if (cue.align != 0) object.Set("align", detail::TokenAt(kAlignments, cue.align, kAlignments[0]));
    return object;
}

TranscriptOptionalFlag ReadFlag(const Json& value) {
    if (value.IsNull()) return {};
    return {true, value.AsBool(false)};
}

bool ReadCueStyle(const Json& value, TranscriptCueStyleOverride* cue, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "A transcript cue style override must be an object.");
    TranscriptCueStyleOverride read;
    read.sourceStart = value["sourceStart"].AsInt(0);
    if (!ReadTokenOrEmpty(kPresets, value["preset"].AsString(""), &read.preset))
        return detail::Refuse(error, "A transcript cue style has an invalid preset.");
    read.bold = ReadFlag(value["bold"]);
    read.italic = ReadFlag(value["italic"]);
    if (!ReadTokenOrEmpty(kAlignments, value["align"].AsString(""), &read.align))
        return detail::Refuse(error, "A transcript cue style has an invalid alignment.");
    *cue = read;
    return true;
}

}  // namespace

Json TranscriptJson(const Transcript& transcript) {
    Json words{Json::Array{}};
    for (const TranscriptWord& word : transcript.words) words.Push(WordJson(word));
    Json object = Json::MakeObject();
    object.Set("words", std::move(words));
    if (!transcript.locale.empty()) object.Set("locale", vy::ToUtf8(transcript.locale));
    if (transcript.origin != TranscriptOrigin::Manual)
        object.Set("origin", detail::TokenAt(kOrigins, transcript.origin, kOrigins[0]));
    if (transcript.userEdited) object.Set("userEdited", true);
    if (!transcript.breakTicks.empty()) object.Set("breakTicks", TicksJson(transcript.breakTicks));
    Json overrides{Json::Array{}};
    for (const TranscriptCueStyleOverride& cue : transcript.cueStyleOverrides) {
        if (SetsSomething(cue)) overrides.Push(CueStyleJson(cue));
    }
    if (overrides.Size() > 0) object.Set("cueStyleOverrides", std::move(overrides));
    return object;
}

bool ReadTranscript(const Json& value, Transcript* transcript, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a transcript object.");
    Transcript read;
    read.locale = value["locale"].AsWide(L"");
    if (!ReadTokenOrEmpty(kOrigins, value["origin"].AsString(""), &read.origin))
        return detail::Refuse(error, "A transcript has an invalid origin.");
    read.userEdited = value["userEdited"].AsBool(false);

    const Json* words = nullptr;
    if (!ReadArrayMember(value, "words", "Transcript words must be an array.", &words, error)) return false;
    read.words.reserve(words->Size());
    for (const Json& element : words->AsArray()) {
        if (!element.IsObject()) return detail::Refuse(error, "A transcript word must be an object.");
        TranscriptWord word;
        word.sourceStart = element["sourceStart"].AsInt(0);
        word.sourceEnd = element["sourceEnd"].AsInt(0);
        word.text = element["text"].AsWide(L"");
        word.confidence = static_cast<float>(element["confidence"].AsDouble(1));
        word.timeInterpolated = element["timeInterpolated"].AsBool(false);
        read.words.push_back(std::move(word));
    }

    const Json* breaks = nullptr;
    if (!ReadArrayMember(value, "breakTicks", "Transcript break ticks must be an array.", &breaks, error))
        return false;
    read.breakTicks.reserve(breaks->Size());
    for (const Json& element : breaks->AsArray()) read.breakTicks.push_back(element.AsInt(0));

    const Json* overrides = nullptr;
    if (!ReadArrayMember(value, "cueStyleOverrides", "Transcript cue style overrides must be an array.",
                         &overrides, error)) {
        return false;
    }
    for (const Json& element : overrides->AsArray()) {
        TranscriptCueStyleOverride cue;
        if (!ReadCueStyle(element, &cue, error)) return false;
        if (SetsSomething(cue)) read.cueStyleOverrides.push_back(cue);
    }
    std::stable_sort(read.cueStyleOverrides.begin(), read.cueStyleOverrides.end(),
                     [](const TranscriptCueStyleOverride& a, const TranscriptCueStyleOverride& b) {
                         return a.sourceStart < b.sourceStart;
                     });
    MakeTranscriptWordsMonotonic(read.words);
    if (transcript) *transcript = std::move(read);
    return true;
}

}  // namespace kvr::project
