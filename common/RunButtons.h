#pragma once
// The main window's run controls as the device link and the examination know them: by what they
// do. The window maps each onto its own button.
namespace lv {

enum class RunButton {
    DeviceTest,  // "Тест": the LED test
    Start,       // ▶
    Pause,       // pause / resume
    Stop,
};

}  // namespace lv
