#pragma once
// The configuration files of the working folder: byte layouts, readers with their defaults and
// recovery, writers, and the restore from the ".cpy" backups.
//
// Every function opens its file by bare name in the current folder (the program's folder), or in
// `folder` when one is given. Integers are int32 little-endian, bytes unsigned unless signed, a
// text is one length byte and that many Windows-1251 bytes. A file shorter than its layout is read
// without error: the fields past its end keep the values they had; MenuMeasurment.cfg alone must
// hold its whole layout, or its buttons would take zeros for methods. Values that their window
// cannot have set (a flag of the menu, a time or a level out of its range) make a failed read.
// Writers replace the file whole, through a temporary file where the folder allows one, so a
// failed write leaves the old file.
//
// Nothing here shows a message or restarts the program: each reader returns what happened and the
// text the operator must be shown, and the caller shows it.
#include "common/ExamState.h"
#include "common/MethodMenuSlots.h"
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace lv::cfg {

inline constexpr const char* kActivMeasurment = "ActivMeasurment.cfg";
inline constexpr const char* kCurrentDate = "CurrentDate.cfg";
inline constexpr const char* kDefineEye = "DefineEye.cfg";
inline constexpr const char* kMeasurment = "Measurment.cfg";
inline constexpr const char* kMenuMeasurment = "MenuMeasurment.cfg";
inline constexpr const char* kNumberComPort = "NumberComPort.cfg";
inline constexpr const char* kLorvane = "Lorvane.cfg";
inline constexpr const char* kPointEyeOD = "PointEyeOD.cfg";
inline constexpr const char* kPointEyeOS = "PointEyeOS.cfg";
inline constexpr const char* kScrInfo = "ScrInfo.cfg";
inline constexpr const char* kTestLorvane = "TestLorvane.cfg";
inline constexpr const char* kTimeActivMeasurment = "TimeActivMeasurment.cfg";
inline constexpr const char* kTimeSizeStimuls = "TimeSizeStimuls.cfg";
inline constexpr const char* kWindowsSetting = "WindowsSetting.cfg";

// The fourteen files, in the order of the restore.
inline constexpr std::array<const char*, 14> kAllFiles = {
    kActivMeasurment, kCurrentDate, kDefineEye, kMeasurment, kMenuMeasurment,
    kNumberComPort, kLorvane, kPointEyeOD, kPointEyeOS, kScrInfo,
    kTestLorvane, kTimeActivMeasurment, kTimeSizeStimuls, kWindowsSetting};

// "X.cfg" -> "X.cpy".
QString backupName(const QString& cfgName);
// The path a function opens: the bare name, or the name inside `folder`.
QString pathOf(const QString& name, const QString& folder);

// Longest text a length byte can carry; longer texts are cut when written.
inline constexpr int kMaxText = 255;

// ---- Reading -------------------------------------------------------------------------------

enum class ReadStatus : uint8_t {
    Read,      // read as it stands (a short file too)
    Restored,  // could not be read; recreated from its backup (and read again where that is the rule)
    Defaults,  // could not be read; the defaults are set, and the file created with them where that is the rule
    NotRead,   // could not be read; the values stay as they were and nothing is written
    Failed,    // could not be read and its recovery failed; values and files stay as they were
};

struct ReadResult {
    QString file;            // bare name, e.g. "TestLorvane.cfg"
    ReadStatus status = ReadStatus::Read;
    QString error;           // why reading, recovery or rebuilding failed; empty when nothing did
    QString message;         // what the operator must be shown; empty: nothing
    bool restart = false;    // MenuMeasurment.cfg restored: show `message`, then restart the program
    // The values come from the file or were rebuilt, so writing them back keeps what was stored.
    bool valuesLoaded() const {
        return status == ReadStatus::Read || status == ReadStatus::Restored || status == ReadStatus::Defaults;
    }
};

// WindowsSetting.cfg beyond the two layout bytes kept in ExamState: its first byte and the two
// flags of each of the seven panels (PanelPerson, PanelRegim, PanelMeasurment, PanelLight, PanelEye,
// PanelStimuls, PanelCommand). Kept in memory only.
struct WindowsSetting {
    uint8_t firstByte = 1;
    uint8_t panelFlags[7][2] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};
};

