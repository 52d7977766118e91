/*
 * Decides, for each stimulus, whether the simulated patient presses the button and when. The
 * constructor builds the per-point thresholds and fits the reaction-time curve; stimulus() then
 * draws from the seeded generator and appends the complete outcome, including a press and release
 * still in the future, to the history. The button queries only read that history, so they can be
 * asked about any time without disturbing the random stream. Stimuli must arrive in time order,
 * since each press is checked against the previous release.
 */
#include "tools/simulator/PatientModel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace lv::sim {

namespace {

// Advances the caller's x, so successive calls give different words from one seed. Even seed 0
// therefore fills the generator with a state that is not all zero, which xoshiro needs.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 63; a shift by 64 would be undefined.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr double kZ95 = 1.6448536269514722;  // standard normal 95th percentile
constexpr double kPi = 3.14159265358979323846;

// The edge counts as inside. A half-axis of zero or less means no blind spot at all and avoids the
// division by zero.
bool insideEllipse(const FieldPos& p, double cx, double cy, double hw, double hh) {
    if (hw <= 0 || hh <= 0) return false;
    const double u = (p.x - cx) / hw;
    const double v = (p.y - cy) / hh;
    return u * u + v * v <= 1.0;
}

}  // namespace

// Both lists use the same slots in horizontally mirrored quadrants: 108 and 30 are both slot 30,
// as are 186 and 264.
const int kBlindSpotSearchOD[kBlindSpotSearchPoints] = {108, 110, 121, 122, 123, 124, 186, 188, 199, 200, 201, 202};
const int kBlindSpotSearchOS[kBlindSpotSearchPoints] = {30, 32, 43, 44, 45, 46, 264, 266, 277, 278, 279, 280};

Rng::Rng(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : s_) s = splitmix(x);
}

uint64_t Rng::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result never rounds up to 1.
double Rng::uniform() { return double(next() >> 11) * 0x1.0p-53; }

