/*
 * Decides at each named step whether to end the process. The armed name comes from
 * RUDODO_FAULT_POINT on first use, unless ArmFaultPoint set it, and the optional action sees every
 * step before the check.
 */
#include "diagnostics/FaultPoint.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string &armedStep()
{
    // Read once, on the first call; a later ArmFaultPoint overwrites it.
    static std::string step = [] {
        const char *fromEnvironment = std::getenv("RUDODO_FAULT_POINT");
        return std::string(fromEnvironment ? fromEnvironment : "");
    }();
    return step;
}

std::function<void(const char *)> &stepAction()
{
    static std::function<void(const char *)> action;
    return action;
}

} // namespace

#ifdef RUDODO_FAULT_POINTS
void FaultPoint(const char *step)
{
    if (const auto &action = stepAction())
        action(step);
    const std::string &armed = armedStep();
    // SIGKILL cannot be caught, so nothing is flushed or cleaned up, as in a power cut.
    if (!armed.empty() && armed == step)
        ::kill(::getpid(), SIGKILL);
}
#endif

void ArmFaultPoint(const char *step)
{
    armedStep() = step ? step : "";
}

void SetFaultPointAction(std::function<void(const char *step)> action)
{
    stepAction() = std::move(action);
}
