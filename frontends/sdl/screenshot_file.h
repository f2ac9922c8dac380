#pragma once
// Where Ctrl+F5 saves the screen: the current folder when it is writable, else zintal/ in the
// user's pictures folder (xdg-user-dir PICTURES, else ~/Pictures), made when missing. Names are
// zintalNNN.png, never one that exists.
#include <filesystem>
#include <string>

namespace frontend {

// The folder, or empty with a message when there is none to write to.
std::filesystem::path ScreenshotFolder(std::string& error);

// The first zintalNNN.png not yet in `folder`, taken by creating it empty so that no other
// writer gets it; empty with a message when none can be made.
std::filesystem::path TakeScreenshotName(const std::filesystem::path& folder, std::string& error);

}  // namespace frontend
