#pragma once
// The nine quick-selection slots of the main window (slot i belongs to btnSpeedButton(i+1)).
// Every field is an array over the slots; the order of the fields is the record's own and differs
// from MenuMeasurment.cfg (the file keeps the right-eye references of a slot before its left-eye ones).
#include <QString>
#include <cstdint>

namespace lv {

constexpr int kMenuSlots = 9;
constexpr int kSubmenus = 5;     // sub-methods of one slot
constexpr int kRefLayers = 6;    // layer 0 the plain method, layer k sub-method k

struct MethodMenuSlots {
    uint8_t chosen[kMenuSlots] = {};          // the run's choice; not stored
    uint8_t hasSubmenus[kMenuSlots] = {};
    uint8_t submenuCount[kMenuSlots] = {};    // Q_TY_SUB
    uint8_t severalAllowed[kMenuSlots] = {};  // TYPE_MENU: 0 one by buttons, 1 several by check boxes
    QString name[kMenuSlots];                 // NAME_MENU, the button caption
    uint8_t inUse[kMenuSlots] = {};           // button shown
    int32_t buttonTop[kMenuSlots] = {};
    QString submenuName[kMenuSlots][kSubmenus];  // SUB_MENU1..SUB_MENU5
    int32_t methodId[kMenuSlots] = {};           // MEASUR_ID
    int32_t refsOS[kMenuSlots][kRefLayers] = {}; // COUNTPOINT of each layer, -1 none
    int32_t refsOD[kMenuSlots][kRefLayers] = {};
    uint8_t submenuChosen[kMenuSlots][kSubmenus] = {};
};

// Every field cleared (texts empty, numbers 0) except `chosen`, as the start-up does before loading.
inline void clearAllButChosen(MethodMenuSlots& m) {
    uint8_t keep[kMenuSlots];
    for (int i = 0; i < kMenuSlots; ++i) keep[i] = m.chosen[i];
    m = MethodMenuSlots{};
    for (int i = 0; i < kMenuSlots; ++i) m.chosen[i] = keep[i];
}

}  // namespace lv
