#include "editor/project/ApertureMove.h"

#include <algorithm>
#include <cmath>

#include "editor/project/KineticMove.h"
#include "editor/project/MakeEffect.h"

namespace kvr::project {

namespace {

constexpr std::int64_t kThreeQuarters = 190'512'000'000;
constexpr std::int64_t kHalf = 127'008'000'000;
constexpr std::int64_t kTwoFifths = 101'606'400'000;

struct MoveRow {
    const char* key;
    const wchar_t* name;
    const wchar_t* description;
    int shape;
    int edge;
    double start;
    double end;
    std::int64_t duration;
};

constexpr MoveRow kMoves[] = {
    {"cinema_bars_in", L"Cinema Bars In", L"Closes the full frame to a widescreen letterbox.", 0, 0, 0, 100,
     kThreeQuarters},
    {"cinema_bars_out", L"Cinema Bars Out", L"Opens a widescreen letterbox back to the full frame.", 0, 1,
     100, 0, kThreeQuarters},
    {"academy_frame_in", L"Academy Frame In", L"Closes the full frame to an academy pillarbox.", 1, 0, 0, 100,
     kThreeQuarters},
    {"academy_frame_out", L"Academy Frame Out", L"Opens an academy pillarbox back to the full frame.", 1, 1,
     100, 0, kThreeQuarters},
    {"slit_open_wide", L"Slit Open Wide", L"Opens the picture sideways out of a vertical center line.", 2, 0,
     0, 100, kHalf},
    {"slit_open_tall", L"Slit Open Tall", L"Opens the picture up and down out of a horizontal center line.",
     3, 0, 0, 100, kHalf},
    {"slit_close_wide", L"Slit Close Wide", L"Collapses the picture sideways into a vertical center line.", 2,
     1, 100, 0, kTwoFifths},
    {"slit_close_tall", L"Slit Close Tall",
     L"Collapses the picture into a horizontal center line, the way a tube set does when it is switched off.",
     3, 1, 100, 0, kTwoFifths},
};

const MoveRow* Row(ApertureMove move) {
    const auto index = static_cast<std::int32_t>(move);
    return index >= 0 && index < static_cast<std::int32_t>(std::size(kMoves)) ? &kMoves[index] : nullptr;
}

void Set(EffectParam* param, double value) {
    if (!param) return;
    param->value.keys.clear();
    param->value.constant = std::clamp(value, param->minimum, param->maximum);
}

}  // namespace

const wchar_t* ApertureMoveName(ApertureMove move) {
    const MoveRow* row = Row(move);
    return row ? row->name : L"Aperture Move";
}

const wchar_t* ApertureMoveDescription(ApertureMove move) {
    const MoveRow* row = Row(move);
    return row ? row->description : L"";
}

const char* ApertureMoveKey(ApertureMove move) {
    const MoveRow* row = Row(move);
    return row ? row->key : "";
}

const std::vector<ApertureMove>& ApertureMoveCatalog() {
    static const std::vector<ApertureMove> catalog = [] {
        std::vector<ApertureMove> moves;
        for (std::size_t i = 0; i < std::size(kMoves); ++i) moves.push_back(static_cast<ApertureMove>(i));
        return moves;
    }();
    return catalog;
}

bool ApertureMoveFromKey(std::string_view key, ApertureMove* out) {
    if (key.empty()) return false;
    for (ApertureMove move : ApertureMoveCatalog()) {
        if (key == ApertureMoveKey(move)) {
            if (out) *out = move;
            return true;
        }
    }
    return false;
}

int ApertureMoveShape(ApertureMove move) {
    const MoveRow* row = Row(move);
    return row ? row->shape : 0;
}

int ApertureMoveEdgeOf(ApertureMove move) {
    const MoveRow* row = Row(move);
    return row ? row->edge : 0;
}

double ApertureMoveStartAmount(ApertureMove move) {
    const MoveRow* row = Row(move);
    return row ? row->start : 0;
}

double ApertureMoveEndAmount(ApertureMove move) {
    const MoveRow* row = Row(move);
    return row ? row->end : 100;
}

ApertureMoveParams DefaultApertureMoveParams(ApertureMove move) {
    ApertureMoveParams params;
    const MoveRow* row = Row(move);
    params.duration = row ? row->duration : 0;
    params.aspect =
        move == ApertureMove::AcademyFrameIn || move == ApertureMove::AcademyFrameOut ? 1.375 : 2.39;
    params.easing = row && row->edge == 1 ? vy::KineticEase::EaseIn : vy::KineticEase::EaseOut;
    return params;
}

Effect StampApertureMove(ApertureMove move, const ApertureMoveParams& p, std::int64_t duration,
                         std::uint64_t id) {
    Effect effect = MakeEffect(EffectType::Aperture, id);
    const MoveRow* row = Row(move);
    Set(effect.Find(L"Shape"), ApertureMoveShape(move));
    Set(effect.Find(L"Softness"), p.softness);
    Set(effect.Find(L"Bars"), p.cutBars ? 1 : 0);
    const bool slit = row && row->shape >= 2;
    if (slit)
        Set(effect.Find(L"Center"), p.center);
    else
        Set(effect.Find(L"Aspect"), p.aspect);
    EffectParam* amount = effect.Find(L"Amount");
    if (!amount) return effect;
    const double a = ApertureMoveStartAmount(move);
    const double b = ApertureMoveEndAmount(move);
    if (duration < 1) {
        Set(amount, b);
        return effect;
    }
    std::int64_t length = p.duration;
    if (length < 1) length = row ? row->duration : 0;
    if (length < 1) length = kThreeQuarters;
    const std::int64_t span = std::min(duration, length);
    const std::int64_t offset = ApertureMoveEdgeOf(move) == 1 && row ? duration - span : 0;
    amount->value.keys.clear();
    detail::KeyEased(amount->value, offset, span, p.easing, [&](double eased) {
        return std::clamp(a + (b - a) * eased, amount->minimum, amount->maximum);
    });
    return effect;
}

}  // namespace kvr::project
