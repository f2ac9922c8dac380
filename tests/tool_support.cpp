#include "tests/tool_support.h"

#include <fstream>
#include <sstream>

#include "platform/reader_mark.h"
#include "tools/zintool/commands.h"

namespace testing_support {

ToolRun Zintool(const std::vector<std::string>& args) {
  std::vector<std::string> line = {"zintool"};
  line.insert(line.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const int code = tools::RunZintool(line, out, err);
  return {code, out.str(), err.str()};
}

std::filesystem::path MakeReader(const TempDir& dir) {
  const std::filesystem::path reader = dir.Path() / "reader";
  std::string bytes =
      "\x7F"
      "ELF" +
      std::string(platform::kReaderMark);
  bytes.resize(3000, '\xCC');
  WriteFile(reader, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return reader;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support
