// The directory of the running executable, ending in '/'.
#pragma once

#include <string>

// Empty when the path of the executable cannot be found.
std::string program_directory();
