// The rig's check for sanitizer reports, as the benchmarks take it: they have
// no test to fail, and their figures would not be the program's own if it
// ran into a fault, so the report is said on standard error and the run ends.
#include "tests/e2e/SanitizerReports.h"

#include <cstdio>
#include <cstdlib>

namespace e2e {

void failOnSanitizerReport(const std::string& program, const std::string& errors) {
    // AddressSanitizer and LeakSanitizer open with "==pid==ERROR: ",
    // UndefinedBehaviorSanitizer with "file:line:column: runtime error: ".
    for (const char* mark : {"==ERROR: ", ": runtime error: "}) {
        if (errors.find(mark) != std::string::npos) {
            std::fprintf(stderr, "bench: %s reported a fault:\n%s\n", program.c_str(),
                         errors.c_str());
            std::exit(1);
        }
    }
}

} // namespace e2e
