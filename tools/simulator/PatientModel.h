#pragma once
// A simulated patient at the perimeter: a threshold for every grid position, a blind spot and
// scotomas, a frequency-of-seeing curve, reaction times, button holds and the usual mistakes.
// Everything random comes from one seed, so the same stimuli at the same times give the same
// answers.
#include <cstdint>
#include <vector>

#include "tools/simulator/Grid.h"

namespace lv::sim {

// A small deterministic generator (xoshiro256**), the same on every standard library.
class Rng {
public:
    explicit Rng(uint64_t seed);
    uint64_t next();
    double uniform();  // [0, 1)
    double normal();   // standard normal
private:
    uint64_t s_[4];
};

enum class BlindSpotSide { Right, Left, Both };  // Right: the right eye (OD), Left: OS

// The workstation's blind-spot search lights these points of the examined eye, in this order
// and nothing in between: the only sign on the line of which eye sits at the perimeter.
constexpr int kBlindSpotSearchPoints = 12;
extern const int kBlindSpotSearchOD[kBlindSpotSearchPoints];
extern const int kBlindSpotSearchOS[kBlindSpotSearchPoints];
// Stimuli of a search in a row that tell the eye: the first blind point is the search's ninth.
constexpr int kSearchRunForEye = 3;

// A region of lost sensitivity: a circle in the field (degrees, chart orientation).
struct Scotoma {
    double x = 0;
    double y = 0;
    double radius = 5;
    bool absolute = true;
    double depth = 8;  // relative scotoma: the threshold moves this many levels brighter
};

struct BlindSpot {
    double x = 15;   // temporal distance of the centre for the right eye; mirrored for the left
    double y = -1.5;
    double halfWidth = 3.0;
    double halfHeight = 4.0;
};

struct PatientConfig {
    uint64_t seed = 1;
    // The eye at the perimeter (Right or Left), or a blind spot on both sides. With followEye the
    // patient changes eye when the workstation searches the other eye's blind spot, so the
    // blind spot lies where the examined eye has it.
    BlindSpotSide side = BlindSpotSide::Right;
    bool followEye = true;
    BlindSpot blindSpot;
    std::vector<Scotoma> scotomas;

    // Thresholds are level bytes as the perimeter receives them (a larger byte is a dimmer
    // stimulus). The default field is flat in the workstation's own levels: the workstation lowers
    // the byte by 2 and by the slot's row step, so a normal point's threshold is
    // baseLevel - 2 - levelStep(slot), less eccentricitySlope per degree, plus a fixed jitter.
    double baseLevel = 30;
    double eccentricitySlope = 0.03;
    double thresholdJitter = 1.0;  // standard deviation, drawn once per point
    double fosSigma = 1.5;         // spread of the frequency-of-seeing curve, in levels

    double falsePositiveRate = 0.0;  // presses on a stimulus that was not seen
    double falseNegativeRate = 0.0;  // no press on a stimulus that was seen
    double fixationLossRate = 0.0;   // presses on a stimulus in the blind spot

    // Reaction time: a shifted log-normal through these three quantiles.
    double rtMedianMs = 450;
    double rtP5Ms = 310;
    double rtP95Ms = 740;
    // How long the button stays down, uniform in [min, max].
    double holdMinMs = 550;
    double holdMaxMs = 900;
    // A new press cannot start sooner than this after the last release.
    double refractoryMs = 100;
};

enum class Outcome {
    Seen,           // seen and answered
    Missed,         // not seen, no press
    FalseNegative,  // seen, not answered
    FalsePositive,  // not seen, answered
    FixationLoss,   // in the blind spot, answered
    BlindSpotMiss,  // in the blind spot, not answered
    Blocked,        // would have answered, but the button was still down from before
};

// What the patient did with one stimulus: the ground truth for tests.
struct StimulusRecord {
    int number = 0;        // 0-based order of the stimulus
    int index = -1;        // grid index; -1 when the position byte lights no grid LED
    int level = 0;         // level byte as received
    int64_t lampOnUs = 0;  // when the lamp came on
    double pSeen = 0;      // chance of seeing it
    bool inBlindSpot = false;
    bool seen = false;     // perceived
    bool pressed = false;  // a press followed
    Outcome outcome = Outcome::Missed;
    int64_t pressUs = -1;
    int64_t releaseUs = -1;
    int64_t reactionUs = -1;  // press - lamp on
};

class PatientModel {
public:
    explicit PatientModel(const PatientConfig& cfg = {});

    const PatientConfig& config() const { return cfg_; }

    // Per-point truth; tests may override it.
    double threshold(int index) const;
    void setThreshold(int index, double level);
    bool inBlindSpot(int index) const;
    // Replaces the blind spot by these points, for good: the patient no longer changes eye.
    void setBlindSpot(const std::vector<int>& indexes);
    bool inAbsoluteScotoma(int index) const;
    void setSide(BlindSpotSide side);                    // the other eye: recomputes the blind spot
    BlindSpotSide side() const { return cfg_.side; }
    double seeingProbability(int index, int level) const;

    // The lamp comes on at index with level at lampOnUs; the patient decides what to do.
    const StimulusRecord& stimulus(int index, int level, int64_t lampOnUs);
    bool buttonDown(int64_t atUs) const;
    // Next press or release strictly after atUs; INT64_MAX when none.
    int64_t nextButtonChange(int64_t atUs) const;

    const std::vector<StimulusRecord>& history() const { return history_; }
    std::vector<int> fixationLosses() const;  // numbers of the stimuli answered in the blind spot

    // One reaction time in microseconds from the configured distribution (used by stimulus()).
    int64_t drawReactionUs(double z) const;

private:
    void computeField();
    void followEye(int index);

    PatientConfig cfg_;
    Rng rng_;
    std::vector<double> threshold_;
    std::vector<bool> blind_;
    std::vector<bool> absolute_;
    std::vector<double> jitter_;
    std::vector<StimulusRecord> history_;
    int searchRunOD_ = 0;  // stimuli in a row that began the blind-spot search of that eye
    int searchRunOS_ = 0;
    int64_t lastReleaseUs_ = INT64_MIN / 2;
    double rtShiftMs_ = 0, rtMu_ = 0, rtSigma_ = 0;
    bool rtNormal_ = false;
};

const char* outcomeName(Outcome o);

}  // namespace lv::sim
