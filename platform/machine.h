#pragma once

#include <string>

// The machine and the build that results come from, as the copied results and
// tembrel-bench name them.
struct MachineFacts {
    std::string processor; // its model, as the processor names itself
    unsigned cores = 0;    // logical processors
    std::string system;    // the operating system and its kernel
    std::string compiler;  // the compiler and the build type
};
MachineFacts ThisMachine();

// The program's version, as the build was given it.
const char* ProgramVersion();
