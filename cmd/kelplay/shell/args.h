#pragma once

#include <string>
#include <vector>

namespace kelplay {

// The arguments after the program name, as UTF-8 (on Windows read as UTF-16 from the system).
std::vector<std::string> commandLineArgs(int argc, char** argv);

}  // namespace kelplay
