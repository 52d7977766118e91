// lorvane-sim: answers as the perimeter on a pseudo-terminal. The first line on stdout is the
// slave's path; the program keeps running, so a script starts it in the background:
//   lorvane-sim --seed 3 --log sim.log >sim.path &
//   until [ -s sim.path ]; do sleep 0.1; done
//   export LORVANE_COM1=$(head -n1 sim.path)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/simulator/DeviceModel.h"
#include "tools/simulator/PatientModel.h"
#include "tools/simulator/PtyPerimeter.h"

namespace {

// Printed verbatim by --help. The defaults quoted here are plain text, not taken from
// PatientConfig or PtyOptions, so a changed default must be changed here as well. The 2.29 ms
// follow from the line format: one start bit, eight data bits and two stop bits make 11 bits, and
// 11 / 4800 s is 2.29 ms.
const char kHelp[] = R"(Usage: lorvane-sim [options]
Opens a pseudo-terminal, prints its slave path as the first line on stdout and answers there as
the perimeter does (4800 baud 8N2 pacing: every byte takes 2.29 ms in each direction). Every byte
received and sent is logged with its time in seconds since the start.

Patient:
  --seed N                 random seed (default 1); the same seed and bytes give the same answers
  --eye od|os|both         the eye at the perimeter, whose blind spot answers: od right
                           (default), os left, or a blind spot on both sides. The workstation
                           does not say which eye it examines; its blind-spot search, which
                           lights that eye's candidate points in a fixed order, does: the
                           patient takes the eye of every search that begins (logged)
  --fixed-eye              keep the eye of --eye whatever the workstation searches
  --threshold L            workstation level seen half the time at a normal point (default 30);
                           a larger level is a dimmer stimulus
  --slope L                threshold falls by L levels per degree of eccentricity (default 0.03)
  --jitter L               standard deviation of the per-point threshold (default 1)
  --fos-sigma L            spread of the frequency-of-seeing curve in levels (default 1.5)
  --fp RATE                false positives: presses on stimuli not seen (default 0)
  --fn RATE                false negatives: no press on stimuli seen (default 0)
  --fixation-loss RATE     presses on stimuli in the blind spot (default 0)
  --rt-median MS --rt-p5 MS --rt-p95 MS
                           reaction time quantiles (default 450, 310, 740; shifted log-normal)
  --hold-min MS --hold-max MS
                           how long the button stays down (default 550..900)
  --blind-spot X,Y,W,H     right-eye blind spot centre and half-width, half-height in degrees
                           (default 15,-1.5,3,4; mirrored for the left eye)
  --scotoma X,Y,R[,DEPTH]  a scotoma centred at X,Y (degrees, x right, y up) of radius R;
                           without DEPTH absolute, else DEPTH levels brighter needed; repeatable

Faults:
  --silent-after S         stop answering after S seconds
  --silent-for S           ... and answer again S seconds later (default: for good)
  --garbage-every MS       send one random byte every MS milliseconds
  --unplug-after S         close the pseudo-terminal after S seconds (the other side gets a
                           hang-up); without --replug-after the program then ends
  --replug-after S         open a new pseudo-terminal S seconds after the unplug; its path is
                           printed as a further line on stdout
  A line error (framing, parity, overrun) cannot be produced over a pseudo-terminal: it has no
  UART. The in-process simulated line of the tests can raise one.

Other:
  --link PATH              keep a symbolic link PATH pointing at the current slave
  --log FILE               write the log to FILE instead of stderr
  --help                   this text

The program runs until SIGINT or SIGTERM (or an unplug without replug) and exits with 0. It keeps
running while nobody has the line open, because the workstation closes and reopens its port when
it reconnects.
)";

// Ends the process with status 2, which separates a bad command line from the 0 of --help. Callers
// rely on it not returning: they go straight on to use the value they have just checked, with no
// error path of their own.
[[noreturn]] void usage(const std::string& msg) {
    std::fprintf(stderr, "lorvane-sim: %s\nTry lorvane-sim --help\n", msg.c_str());
    std::exit(2);
}

double number(const std::string& opt, const std::string& v) {
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    // strtod stops at the first character it cannot use, so "3.5x" leaves end at the x and is
    // refused. An empty string leaves end at the terminator, just as a good number does, and needs
    // its own test. Negative values pass; a caller that needs a range checks it itself.
    if (v.empty() || *end) usage("bad number for " + opt + ": " + v);
    return d;
}

std::vector<double> numbers(const std::string& opt, const std::string& v, size_t minCount, size_t maxCount) {
    std::vector<double> out;
    size_t pos = 0;
    // The <= matters: after a trailing comma pos equals the size, and the extra round hands an
    // empty piece to number(), which refuses it. So "1,2," is an error and not two values, and an
    // empty list fails the same way. "15,-1.5,3,4" starts pieces at 0, 3, 8 and 10 and gives four
    // values.
    while (pos <= v.size()) {
        const size_t comma = v.find(',', pos);
        out.push_back(number(opt, v.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos)));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    if (out.size() < minCount || out.size() > maxCount) usage("wrong number of values for " + opt + ": " + v);
    return out;
}