// The values the set-up gives before reading WindowsSetting.cfg (layoutByte1 0, layoutByte2 255).
void setWindowsSettingDefaults(ExamState& s, WindowsSetting& w);

// WindowsSetting.cfg, 17 bytes. Failure: NotRead, message "Не удалось открыть файл 'WindowsSetting.cfg'";
// the file is not created.
ReadResult readWindowsSetting(ExamState& s, WindowsSetting& w, const QString& folder = {});

// The longest user stimulus time the stimulus time window takes.
inline constexpr int kMaxUserTimeMs = 1500;

// TimeSizeStimuls.cfg: int32 item index (returned in *storedItem, otherwise unused), int32 userTimeMs.
// Read: userTimeActive 0 and stimulusIndex 2; then userTimeMs > 200 gives userTimeActive 1 and
// stimulusMs userTimeMs (the caller replaces the stimulus item 3 by the user item), else stimulusMs 500.
// Failure, a user time outside 0..kMaxUserTimeMs too: NotRead, none of that is set, no message.
ReadResult readTimeSizeStimuls(ExamState& s, const QString& folder = {}, int32_t* storedItem = nullptr);

// The ranges of the device test window's bars.
inline constexpr int kMaxLightLevel = 500;
inline constexpr int kMaxMarkValue = 10000;

// TestLorvane.cfg, 17 bytes: ledTestSchedule, lightLevel, centralPointValue, smallCrossValue,
// largeCrossValue. Failure, a light level outside 0..kMaxLightLevel or a mark value outside
// 0..kMaxMarkValue too: restored from TestLorvane.cpy and read again (Restored, no message);
// no usable backup (missing, unreadable or itself out of range): Failed, values and file
// untouched, message naming the file.
ReadResult readTestLorvane(ExamState& s, const QString& folder = {});

// ScrInfo.cfg, 2 bytes: displayMode, printReaction. Failure: displayMode 0 (printReaction kept),
// the file created with these two bytes (Defaults, no message).
ReadResult readScrInfo(ExamState& s, const QString& folder = {});

// Lorvane.cfg, 13 bytes: the seven mode bytes, brightness, deviceType, int32 cfgSpare. Failure:
// modes 0 1 0 0 0 1 0, brightness 25, deviceType and cfgSpare as they are, the file created with
// them (Defaults, no message).
ReadResult readLorvane(ExamState& s, const QString& folder = {});
// The mode bytes and brightness a missing Lorvane.cfg is rebuilt with.
void setLorvaneDefaults(ExamState& s);

// DefineEye.cfg, 1 byte: eyeOrder. Failure: eyeOrder 0, the file created with it (Defaults, no message).
ReadResult readDefineEye(ExamState& s, const QString& folder = {});

// 30 December 1899, 00:00: the last-run date when CurrentDate.cfg gives none.
QDateTime zeroDate();

// CurrentDate.cfg: one date-and-time text, at most 100 bytes, no length byte ("31.12.2026 9:05:03",
// or the date alone at midnight). Read: *lastRun := the date. Failure (no file, too long, not a
// date): NotRead, *lastRun unchanged, no message.
ReadResult readCurrentDate(QDateTime& lastRun, const QString& folder = {});

// MenuMeasurment.cfg into the slots (all but `chosen`). Failure, also a file shorter than its layout
// or with a flag other than 0 or 1 or more than five sub-methods in a slot: the file is recreated
// from MenuMeasurment.cpy without being read: Restored, restart set, message
// "Система меню восстановлена после сбоя"; no usable backup (missing, unreadable or itself
// damaged): Failed, slots and file untouched, message naming the file.
ReadResult readMenuMeasurment(MethodMenuSlots& m, const QString& folder = {});

// ActivMeasurment.cfg: int8 activeMode, int32 choice1OD, choice2OD, choice1OS, choice2OS, text
// choiceText1, text choiceText2. Failure: NotRead, values kept (activeMode stays -1), message
// "Необходимо заново установить тип измерения по умолчанию".
ReadResult readActivMeasurment(ExamState& s, const QString& folder = {});

// NumberComPort.cfg, as the installer writes it: lines in Windows-1251, each ended by CR LF, the
// port number after the "=" of the line that holds "пол" ("Номер порта для полного Лорвейна = 1").
// The last such line counts, and a last line without its CR is not read. Returns the number (any
// 32-bit value; the device link keeps its low byte), or -1 when the file is missing or unreadable
// or a number does not convert. No message: the caller tells "Не определён порт".
int readNumberComPort(const QString& folder = {});

