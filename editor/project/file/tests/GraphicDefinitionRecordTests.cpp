#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "editor/project/GraphicValidation.h"
#include "editor/project/Project.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/ProjectFile.h"
#include "testing/GraphicTesting.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::DeserializeGraphicDefinition;
using kvr::project::GraphicDefinition;
using kvr::project::SerializeGraphicDefinition;
using kvr::testing::Edited;
using kvr::testing::RefusalOf;
using kvr::testing::ValidGraphicDefinition;
using vy::platform::Json;

std::string Refusal(const Json& value) {
    return RefusalOf<GraphicDefinition>(&DeserializeGraphicDefinition, value, ValidGraphicDefinition());
}

GraphicDefinition ReadBack(const Json& value) {
    GraphicDefinition read;
    std::string message;
    EXPECT_TRUE(DeserializeGraphicDefinition(value, &read, &message)) << message;
    return read;
}

// The definition with the optional members at the values a new definition has.
GraphicDefinition Plain() {
    GraphicDefinition definition = ValidGraphicDefinition();
    definition.frameRate = {0, 1};
    definition.labels.clear();
    definition.authoring = {};
    return definition;
}

TEST(GraphicDefinitionRecords, AValidDefinitionReadsBackEqual) {
    GraphicDefinition definition = ValidGraphicDefinition();
    definition.description = L"Zwei Zeilen";
    definition.frameQuantize = true;
    definition.stageColor = {0.1f, 0.2f, 0.3f, 1};
    definition.fit = kvr::project::GraphicFitMode::Stretch;
    definition.fitAnchor = kvr::project::GraphicFitAnchor::BottomLeft;
    definition.sounds[0].gainDb = -6;
    definition.sounds[0].eventTime = 1000;
    definition.bindings[1].offset = 2;
    std::string why;
    ASSERT_TRUE(kvr::project::ValidateGraphicDefinition(definition, &why)) << why;
    EXPECT_TRUE(ReadBack(SerializeGraphicDefinition(definition)) == definition);
}

TEST(GraphicDefinitionRecords, DefaultOptionalMembersAreLeftOut) {
    const GraphicDefinition definition = Plain();
    const Json json = SerializeGraphicDefinition(definition);
    for (const char* key : {"description", "frameRate", "frameQuantize", "stageColor", "labels", "authoring"})
        EXPECT_FALSE(json.Has(key)) << key;
    EXPECT_TRUE(ReadBack(json) == definition);

    GraphicDefinition empty = Plain();
    empty.sounds.clear();
    empty.bindings.clear();
    const Json collections = SerializeGraphicDefinition(empty);
    EXPECT_TRUE(collections["sounds"].IsArray());
    EXPECT_EQ(collections["bindings"].Size(), 0u);
}

TEST(GraphicDefinitionRecords, ReadingRefusesWhatTheRecordCannotHold) {
    const Json json = SerializeGraphicDefinition(ValidGraphicDefinition());
    const Json parameter = json["parameters"][0];
    struct Case {
        const char* label;
        Json value;
        std::string refusal;  // empty when it reads
    };
    const Case cases[] = {
        {"not an object", Json::Array{}, "Expected a Graphic definition object."},
        {"negative id", Edited(json, {"id"}, Json(-1)),
         "A Graphic definition has a negative id, which is not an id."},
        {"preset version -1", Edited(json, {"presetVersion"}, Json(-1)),
         "A Graphic definition has a preset version outside the range a project can hold."},
        {"preset version 2^32", Edited(json, {"presetVersion"}, Json(4294967296LL)),
         "A Graphic definition has a preset version outside the range a project can hold."},
        {"no preset version", Edited(json, {"presetVersion"}, std::nullopt),
         "A Graphic definition has no preset version."},
        {"canvas 0", Edited(json, {"canvasWidth"}, Json(0)),
         "A Graphic definition has invalid canvas dimensions."},
        {"canvas 16385", Edited(json, {"canvasHeight"}, Json(16385)),
         "A Graphic definition has invalid canvas dimensions."},
        {"canvas 1 by 16384", Edited(Edited(json, {"canvasWidth"}, Json(1)), {"canvasHeight"}, Json(16384)),
         ""},
        {"no fonts", Edited(json, {"fonts"}, std::nullopt),
         "A Graphic definition is missing a required collection."},
        {"nodes not an array", Edited(json, {"nodes"}, Json::MakeObject()),
         "A Graphic definition is missing a required collection."},
        {"no sounds", Edited(json, {"sounds"}, std::nullopt), ""},
        {"font without scripts",
         Edited(json, {"fonts"},
                Json(Json::Array{Edited(json["fonts"][0], {"supportedScripts"}, std::nullopt)})),
         "A Graphic font asset is invalid."},
        {"sound not an object", Edited(json, {"sounds"}, Json(Json::Array{Json(1)})),
         "A Graphic sound cue is invalid."},
        {"type in other case",
         Edited(json, {"parameters"}, Json(Json::Array{Edited(parameter, {"type"}, Json("Text"))})),
         "A Graphic parameter definition is invalid."},
        {"choices missing",
         Edited(json, {"parameters"}, Json(Json::Array{Edited(parameter, {"choices"}, std::nullopt)})),
         "A Graphic parameter definition is invalid."},
        {"binding not an object", Edited(json, {"bindings"}, Json(Json::Array{Json("b")})),
         "A Graphic parameter binding is invalid."},
        {"node without kind",
         Edited(json, {"nodes"}, Json(Json::Array{Edited(json["nodes"][0], {"kind"}, std::nullopt)})),
         "A Graphic node has an invalid kind."},
        {"frame rate broken", Edited(json, {"frameRate"}, Json(24)), "Expected a rational object."},
        {"quantize as 1", Edited(json, {"frameQuantize"}, Json(1)),
         "A Graphic frame quantize flag is invalid."},
        {"quantize false", Edited(json, {"frameQuantize"}, Json(false)), ""},
        {"stage colour broken", Edited(json, {"stageColor"}, Json("white")), "Expected a color object."},
        {"labels an object", Edited(json, {"labels"}, Json::MakeObject()),
         "Graphic labels must be an array."},
        {"label time as text",
         Edited(json, {"labels"}, Json(Json::Array{Edited(json["labels"][0], {"time"}, Json("0"))})),
         "A Graphic label is invalid."},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.value), c.refusal) << c.label;

    std::string validator;
    GraphicDefinition broken = ValidGraphicDefinition();
    broken.sourceHash = "abc";
    ASSERT_FALSE(kvr::project::ValidateGraphicDefinition(broken, &validator));
    EXPECT_EQ(Refusal(SerializeGraphicDefinition(broken)), validator)
        << "the validator's sentence passes through";
}

