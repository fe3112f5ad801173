#include "editor/project/KineticMove.h"

#include <algorithm>
#include <cmath>

#include "editor/project/MakeEffect.h"

namespace kvr::project {

namespace {

struct MoveRow {
    const char* key;
    const wchar_t* name;
    const wchar_t* description;
    bool accent;
    double amount;
    double direction;
    vy::KineticEase easing;
    double coverage;
};

using E = vy::KineticEase;
constexpr MoveRow kMoves[] = {
    {"punch_in", L"Punch In", L"Scales up quickly at the start and holds there", false, 14, 0, E::EaseOut,
     22},
    {"slow_zoom_in", L"Slow Zoom In", L"Pushes in gently across the whole clip", false, 12, 0, E::Linear,
     100},
    {"slow_zoom_out", L"Slow Zoom Out", L"Pulls back gently across the whole clip", true, 12, 0, E::Linear,
     100},
    {"drift", L"Drift", L"Travels slowly in one direction, the still-photo move", false, 14, 0, E::Linear,
     100},
    {"slide_in", L"Slide In", L"Enters from one edge and settles into place", false, 100, 180, E::Overshoot,
     28},
    {"slide_out", L"Slide Out", L"Leaves toward one edge at the end", true, 100, 0, E::EaseIn, 28},
    {"pop", L"Pop", L"Scales past its mark and settles back", false, 10, 0, E::Smooth, 30},
    {"float", L"Float", L"Drifts and scales together, slowly, under other content", false, 8, 20, E::Smooth,
     100},
};

const MoveRow* Row(KineticMove move) {
    const auto index = static_cast<std::int32_t>(move);
    return index >= 0 && index < static_cast<std::int32_t>(std::size(kMoves)) ? &kMoves[index] : nullptr;
}

// Nearest tick, halves away from zero, kept inside [0, span] so extreme spans stay defined.
std::int64_t TickAt(double fraction, std::int64_t span) {
    if (fraction >= 1) return span;
    const double t = std::round(fraction * static_cast<double>(span));
    if (!(t > 0)) return 0;
    if (t >= static_cast<double>(span)) return span;
    return static_cast<std::int64_t>(t);
}

void Static(vy::Curve& curve, double value) {
    curve.keys.clear();
    curve.constant = value;
}

}  // namespace

const wchar_t* KineticMoveName(KineticMove move) {
    const MoveRow* row = Row(move);
    return row ? row->name : L"Kinetic Move";
}

const wchar_t* KineticMoveDescription(KineticMove move) {
    const MoveRow* row = Row(move);
    return row ? row->description : L"";
}

const char* KineticMoveKey(KineticMove move) {
    const MoveRow* row = Row(move);
    return row ? row->key : "";
}

const std::vector<KineticMove>& KineticMoveCatalog() {
    static const std::vector<KineticMove> catalog = [] {
        std::vector<KineticMove> moves;
        for (std::size_t i = 0; i < std::size(kMoves); ++i) moves.push_back(static_cast<KineticMove>(i));
        return moves;
    }();
    return catalog;
}

bool KineticMoveFromKey(std::string_view key, KineticMove* out) {
    for (KineticMove move : KineticMoveCatalog()) {
        if (key == KineticMoveKey(move) && !key.empty()) {
            if (out) *out = move;
            return true;
        }
    }
    return false;
}

KineticAnimationParams DefaultKineticParams(KineticMove move) {
    KineticAnimationParams params;
    if (const MoveRow* row = Row(move)) {
        params.amount = row->amount;
        params.directionDegrees = row->direction;
        params.easing = row->easing;
        params.coveragePercent = row->coverage;
    }
    return params;
}

bool KineticMoveAccent(KineticMove move) {
    const MoveRow* row = Row(move);
    return row && row->accent;
}

std::vector<EffectParam> BuildKineticTransform(KineticMove move, const KineticAnimationParams& p,
                                               std::int64_t duration, double width, double height) {
    Effect effect = MakeEffect(EffectType::Transform, 0);
    EffectParam* x = effect.Find(L"Position X");
    EffectParam* y = effect.Find(L"Position Y");
    EffectParam* scale = effect.Find(L"Scale");
    if (!x || !y || !scale) return effect.params;
    const double a = std::isnan(p.amount) ? 0.0 : std::max(p.amount, 0.0);
    const double theta = p.directionDegrees * 0.0174532925199433;
    const double dx = width * a * std::cos(theta) * 0.01;
    const double dy = -(height * a * std::sin(theta) * 0.01);
    // A coverage that is not a number gives no span; the rest is limited to 1 %..100 % of the clip.
    const double coverage = std::clamp(p.coveragePercent, 1.0, 100.0);
    const std::int64_t span =
        duration < 1 || std::isnan(p.coveragePercent) ? 0 : TickAt(coverage * 0.01, duration);
    const std::int64_t d = duration;
    const auto travel = [&](vy::KineticEase ease, bool keyed) {
        if (!keyed) {
            Static(x->value, dx / 2);
            Static(y->value, dy / 2);
            return;
        }
        detail::KeyEased(x->value, 0, d, ease, [&](double e) { return -dx / 2 + dx * e; });
        detail::KeyEased(y->value, 0, d, ease, [&](double e) { return -dy / 2 + dy * e; });
    };
    switch (move) {
        case KineticMove::PunchIn:
        case KineticMove::Pop: {
            // Pop always overshoots, in six steps, whatever easing was asked for.
            const vy::KineticEase ease = move == KineticMove::Pop ? vy::KineticEase::Overshoot : p.easing;
            if (span < 1)
                Static(scale->value, 100 + a);
            else
                detail::KeyEased(scale->value, 0, span, ease, [&](double e) { return 100 + a * e; });
            break;
        }
        case KineticMove::SlowZoomIn:
            if (d < 1)
                Static(scale->value, 100 + a);
            else
                detail::KeyEased(scale->value, 0, d, p.easing, [&](double e) { return 100 + a * e; });
            break;
        case KineticMove::SlowZoomOut:
            if (d < 1)
                Static(scale->value, 100);
            else
                detail::KeyEased(scale->value, 0, d, p.easing, [&](double e) { return 100 + a - a * e; });
            break;
        case KineticMove::Drift:
            Static(scale->value, 100 + a);
            travel(p.easing, d >= 1);
            break;
        case KineticMove::Float:
            Static(scale->value, 100 + a);
            travel(vy::KineticEase::Smooth, d >= 1);
            break;
        case KineticMove::SlideIn:
            if (span < 1) {
                Static(x->value, 0);
                Static(y->value, 0);
                break;
            }
            detail::KeyEased(x->value, 0, span, p.easing, [&](double e) { return dx * (1 - e); });
            detail::KeyEased(y->value, 0, span, p.easing, [&](double e) { return dy * (1 - e); });
            break;
        case KineticMove::SlideOut:
            if (span < 1) {
                Static(x->value, dx);
                Static(y->value, dy);
                break;
            }
            detail::KeyEased(x->value, d - span, span, p.easing, [&](double e) { return dx * e; });
            detail::KeyEased(y->value, d - span, span, p.easing, [&](double e) { return dy * e; });
            break;
    }
    return effect.params;
}

namespace detail {

void KeyEased(vy::Curve& curve, std::int64_t start, std::int64_t span, vy::KineticEase ease,
              const std::function<double(double)>& valueAt) {
    const int steps = ease == vy::KineticEase::Linear ? 1 : 6;
    for (int k = 0; k <= steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        curve.SetKey(start + TickAt(f, span), valueAt(vy::ApplyKineticEase(f, ease)),
                     vy::Interpolation::Linear);
    }
}

}  // namespace detail

}  // namespace kvr::project