// Box-Muller transform, keeping one of its two values, so every call uses exactly two uniforms.
// Taking 1 - uniform() keeps zero away from the logarithm.
double Rng::normal() {
    const double u1 = 1.0 - uniform();  // (0, 1]
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

PatientModel::PatientModel(const PatientConfig& cfg) : cfg_(cfg), rng_(cfg.seed) {
    // The jitter has its own generator, so building the field takes nothing from the stream that
    // decides the answers. It must be filled before computeField() reads it.
    Rng field(cfg.seed ^ 0x5EED0F1E1Dull);
    jitter_.resize(kGridPoints);
    for (auto& j : jitter_) j = field.normal() * cfg_.thresholdJitter;
    computeField();

    const double med = cfg_.rtMedianMs;
    const double lo = med - cfg_.rtP5Ms;
    const double hi = cfg_.rtP95Ms - med;
    // With the defaults 310, 450 and 740 ms, lo is 140 and hi is 290, so a is about 0.728, m
    // 270.7, the shift 179.3 and sigma 0.443. The small margin on lo keeps 1 - exp(-a) away from
    // zero when the quantiles are nearly symmetric.
    if (lo > 0 && hi > lo * (1 + 1e-9)) {
        // shift + exp(mu + sigma z): median shift + m, quantiles shift + m e^(+-1.645 sigma).
        const double a = std::log(hi / lo);
        const double m = lo / (1.0 - std::exp(-a));
        rtSigma_ = a / kZ95;
        rtMu_ = std::log(m);
        rtShiftMs_ = med - m;
    } else {
        rtNormal_ = true;  // not skewed to the right: a plain normal through the mean spread
        rtSigma_ = std::max(0.0, (cfg_.rtP95Ms - cfg_.rtP5Ms) / (2 * kZ95));
    }
}

void PatientModel::computeField() {
    threshold_.assign(kGridPoints, 0);
    absolute_.assign(kGridPoints, false);
    for (int i = 0; i < kGridPoints; ++i) {
        const FieldPos p = fieldPosition(i);
        // With the defaults, slot 0 starts at 30 - 2 - 10 = 18 and loses about 0.16 for its 5.4
        // degrees of eccentricity, before jitter.
        double t = cfg_.baseLevel - 2 - levelStep(i % kSlots) - cfg_.eccentricitySlope * p.eccentricity() + jitter_[i];
        double depth = 0;
        // Overlapping relative scotomas do not add up: the deepest one counts. An absolute one
        // leaves the threshold alone and works through absolute_, which setThreshold() does not
        // clear.
        for (const Scotoma& s : cfg_.scotomas) {
            if (std::hypot(p.x - s.x, p.y - s.y) > s.radius) continue;
            if (s.absolute)
                absolute_[i] = true;
            else
                depth = std::max(depth, s.depth);
        }
        threshold_[i] = t - depth;
    }
    setSide(cfg_.side);
}

// Rebuilds the blind spot from the configured ellipse, so points given earlier to setBlindSpot()
// are lost. The left eye uses the same ellipse with x negated.
void PatientModel::setSide(BlindSpotSide side) {
    cfg_.side = side;
    blind_.assign(kGridPoints, false);
    const BlindSpot& b = cfg_.blindSpot;
    for (int i = 0; i < kGridPoints; ++i) {
        const FieldPos p = fieldPosition(i);
        const bool right = insideEllipse(p, b.x, b.y, b.halfWidth, b.halfHeight);
        const bool left = insideEllipse(p, -b.x, b.y, b.halfWidth, b.halfHeight);
        blind_[i] = (side != BlindSpotSide::Left && right) || (side != BlindSpotSide::Right && left);
    }
}

double PatientModel::threshold(int index) const {
    return index >= 0 && index < kGridPoints ? threshold_[index] : 0;
}

void PatientModel::setThreshold(int index, double level) {
    if (index >= 0 && index < kGridPoints) threshold_[index] = level;
}

bool PatientModel::inBlindSpot(int index) const { return index >= 0 && index < kGridPoints && blind_[index]; }

void PatientModel::setBlindSpot(const std::vector<int>& indexes) {
    // Without this, a later blind-spot search could call setSide() and overwrite the chosen
    // points.
    cfg_.followEye = false;
    blind_.assign(kGridPoints, false);
    for (int i : indexes)
        if (i >= 0 && i < kGridPoints) blind_[i] = true;
}

bool PatientModel::inAbsoluteScotoma(int index) const {
    return index >= 0 && index < kGridPoints && absolute_[index];
}

// A cumulative normal in threshold minus level: 0.5 at the threshold and, with sigma 1.5, about
// 0.84 when the level is 1.5 below it. A sigma of zero or less turns the curve into a step.
double PatientModel::seeingProbability(int index, int level) const {
    if (index < 0 || index >= kGridPoints || blind_[index] || absolute_[index]) return 0;
    if (cfg_.fosSigma <= 0) return level < threshold_[index] ? 1 : level > threshold_[index] ? 0 : 0.5;
    return 0.5 * std::erfc(-(threshold_[index] - level) / (cfg_.fosSigma * std::sqrt(2.0)));
}

// z is a standard normal draw; z = 0 gives the configured median. Nothing faster than 80 ms is
// returned, whatever the quantiles.
int64_t PatientModel::drawReactionUs(double z) const {
    double ms = rtNormal_ ? cfg_.rtMedianMs + rtSigma_ * z : rtShiftMs_ + std::exp(rtMu_ + rtSigma_ * z);
    ms = std::max(ms, 80.0);
    return int64_t(std::llround(ms * 1000));
}

void PatientModel::followEye(int index) {
    // A run continues when this stimulus is the search's next point; its first point starts one.
    auto step = [index](int& run, const int* search) {
        // The bound on run protects the array once all twelve points have been matched. A mismatch
        // that happens to be the first point restarts at 1 instead of 0.
        run = run < kBlindSpotSearchPoints && search[run] == index ? run + 1 : search[0] == index ? 1 : 0;
        return run;
    };
    // Both runs are counted before the early return, so they stay current even while switching is
    // off. Stimuli 108, 110, 121 bring od to 3 and select the right eye.
    const int od = step(searchRunOD_, kBlindSpotSearchOD);
    const int os = step(searchRunOS_, kBlindSpotSearchOS);
    if (!cfg_.followEye || cfg_.side == BlindSpotSide::Both) return;
    if (od == kSearchRunForEye && cfg_.side != BlindSpotSide::Right) setSide(BlindSpotSide::Right);
    if (os == kSearchRunForEye && cfg_.side != BlindSpotSide::Left) setSide(BlindSpotSide::Left);
}

// The returned reference points into history_ and may dangle after the next call, so copy the
// record to keep it. An index of -1 has no chance of being seen and can only draw a false-positive
// press.
const StimulusRecord& PatientModel::stimulus(int index, int level, int64_t lampOnUs) {
    // Must come before the blind-spot lookup, so the stimulus that reveals the eye is already
    // judged with that eye's blind spot.
    followEye(index);
    // The same four draws for every stimulus keep the stream aligned whatever the outcome.
    const double uSee = rng_.uniform();
    const double uLapse = rng_.uniform();
    const double z = rng_.normal();
    const double uHold = rng_.uniform();

    StimulusRecord r;
    r.number = int(history_.size());
    r.index = index;
    r.level = level;
    r.lampOnUs = lampOnUs;
    r.inBlindSpot = inBlindSpot(index);
    r.pSeen = seeingProbability(index, level);
    bool answer = false;
    if (r.inBlindSpot) {
        // uLapse lies in [0, 1), so a rate of 0 never triggers a lapse and a rate of 1 always
        // does.
        answer = uLapse < cfg_.fixationLossRate;
        r.outcome = answer ? Outcome::FixationLoss : Outcome::BlindSpotMiss;
    } else {
        r.seen = uSee < r.pSeen;
        if (r.seen) {
            answer = !(uLapse < cfg_.falseNegativeRate);
            r.outcome = answer ? Outcome::Seen : Outcome::FalseNegative;
        } else {
            answer = uLapse < cfg_.falsePositiveRate;
            r.outcome = answer ? Outcome::FalsePositive : Outcome::Missed;
        }
    }
    if (answer) {
        const int64_t rt = drawReactionUs(z);
        const int64_t press = lampOnUs + rt;
        // After a release at 2,000,000 us with the default 100 ms, a press at 2,050,000 is blocked
        // and one at 2,100,000 goes through. A blocked press leaves lastReleaseUs_ alone, and seen
        // keeps its value.
        if (press < lastReleaseUs_ + int64_t(cfg_.refractoryMs * 1000)) {
            r.outcome = Outcome::Blocked;
        } else {
            const double holdMs = cfg_.holdMinMs + uHold * std::max(0.0, cfg_.holdMaxMs - cfg_.holdMinMs);
            r.pressed = true;
            r.pressUs = press;
            r.reactionUs = rt;
            r.releaseUs = press + int64_t(std::llround(holdMs * 1000));
            lastReleaseUs_ = r.releaseUs;
        }
    }
    history_.push_back(r);
    return history_.back();
}

bool PatientModel::buttonDown(int64_t atUs) const {
    // Presses never overlap and come in time order: only the latest press at or before atUs counts.
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
        if (!it->pressed) continue;
        // Presses are recorded ahead of time, so the newest one may not have started yet. The
        // button counts as down from pressUs up to, but not including, releaseUs.
        if (it->pressUs > atUs) continue;
        return atUs < it->releaseUs;
    }
    return false;
}

int64_t PatientModel::nextButtonChange(int64_t atUs) const {
    int64_t best = INT64_MAX;
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
        if (!it->pressed) continue;
        if (it->releaseUs <= atUs) break;  // everything earlier is over too
        if (it->pressUs > atUs) best = std::min(best, it->pressUs);
        best = std::min(best, it->releaseUs);
    }
    return best;
}

// A blind-spot press that ended as Blocked is not listed.
std::vector<int> PatientModel::fixationLosses() const {
    std::vector<int> out;
    for (const auto& r : history_)
        if (r.outcome == Outcome::FixationLoss) out.push_back(r.number);
    return out;
}

const char* outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Seen: return "seen";
        case Outcome::Missed: return "missed";
        case Outcome::FalseNegative: return "false negative";
        case Outcome::FalsePositive: return "false positive";
        case Outcome::FixationLoss: return "fixation loss";
        case Outcome::BlindSpotMiss: return "blind spot, no press";
        case Outcome::Blocked: return "button still down";
    }
    return "?";
}

}  // namespace lv::sim
