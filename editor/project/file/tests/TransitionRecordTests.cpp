#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor/project/TransitionPackage.h"
#include "editor/project/TransitionParams.h"
#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::Project;
using kvr::project::Transition;
using kvr::project::TransitionType;
using kvr::testing::ParseJson;
using vy::platform::Json;

// A package id that no catalogue holds.
constexpr const char* kUnknownPackage = "vendor.not-shipped.swirl";

std::string Refusal(const std::string& text) {
    Project project;
    return kvr::testing::RefusalOf<Transition>(
        [&project](const Json& value, Transition* out, std::string* error) {
            return kvr::project::ReadTransition(value, project, out, error);
        },
        ParseJson(text));
}

Transition Read(const Json& value, Project& project) {
    Transition transition;
    std::string message;
    EXPECT_TRUE(kvr::project::ReadTransition(value, project, &transition, &message)) << message;
    return transition;
}

Transition Read(const std::string& text) {
    Project project;
    return Read(ParseJson(text), project);
}

std::string Minimal(const std::string& extra) {
    return R"({"id":7,"type":"crossDissolve","cutPoint":100,"duration":50)" + extra + "}";
}

TEST(TransitionRecords, TransitionsSurviveARoundTripAndRegisterTheirIds) {
    const kvr::project::TransitionPackage& package = kvr::project::SmartTransitionCatalog().front();
    Transition smart = kvr::project::MakeSmartTransition(package.id, 900, 1000);
    smart.duration = 300;
    smart.alignment = kvr::project::TransitionAlignment::EndAtCut;
    smart.soundId = "whoosh";
    smart.soundMediaId = 12;
    smart.outgoingClipId = 3;
    smart.incomingClipId = 4;
    ASSERT_FALSE(smart.params.empty());
    smart.params.back().value.SetKey(20, 0.75, vy::Interpolation::Hold);
    Transition push = kvr::project::MakeTransition(TransitionType::KineticPush, 901);
    push.cutPoint = 0;
    push.duration = 1;
    push.freeze = true;
    push.freezePhase = 0;
    push.params[0].value = vy::Curve{0.5, {}};
    for (const Transition& transition : {smart, push}) {
        SCOPED_TRACE(kvr::project::TransitionTypeKey(transition.type));
        Project project;
        const Json written = kvr::project::TransitionJson(transition);
        const Transition read = Read(ParseJson(written.Write()), project);
        EXPECT_EQ(kvr::project::TransitionJson(read).Write(), written.Write());
        EXPECT_GE(project.data().idCounter, transition.id);
    }
}

TEST(TransitionRecords, RefusalsNameTheFirstFailingCheck) {
    const std::string identity = "A transition has an invalid id, type, or alignment.";
    const std::string freezeTypes = "Transition freeze settings have invalid types.";
    const std::string frozen = "A frozen transition needs a video transition and a phase from 0 to 1.";
    const std::string range = "A transition contains an invalid time range.";
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"not an object", "[]", "Expected a transition object."},
        {"the minimal transition", Minimal(""), ""},
        {"id 0", R"({"id":0,"type":"crossDissolve","duration":5})", identity},
        {"a negative id", R"({"id":-2,"type":"crossDissolve","duration":5})",
         "A transition has a negative id, which is not an id."},
        {"a type in the wrong case", R"({"id":1,"type":"CrossDissolve","duration":5})", identity},
        {"alignment center", Minimal(R"(,"alignment":"center")"), identity},
        {"freeze as text", Minimal(R"(,"freeze":"yes")"), freezeTypes},
        {"freeze null", Minimal(R"(,"freeze":null)"), freezeTypes},
        {"phase as text", Minimal(R"(,"freezePhase":"0.5")"), freezeTypes},
        {"phase 1.5 without freeze", Minimal(R"(,"freezePhase":1.5)"), frozen},
        {"a negative phase", Minimal(R"(,"freezePhase":-0.1)"), frozen},
        {"a frozen crossfade", R"({"id":1,"type":"constantGain","duration":5,"freeze":true})", frozen},
        {"a frozen dissolve at phase 0", Minimal(R"(,"freeze":true,"freezePhase":0)"), ""},
        {"duration 0", R"({"id":1,"type":"crossDissolve","duration":0})", range},
        {"a negative cut", R"({"id":1,"type":"crossDissolve","duration":5,"cutPoint":-1})", range},
        {"params of another kind", Minimal(R"(,"params":{})"), "Transition parameters must be an array."},
        {"a param that names nothing", Minimal(R"(,"params":[{"name":"Gone","value":3}])"), ""},
        {"a matched param without value",
         R"({"id":1,"type":"kineticPush","duration":5,"params":[{"name":"Amount"}]})",
         "Expected a curve object."},
        {"an unknown package's param without value",
         std::string(R"({"id":1,"type":"smartTransition","duration":5,"package":")") + kUnknownPackage +
             R"(","params":[{"name":"Swirl"}]})",
         "Expected a curve object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.text), c.message);
    }
}

