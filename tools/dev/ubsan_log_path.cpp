// Linked into every program of the sanitizer build (tools/dev/sanitize.sh).
//
// GCC loads two runtimes for -fsanitize=address,undefined: libasan and libubsan, each with its own
// report file. libubsan's start-up hands the log_path of UBSAN_OPTIONS to the set-report-path
// function it finds first, which is libasan's, so its own reports stay on standard error, where
// the script does not look and a test that captures a child's output hides them. This points
// libubsan's report file at that log_path before any other code of the program runs.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// The value of log_path in a sanitizer option string (options are separated by ':', ',' or blanks;
// a value may be quoted).
std::string logPath(const char* options) {
    const auto separator = [](char c) { return c == ':' || c == ',' || c == ' ' || c == '\t' || c == '\n'; };
    std::string path;
    const char* p = options;
    while (*p) {
        while (*p && separator(*p)) ++p;
        const char* name = p;
        while (*p && *p != '=' && !separator(*p)) ++p;
        const bool isLogPath = size_t(p - name) == 8 && std::strncmp(name, "log_path", 8) == 0;
        if (*p != '=') continue;
        ++p;
        std::string value;
        if (*p == '\'' || *p == '"') {
            const char quote = *p++;
            while (*p && *p != quote) value += *p++;
            if (*p) ++p;
        } else {
            while (*p && !separator(*p)) value += *p++;
        }
        if (isLogPath) path = value;  // the last one counts, as for the runtime
    }
    return path;
}

__attribute__((constructor(101))) void sendUndefinedBehaviourReportsToTheLogPath() {
    const char* options = std::getenv("UBSAN_OPTIONS");
    if (!options) return;
    const std::string path = logPath(options);
    if (path.empty()) return;
    void* ubsan = ::dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!ubsan) return;  // one runtime for both: log_path applies already
    using SetReportPath = void (*)(const char*);
    if (auto set = reinterpret_cast<SetReportPath>(::dlsym(ubsan, "__sanitizer_set_report_path"))) set(path.c_str());
    ::dlclose(ubsan);
}

}  // namespace
