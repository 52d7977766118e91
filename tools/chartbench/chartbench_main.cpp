// Times the screen chart: a full redraw with all markers, a full redraw with all area cells and
// one marker repaint, on a 600 x 600 image. Run by hand:
//   QT_QPA_PLATFORM=offscreen lorvane-chartbench [--renders DIR] [--rounds N]
// With --renders it also writes the chart in points and areas mode for both eyes as PNG.
#include "chart/ScreenChart.h"

#include <QDir>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// A made-up exam of both eyes, the same on every run, so that timings can be compared. The arrays
// start zeroed, and points skipped in the loop stay that way.
struct Fixture {
    lv::ExamState state;
    lv::PointStates maskOD{}, maskOS{}, working{};
    lv::ResultSet od{}, os{};

    Fixture() {
        state.deviceType = lv::kDeviceFull;
        state.odComplete = state.osComplete = 1;
        state.currentMethodCaption = QStringLiteral("Центральное поле зрения");
        state.fixChecksOD = 20;
        state.fixLossesOD = 1;
        state.startLevelOD = 7;
        state.fixChecksOS = 8;
        state.fixLossesOS = 1;
        state.startLevelOS = 9;
        for (int i = 0; i < lv::kPoints; ++i) {
            const int s = lv::slotOf(i);
            if (s > 52) continue;
            maskOD[i].included = maskOS[i].included = 1;
            // A spread of classes so that every colour shows.
            const uint8_t cls = static_cast<uint8_t>(1 + (i * 7 + s / 5) % 4);
            // cls is a remainder by 4 plus 1, so it lies in 1 to 4: a sum of 23 leaves 3 and gives
            // 4. The other eye uses other factors, which gives it a different pattern.
            od[i] = {1, 1, 0, cls, 0, 0, 0, 2000};
            os[i] = {1, 1, 0, static_cast<uint8_t>(1 + (i * 5 + s / 3) % 4), 0, 0, 0, 2000};
        }
    }
};

// Times the whole loop and divides, so that reading the clock hardly counts even for very short
// calls: 200 calls in 500 ms give 2.5 ms. rounds must be above zero, as it is the divisor.
template <class F>
double perCallMs(int rounds, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString renders;
    int rounds = 200;
    for (int i = 1; i < argc; ++i) {
        // The value is stepped over with ++i, so it isn't read as an option itself. An option
        // without a value after it is ignored, as is an unknown word.
        if (!std::strcmp(argv[i], "--renders") && i + 1 < argc) renders = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    }
    // Declared before the chart built from its parts, so it also outlives it.
    Fixture f;
    lv::ScreenChart chart({f.state, f.maskOD, f.maskOS, f.working, f.od, f.os}, 600, 600);

    if (!renders.isEmpty()) {
        QDir().mkpath(renders);
        for (bool points : {true, false}) {
            chart.setPointsMode(points);
            // Eye 1 is OD and goes with Button2Click(), eye 0 is OS with Button1Click(). Two modes
            // by two eyes make four pictures, the first being chart-points-OD.png.
            for (int eye : {1, 0}) {
                if (eye == 1) chart.Button2Click();
                else chart.Button1Click();
                const QString name = QStringLiteral("%1/chart-%2-%3.png")
                                         .arg(renders, points ? "points" : "areas", eye ? "OD" : "OS");
                chart.snapshot().save(name);
                std::printf("wrote %s\n", qPrintable(name));
            }
        }
    }

    // The mode is switched outside the timed function, so the cost of switching is not in the
    // figure.
    chart.setPointsMode(true);
    f.state.currentEye = 1;
    const double markers = perCallMs(rounds, [&] {
        chart.RedrawChart();
        chart.DrawPointMarkers(true);
    });
    chart.setPointsMode(false);
    const double areas = perCallMs(rounds, [&] {
        chart.RedrawChart();
        chart.DrawPointMarkers(true);
    });
    // The same redraw without the second call; the difference from the figure before it is the
    // cost of drawing the areas again.
    const double areasOnce = perCallMs(rounds, [&] { chart.RedrawChart(); });
    int idx = 0;
    // One marker takes far less time than a redraw, hence 50 times the rounds: 10000 calls by
    // default. The index wraps at kPoints to stay in range, and the second argument runs through 0
    // to 6.
    const double marker = perCallMs(rounds * 50, [&] {
        chart.DrawPointMarker(idx, static_cast<unsigned>(idx % 7));
        idx = (idx + 1) % lv::kPoints;
    });
    std::printf("full redraw, all markers (redraw + markers): %.3f ms\n", markers);
    std::printf("full redraw, all area cells (redraw + areas again, as the eye button): %.3f ms\n", areas);
    std::printf("full redraw, area cells once (RedrawChart): %.3f ms\n", areasOnce);
    std::printf("one marker repaint: %.4f ms\n", marker);
    return 0;
}
