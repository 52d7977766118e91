#pragma once
// The workstation's state records: one ExamState (live, print and archive instances), the point
// state arrays of phases and methods, and the point result arrays. All live for the whole run and
// are touched only on the window thread.
#include <QString>
#include <array>
#include <cstdint>

namespace lv {

constexpr int kPoints = 312;       // 4 quadrants x 78 slots
constexpr int kSlotsPerQuadrant = 78;
constexpr int kDeviceSlots = 53;   // slots 0..52 have a device code

enum ExamPhase : uint8_t {
    kPhaseIdle = 0,
    kPhaseInitial = 1,
    kPhaseBlindSpot = 2,
    kPhaseFluctuation = 3,
    kPhaseMain = 4,
    kPhaseCheck = 5,
    kPhaseDone = 6,
};

enum ResultClass : uint8_t {
    kClassNone = 0,
    kClassNormal = 1,     // "НОРМА"
    kClassScotoma1 = 2,   // "СКОТОМА 1"
    kClassScotoma2 = 3,   // "СКОТОМА 2"
    kClassAbsolute = 4,   // "АБС.СКОТОМА", also the blind spot
    kClassRetest = 5,     // only while the main or check phase runs
    kMarkerShown = 6,     // marker colour of the point being shown; never stored
};

enum Eye : uint8_t { kEyeOS = 0, kEyeOD = 1 };
enum DeviceType : uint8_t { kDeviceShort = 0, kDeviceFull = 1 };

struct PointState {
    uint8_t included = 0;
    uint8_t flag = 0;
    int16_t link = 0;
    int16_t code = 0;
};
using PointStates = std::array<PointState, kPoints>;

struct PointResult {
    uint8_t examined = 0;
    uint8_t presented = 0;
    uint8_t spare1 = 0;
    uint8_t resultClass = 0;
    int16_t value6 = 0;
    int16_t spare2 = 0;
    int16_t spare3 = 0;
    int16_t reactionTime = 0;
};
using ResultSet = std::array<PointResult, kPoints>;

inline int pointIndex(int quadrant, int slot) { return kSlotsPerQuadrant * quadrant + slot; }
inline int quadrantOf(int index) { return index / kSlotsPerQuadrant; }
inline int slotOf(int index) { return index % kSlotsPerQuadrant; }
// The same meaning on the other eye, across the vertical meridian.
inline int mirrorIndex(int index) {
    int q = quadrantOf(index);
    return (q == 0 || q == 2) ? index + kSlotsPerQuadrant : index - kSlotsPerQuadrant;
}

// Device-link and response-cycle flags, in their order.
struct LinkFlags {
    uint8_t receiveEnabled = 0;
    uint8_t lastStatus = 0;
    uint8_t callbackSeen = 0;
    uint8_t examRunning = 0;
    uint8_t ledTestRunning = 0;
    uint8_t ledTestStep = 0;
    uint8_t awaitingAnswer = 0;
    uint8_t deviceAnswered = 0;
    uint8_t buttonPressed = 0;
    uint8_t buttonReleased = 0;
    uint8_t stimulusSent = 0;
    uint8_t lampOn = 0;
    uint8_t lampOff = 0;
    uint8_t holdTimerStarted = 0;
    uint8_t paused = 0;
};

struct ExamState {
    uint8_t deviceType = 0;
    uint8_t deviceWasSilent = 0;
    int32_t currentPoint = 0;
    int32_t currentMethodId = 0;
    QString currentMethodCaption;
    uint8_t currentSlot = 0;
    uint8_t osComplete = 0;
    uint8_t odComplete = 0;
    uint8_t eyeOrder = 0;
    uint8_t currentEye = 0;
    uint8_t phase = 0;
    uint8_t fixationMark = 0;
    uint8_t tallLayout = 0;
    uint8_t savePending = 0;
    uint8_t watchdogMisses = 0;
    uint8_t layoutByte1 = 0;
    uint8_t layoutByte2 = 0;
    uint8_t brightness = 0;
    uint8_t brightnessAtStart = 0;
    uint8_t startLevelOS = 0;
    uint8_t spare1 = 0;
    int32_t blindSpotOS = 0;
    uint8_t fixChecksOS = 0;
    uint8_t fixLossesOS = 0;
    uint8_t initialLevelOS[2] = {0, 0};
    uint8_t startLevelOD = 0;
    uint8_t spare2 = 0;
    int32_t blindSpotOD = 0;
    uint8_t fixChecksOD = 0;
    uint8_t fixLossesOD = 0;
    uint8_t initialLevelOD[2] = {0, 0};
    uint8_t userTimeActive = 0;
    uint8_t stimulusIndex = 0;
    int32_t userTimeMs = 0;
    int32_t stimulusMs = 0;
    uint8_t ledTestSchedule = 0;
    int32_t lightLevel = 0;
    int32_t centralPointValue = 0;
    int32_t smallCrossValue = 0;
    int32_t largeCrossValue = 0;
    uint8_t displayMode = 0;
    uint8_t printReaction = 0;
    QString choiceText1;
    QString choiceText2;
    int32_t choice1OD = 0;
    int32_t choice2OD = 0;
    int32_t choice1OS = 0;
    int32_t choice2OS = 0;
    int8_t activeMode = 0;
    uint8_t fluctuation[9] = {};  // entries 1..8 used: 1..4 OS quadrants 0..3, 5..8 OD
    uint8_t soundMode = 0;
    uint8_t initialMode = 0;
    uint8_t fixationMode = 0;
    uint8_t fluctuationMode = 0;
    uint8_t checkMode = 0;
    uint8_t pointsMode = 0;
    uint8_t colourMode = 0;
    LinkFlags link;
    uint8_t spare3 = 0;
    int32_t cfgSpare = 0;
    int32_t spare4 = 0;
    uint8_t spare5 = 0;
    QString startDir;
    QString startDirSlash;
    QString soundDir;
    QString soundPath;
    uint8_t statusByteNext = 0;
    uint8_t stepMark = 0;
    uint8_t holdElapsed = 0;
    uint8_t releaseWarned = 0;
    uint8_t firstOpen = 0;
    uint8_t errorFlag = 0;
    uint8_t brightnessChangeAllowed = 0;
};

}  // namespace lv