double rate(const std::string& opt, const std::string& v) {
    const double r = number(opt, v);
    // Both ends are allowed: 0 and 1 are valid rates.
    if (r < 0 || r > 1) usage(opt + " must lie between 0 and 1");
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    lv::sim::PatientConfig pc;
    lv::sim::PtyOptions po;
    std::string logPath;

    std::vector<std::string> args(argv + 1, argv + argc);
    // Options are taken from left to right, so a repeated one replaces the earlier value, except
    // --scotoma, which adds to a list.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string opt = args[i];
        std::string val;
        bool hasVal = false;
        // Accepts --opt=value beside --opt value. The split is at the first '=', so --link=a=b
        // gives the value "a=b". From here on opt is the bare name, which the comparisons and the
        // error messages use.
        if (const size_t eq = opt.find('='); opt.rfind("--", 0) == 0 && eq != std::string::npos) {
            val = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
            hasVal = true;
        }
        // Gives the inline value or else consumes the next argument by advancing i, so a branch
        // must call it only once. The next argument is taken even if it starts with a dash; that
        // is what lets "--blind-spot -15,-1.5,3,4" through.
        auto value = [&]() -> std::string {
            if (hasVal) return val;
            if (i + 1 >= args.size()) usage("missing value for " + opt);
            return args[++i];
        };
        if (opt == "--help" || opt == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (opt == "--seed") {
            const std::string v = value();
            char* end = nullptr;
            // Parsed as an integer and not through number(), since a double cannot hold every
            // integer above 2^53. Base 0 follows the C prefixes: "0x10" is 16 and "010" is 8.
            pc.seed = std::strtoull(v.c_str(), &end, 0);
            if (v.empty() || *end) usage("bad seed: " + v);
        } else if (opt == "--eye") {
            const std::string v = value();
            if (v == "od" || v == "OD") pc.side = lv::sim::BlindSpotSide::Right;
            else if (v == "os" || v == "OS") pc.side = lv::sim::BlindSpotSide::Left;
            else if (v == "both") pc.side = lv::sim::BlindSpotSide::Both;
            else usage("--eye takes od, os or both");
        } else if (opt == "--fixed-eye") pc.followEye = false;
        else if (opt == "--threshold") pc.baseLevel = number(opt, value());
        else if (opt == "--slope") pc.eccentricitySlope = number(opt, value());
        else if (opt == "--jitter") pc.thresholdJitter = number(opt, value());
        else if (opt == "--fos-sigma") pc.fosSigma = number(opt, value());
        else if (opt == "--fp") pc.falsePositiveRate = rate(opt, value());
        else if (opt == "--fn") pc.falseNegativeRate = rate(opt, value());
        else if (opt == "--fixation-loss") pc.fixationLossRate = rate(opt, value());
        else if (opt == "--rt-median") pc.rtMedianMs = number(opt, value());
        else if (opt == "--rt-p5") pc.rtP5Ms = number(opt, value());
        else if (opt == "--rt-p95") pc.rtP95Ms = number(opt, value());
        else if (opt == "--hold-min") pc.holdMinMs = number(opt, value());
        else if (opt == "--hold-max") pc.holdMaxMs = number(opt, value());
        else if (opt == "--blind-spot") {
            auto v = numbers(opt, value(), 4, 4);
            // The order is centre x, centre y, half-width, half-height. With 15,-1.5,3,4 the spot
            // reaches from 12 to 18 degrees across and from -5.5 to 2.5 degrees in height.
            pc.blindSpot = {v[0], v[1], v[2], v[3]};
        } else if (opt == "--scotoma") {
            auto v = numbers(opt, value(), 3, 4);
            lv::sim::Scotoma s;
            s.x = v[0];
            s.y = v[1];
            s.radius = v[2];
            // The number of values picks the kind: "10,5,3" is an absolute scotoma of radius 3,
            // while "10,5,3,8" is a relative one of depth 8. With three values depth keeps its
            // default.
            s.absolute = v.size() == 3;
            if (v.size() == 4) s.depth = v[3];
            pc.scotomas.push_back(s);
        } else if (opt == "--silent-after") po.silentAfterS = number(opt, value());
        else if (opt == "--silent-for") po.silentForS = number(opt, value());
        else if (opt == "--garbage-every") po.garbageEveryMs = number(opt, value());
        else if (opt == "--unplug-after") po.unplugAfterS = number(opt, value());
        else if (opt == "--replug-after") po.replugAfterS = number(opt, value());
        else if (opt == "--link") po.link = value();
        else if (opt == "--log") logPath = value();
        else usage("unknown option " + opt);
    }
    // Checked after the loop, because the two limits may come in either order and one may be left
    // at its default. With the default maximum of 900, --hold-min 1000 alone is refused. Equal
    // limits are accepted.
    if (pc.holdMinMs < 0 || pc.holdMaxMs < pc.holdMinMs) usage("--hold-min must not exceed --hold-max");
    // The quantiles must rise strictly, defaults included: --rt-median 800 alone fails against the
    // default --rt-p95 of 740. The negated form also refuses NaN, for which every comparison is
    // false.
    if (!(pc.rtP5Ms < pc.rtMedianMs && pc.rtMedianMs < pc.rtP95Ms))
        usage("reaction time quantiles must rise: --rt-p5 < --rt-median < --rt-p95");

    // Opened only once the options have passed, because "w" empties an existing file and a
    // mistyped command would otherwise wipe the previous log. Without a path the log stays on
    // stderr.
    if (!logPath.empty()) {
        po.log = std::fopen(logPath.c_str(), "w");
        if (!po.log) usage("cannot write " + logPath + ": " + std::strerror(errno));
    }

    lv::sim::PatientModel patient(pc);
    lv::sim::DeviceModel device(patient);
    const int code = lv::sim::runPtyPerimeter(device, po);
    // Closing writes out what is still buffered; stderr was not opened here and is left alone.
    if (po.log && po.log != stderr) std::fclose(po.log);
    return code;
}
