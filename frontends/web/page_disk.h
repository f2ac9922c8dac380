#pragma once
// The files the page hands the machine: the machine's file services read them as the host's
// files (platform/host_disk.h). A file handed over again under the same path replaces it for
// the opens that follow; one already open reads on as it was.
#include <cstdint>
#include <string>
#include <vector>

namespace frontend::page {

void PutFile(const std::string& path, std::vector<uint8_t> bytes);

}  // namespace frontend::page
