// Starting a program in a child process, for the tests and the benchmarks.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

// Replaces the child process by `program` run with the arguments; never
// returns (status 127 when it cannot be started).
[[noreturn]] inline void exec_program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}