TEST(TransitionRecords, DefaultsAreReadAndLeftOut) {
    const Transition read =
        Read(Minimal(R"(,"packageVersion":9,"params":[{"name":"Gone","value":{"constant":3}}])"));
    EXPECT_FALSE(read.freeze);
    EXPECT_EQ(read.freezePhase, 0.5);
    EXPECT_EQ(read.packageVersion, 0);
    EXPECT_EQ(read.alignment, kvr::project::TransitionAlignment::Centered);
    EXPECT_EQ(read.params.size(), kvr::project::TransitionParams(TransitionType::CrossDissolve).size());
    const Json written = kvr::project::TransitionJson(read);
    for (const char* key : {"freeze", "freezePhase", "package", "packageVersion", "packageSeed"})
        EXPECT_FALSE(written.Has(key)) << key;
    EXPECT_EQ(written.Has("params"), !read.params.empty());

    const Transition kinetic = Read(R"({"id":1,"type":"kineticPush","duration":5,
                                        "params":[{"name":"Nope","value":{"constant":3}}]})");
    EXPECT_EQ(kinetic.params, kvr::project::TransitionParams(TransitionType::KineticPush));
}

TEST(TransitionRecords, ASmartTransitionWithoutSeedGetsTheDerivedOne) {
    const std::string package = kvr::project::SmartTransitionCatalog().front().id;
    const std::string text =
        R"({"id":44,"type":"smartTransition","cutPoint":1000,"duration":30,"package":")" + package + "\"}";
    const Transition first = Read(text);
    EXPECT_EQ(first.packageSeed, kvr::project::MakeSmartTransitionSeed(package, 44, 1000));
    EXPECT_NE(first.packageSeed, 0u);
    EXPECT_EQ(Read(text).packageSeed, first.packageSeed);
    EXPECT_EQ(first.packageVersion, 1);
    EXPECT_EQ(first.params, kvr::project::SmartTransitionParams(package));
}

TEST(TransitionRecords, AnUnknownPackageKeepsItsStoredParametersInDocumentOrder) {
    ASSERT_EQ(kvr::project::FindSmartTransition(kUnknownPackage), nullptr);
    const std::string text =
        std::string(R"({"id":5,"type":"smartTransition","duration":30,"packageSeed":9,"package":")") +
        kUnknownPackage + R"(","packageVersion":3,"params":[
        {"name":"Twist","value":{"constant":2.5}},
        {"name":"","value":{"constant":1}},
        {"name":"Amount","value":{"constant":-4,"keys":[{"time":10,"value":7}]}},
        {"value":{"constant":1}}]})";
    const Transition read = Read(text);
    ASSERT_EQ(read.params.size(), 2u);
    EXPECT_EQ(read.params[0].name, L"Twist");
    EXPECT_EQ(read.params[0].defaultValue, 2.5);
    EXPECT_EQ(read.params[0].minimum, 0);
    EXPECT_EQ(read.params[0].maximum, 2.5);
    EXPECT_EQ(read.params[1].name, L"Amount");
    EXPECT_EQ(read.params[1].value.keys.size(), 1u);
    EXPECT_EQ(read.params[1].defaultValue, 7);
    EXPECT_EQ(read.packageVersion, 3);
    EXPECT_EQ(read.packageSeed, 9u);

    const Json written = kvr::project::TransitionJson(read);
    EXPECT_EQ(written["package"].AsString(""), kUnknownPackage);
    EXPECT_EQ(kvr::project::TransitionJson(Read(written.Write())).Write(), written.Write());
}

TEST(TransitionRecords, AMovedFromTransitionKeepsItsScalarsOnly) {
    Transition source =
        kvr::project::MakeSmartTransition(kvr::project::SmartTransitionCatalog().front().id, 3, 10);
    source.soundId = "whoosh";
    source.soundMediaId = 8;
    source.freeze = true;
    source.freezePhase = 0.25;
    const Transition copy = source;
    Transition moved;
    moved = std::move(source);
    EXPECT_EQ(kvr::project::TransitionJson(moved).Write(), kvr::project::TransitionJson(copy).Write());
    EXPECT_TRUE(source.params.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    EXPECT_TRUE(source.package.empty());
    EXPECT_TRUE(source.soundId.empty());
    EXPECT_EQ(source.id, copy.id);
    EXPECT_EQ(source.cutPoint, copy.cutPoint);
    EXPECT_EQ(source.packageSeed, copy.packageSeed);
    EXPECT_EQ(source.soundMediaId, 8u);
    EXPECT_TRUE(source.freeze);
    EXPECT_EQ(source.freezePhase, 0.25);

    Transition constructed(std::move(moved));
    EXPECT_EQ(kvr::project::TransitionJson(constructed).Write(), kvr::project::TransitionJson(copy).Write());
    EXPECT_TRUE(moved.params.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.type, TransitionType::SmartTransition);
}

}  // namespace