TEST(GraphicDefinitionRecords, TolerantMembersFallBackWithoutFailing) {
    GraphicDefinition definition = ValidGraphicDefinition();
    definition.parameters[0].maximum = 7;
    definition.bindings[1].scale = 3;
    const Json json = SerializeGraphicDefinition(definition);
    EXPECT_EQ(ReadBack(Edited(json, {"fit"}, Json("Stretch"))).fit, kvr::project::GraphicFitMode::Fit);
    EXPECT_EQ(ReadBack(Edited(json, {"fit"}, Json(1))).fit, kvr::project::GraphicFitMode::Fit);
    EXPECT_EQ(ReadBack(Edited(json, {"fitAnchor"}, Json("middle"))).fitAnchor,
              kvr::project::GraphicFitAnchor::Center);
    EXPECT_TRUE(ReadBack(Edited(json, {"sounds"}, Json("none"))).sounds.empty());
    Json::Array parameters = json["parameters"].AsArray();
    parameters[0] = Edited(parameters[0], {"maximum"}, std::nullopt);
    Json::Array bindings = json["bindings"].AsArray();
    bindings[1] = Edited(bindings[1], {"scale"}, std::nullopt);
    const GraphicDefinition read =
        ReadBack(Edited(Edited(Edited(json, {"parameters"}, Json(parameters)), {"bindings"}, Json(bindings)),
                        {"labels"}, Json(Json::Array{Edited(json["labels"][0], {"time"}, Json(2.5))})));
    EXPECT_EQ(read.parameters[0].maximum, 1);
    EXPECT_EQ(read.bindings[1].scale, 1);
    EXPECT_EQ(read.labels[0].time, 3);
}

TEST(GraphicDefinitionRecords, AProjectReadRaisesTheIdCounterOnlyOnSuccess) {
    struct Case {
        std::uint64_t counter;
        std::uint64_t expected;
    };
    for (const Case c : {Case{120, 500}, Case{900, 900}}) {
        kvr::project::Project project;
        while (project.data().idCounter < c.counter) project.TakeId();
        GraphicDefinition definition = ValidGraphicDefinition();
        definition.id = 500;
        GraphicDefinition out;
        std::string message;
        ASSERT_TRUE(kvr::project::ReadGraphicDefinition(SerializeGraphicDefinition(definition), &out, project,
                                                        &message))
            << message;
        EXPECT_EQ(project.data().idCounter, c.expected);
        EXPECT_EQ(out.id, 500u);
    }
    kvr::project::Project project;
    const std::uint64_t before = project.data().idCounter;
    GraphicDefinition out = ValidGraphicDefinition();
    const Json broken =
        Edited(SerializeGraphicDefinition(ValidGraphicDefinition()), {"canvasWidth"}, Json(0));
    EXPECT_FALSE(
        kvr::project::ReadGraphicDefinition(Edited(broken, {"id"}, Json(700)), &out, project, nullptr));
    EXPECT_EQ(project.data().idCounter, before);
    EXPECT_TRUE(out == ValidGraphicDefinition());
}

}  // namespace
