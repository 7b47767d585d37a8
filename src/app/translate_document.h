// "kiv --translate ...": text into braille from the command line.
#pragma once

#include <string>

// argv[1] is "--translate"; the program directory ends in '/'.  Returns
// the exit status.
int translate_main(int argc, char** argv, const std::string& program_dir);
