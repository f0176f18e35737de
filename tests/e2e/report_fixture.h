#pragma once
// Multi-page prepared reports for the end-to-end tests, recorded through the
// report printer as the report component records them.
#include <cstdint>
#include <string>

namespace pelagon::e2e {

// Records pages of distinct coloured blocks and text into a PRP file, with the
// page bodies coded when compressed is set.
void WriteReport(const std::string& fileName, int32_t pages, bool compressed);

}  // namespace pelagon::e2e
