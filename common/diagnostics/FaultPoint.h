#pragma once

#include <functional>

// Named steps at which a test can end the process on the spot, as a power cut or a
// kill -9 would, to prove that what was half done is recovered. A step is armed by the
// environment variable RUDODO_FAULT_POINT (the step's name) or by ArmFaultPoint in a test
// process; nothing happens in normal runs.
// Builds without the tests (the demo, the package) have no fault points at all.
#ifdef RUDODO_FAULT_POINTS
void FaultPoint(const char *step);
#else
inline void FaultPoint(const char *) {}
#endif

// Arms `step` in this process (an empty name disarms).
void ArmFaultPoint(const char *step);

// Runs `action` at every step, before an armed step ends the process (a test that makes something
// happen at the worst moment: another program's write between two steps). Empty: none.
void SetFaultPointAction(std::function<void(const char *step)> action);
