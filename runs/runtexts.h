#pragma once

#include <string>

// The elapsed seconds as a run shows them: "#.000" followed by " seconds".
std::string ElapsedText(float seconds);