// The eight reads of the set-up's configuration step, in their order: WindowsSetting,
// TimeSizeStimuls, TestLorvane, ScrInfo, Lorvane, DefineEye, CurrentDate, MenuMeasurment.
// ActivMeasurment.cfg is read later, by readActivMeasurment, after the chosen flags are cleared.
struct StartupFiles {
    std::vector<ReadResult> results;  // one for each file, in order; show their messages in order
    WindowsSetting windows;
    int32_t storedStimulusItem = 0;   // first field of TimeSizeStimuls.cfg
    QDateTime lastRun = zeroDate();
    bool restart = false;             // MenuMeasurment.cfg restored: restart after its message
    bool optionsLoaded = false;       // Lorvane.cfg read or rebuilt: the shut-down may write it back
};
StartupFiles readStartupFiles(ExamState& s, MethodMenuSlots& m, const QString& folder = {});

// ---- Writing -------------------------------------------------------------------------------

struct WriteResult {
    QString file;
    bool ok = false;
    QString error;
    // "Не удалось записать файл 'Lorvane.cfg'" and the reason; empty when it was written.
    QString message() const;
};

WriteResult writeWindowsSetting(const ExamState& s, const WindowsSetting& w, const QString& folder = {});
WriteResult writeTimeSizeStimuls(int32_t stimulusItem, const ExamState& s, const QString& folder = {});
WriteResult writeTestLorvane(const ExamState& s, const QString& folder = {});
WriteResult writeScrInfo(const ExamState& s, const QString& folder = {});
// The shut-down's write: the live mode bytes, brightness, deviceType and cfgSpare.
WriteResult writeLorvane(const ExamState& s, const QString& folder = {});
WriteResult writeDefineEye(const ExamState& s, const QString& folder = {});
WriteResult writeMenuMeasurment(const MethodMenuSlots& m, const QString& folder = {});
WriteResult writeActivMeasurment(const ExamState& s, const QString& folder = {});
// The date-and-time text "dd.MM.yyyy H:mm:ss" (the date alone at midnight), as readCurrentDate reads it.
QByteArray currentDateText(const QDateTime& when);
WriteResult writeCurrentDate(const QDateTime& when, const QString& folder = {});

// ---- LED-test schedule ---------------------------------------------------------------------

bool sameCalendarDate(const QDateTime& a, const QDateTime& b);
// Whether the start-up runs the LED test: schedule 0 always; 1 when the last run was on another
// calendar date than today; 2 on Tuesdays; any other value never.
bool ledTestDueAtStart(uint8_t schedule, const QDateTime& lastRun, const QDateTime& now);

// ---- Restore from the backups --------------------------------------------------------------

enum class RestoreStatus : uint8_t {
    Restored,          // the file is now a byte-for-byte copy of its backup
    NoBackup,          // no ".cpy": the file is left as it was
    BackupUnreadable,  // the ".cpy" could not be read: the file is left as it was
    EmptyBackupKept,   // NumberComPort.cpy is empty: the port file is never emptied, left as it was
    BackupDamaged,     // the ".cpy" would not read as a good file itself: the file is left as it was
    WriteFailed,       // the copy could not be written: the file is left as it was
};

struct RestoreResult {
    QString file;  // the ".cfg" name
    RestoreStatus status = RestoreStatus::Restored;
    QString error;
    bool ok() const { return status == RestoreStatus::Restored; }
};

// One file from its backup: the backup is read first, then copied through a temporary file that
// replaces the ".cfg", so nothing is lost when the backup is missing or the copy fails. `usable`,
// when given, judges the backup's bytes first.
RestoreResult restoreFromBackup(const QString& cfgName, const QString& folder = {},
                                bool (*usable)(const QByteArray&) = nullptr);

struct RestoreReport {
    std::vector<RestoreResult> files;  // the fourteen, in order
    bool allRestored() const;
    // "Загрузите заново программу", preceded by one line for each file that was not restored.
    QString message() const;
};

// The administration window's restore: every file of kAllFiles; one that cannot be restored is
// named in the report and the others go on. Nothing in memory changes.
RestoreReport restoreAll(const QString& folder = {});

}  // namespace lv::cfg
