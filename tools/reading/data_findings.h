#pragma once
// An issue's data as the reader would meet them.
#include <string>

#include "authoring/container_image.h"
#include "tools/reading/findings.h"

namespace tools {

// Errors where the data can't be read as an issue (a picture stream that does not decode to
// exactly four planes, a contents block without 31 entries), warnings for what the reader reads
// oddly. `name` prefixes each line.
Findings Inspect(const IssueData& issue, const std::string& name);

}  // namespace tools
