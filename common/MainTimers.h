#pragma once
// The main window's timers, with the intervals and enabled states the window creates them with.
// The device link, the examination, the save and the shut-down all arm and stop these same objects.
#include "platform/Clock.h"

namespace lv {

struct MainTimers {
    explicit MainTimers(plat::Clock& c = plat::clock())
        : TimerWorkLamp(2400, false, c),
          TimerPause(1000, false, c),
          TimerPauseWork(1000, true, c),
          TimerSound(3000, false, c),
          TimerLight(2000, false, c),
          AnswerLorvane(400, false, c),
          ActivLorvane(1000, false, c),
          TimerTest(200, false, c),
          TimerClock(10000, true, c),
          PauseSave(2, false, c),
          AllowArchiv(10000, false, c),
          TimerBreak(600000, false, c) {}

    plat::Timer TimerWorkLamp;   // response window
    plat::Timer TimerPause;      // start delay in beep mode
    plat::Timer TimerPauseWork;  // 500 ms button hold
    plat::Timer TimerSound;      // never started
    plat::Timer TimerLight;      // stimulus duration
    plat::Timer AnswerLorvane;   // link watchdog
    plat::Timer ActivLorvane;    // poll while the device is silent
    plat::Timer TimerTest;       // LED test steps
    plat::Timer TimerClock;      // clock
    plat::Timer PauseSave;       // save guard
    plat::Timer AllowArchiv;     // save guard
    plat::Timer TimerBreak;      // idle exit
};

}  // namespace lv
