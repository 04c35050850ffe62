#pragma once

#include <string>
#include <vector>

// The machine and the build that results come from, as the copied results and
// tembrel-bench name them.
struct MachineFacts {
    std::string processor; // its model, as the processor names itself
    unsigned cores = 0;    // logical processors
    std::string system;    // the operating system and its kernel
    std::string compiler;  // the compiler and the build type
};
MachineFacts ThisMachine();

// The same as the results give them, a labelled row each, in this order: Processor, Cores,
// System, Compiler.
struct MachineRow {
    const char* label;
    std::string value;
    bool count = false; // a count (the cores), which JSON writes as a number; else a name
};
std::vector<MachineRow> MachineRows();

// The program's version, as the build was given it.
const char* ProgramVersion();
