#pragma once
#include "files/file_io.h"

namespace authoring {

// One clear line: which file, what is wrong. The one error type of the authoring side: it
// carries the path, what was being done and the reason (files::FileError).
using ToolError = files::FileError;

}  // namespace authoring
