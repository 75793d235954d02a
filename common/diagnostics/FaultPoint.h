#pragma once

// Named steps at which a test can end the process on the spot, as a power cut or a
// kill -9 would, to prove that what was half done is recovered. A step is armed by the
// environment variable RUDODO_FAULT_POINT (the step's name) or by ArmFaultPoint in a test
// process; nothing happens in normal runs.
void FaultPoint(const char *step);

// Arms `step` in this process (an empty name disarms).
void ArmFaultPoint(const char *step);
