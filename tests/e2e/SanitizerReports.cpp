// See SanitizerReports.h.
#include "tests/e2e/SanitizerReports.h"

#include <gtest/gtest.h>

namespace e2e {

void failOnSanitizerReport(const std::string& program, const std::string& errors) {
    // AddressSanitizer and LeakSanitizer open with "==pid==ERROR: ",
    // UndefinedBehaviorSanitizer with "file:line:column: runtime error: ".
    for (const char* mark : {"==ERROR: ", ": runtime error: "}) {
        if (errors.find(mark) != std::string::npos) {
            ADD_FAILURE() << program << " reported a fault:\n" << errors;
            return;
        }
    }
}

} // namespace e2e
