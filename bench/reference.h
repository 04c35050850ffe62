#pragma once

// The floor of each workload, written by hand (reference.S): the same 200 passes of 32000
// inner iterations with every test the workload must make, and nothing else.
extern "C" {
void ReferenceLongLoop();
void ReferenceShortLoop();
void ReferenceVariantLoop();
}
