#pragma once
// Every stimulus item with and without the operator's own time: how long its lamp is lit and how
// long the examination waits for the press. The examination tests measure them on the line, the
// main window's tests set them through its controls.
namespace lvtest {

struct StimulusTimeCase {
    int userMs;  // the time the stimulus time window closed with; 0: the window never used
    int item;    // of "Секунды"
    int lampMs, windowMs;
};

inline constexpr StimulusTimeCase kStimulusTimeCases[] = {
    {0, 0, 100, 2400},    {0, 1, 200, 2400},   {0, 2, 500, 2400},   {0, 3, 800, 2400},    {0, 4, 3500, 3500},
    {350, 2, 500, 2400},  {350, 3, 3500, 3500}, {350, 4, 350, 2400}, {250, 4, 250, 2400}, {201, 4, 201, 2400},
    {200, 4, 3500, 3500}, {150, 4, 3500, 3500},
};

}  // namespace lvtest
