// zintool: make, inspect, preview and port issues of the reader.
#include <iostream>

#include "files/temporaries.h"
#include "tools/zintool/cli.h"

int main(int argc, char** argv) {
  files::RemoveTemporariesOnSignals();
  const int code =
      tools::RunZintool(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "zintool: standard output: can't write\n";
    return 1;
  }
  return code;
}
