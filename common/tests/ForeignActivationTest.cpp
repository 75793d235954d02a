// The rule behind keeping the station's windows in front.
#include "platform/ForeignActivation.h"

#include <gtest/gtest.h>

namespace {

TEST(ForeignActivationTest, ActsOnceForEachChangeToAnotherProgramsWindow)
{
    ForeignActivation rule(QStringLiteral("番号呼出"));
    struct Step
    {
        std::optional<ActiveWindowInfo> active;
        bool acts;
    };
    const Step steps[] = {
        {std::nullopt, false},                                    // no window manager answers
        {ActiveWindowInfo{1, QStringLiteral("メモ帳")}, true},    // another program's window
        {ActiveWindowInfo{1, QStringLiteral("メモ帳")}, false},   // the same one: once only
        {ActiveWindowInfo{2, QStringLiteral("番号呼出")}, false}, // our own
        {ActiveWindowInfo{1, QStringLiteral("メモ帳")}, true},    // back to the other one
        {std::nullopt, false},
        {ActiveWindowInfo{1, QStringLiteral("メモ帳")}, false}, // unchanged behind a look without answer
        {ActiveWindowInfo{3, QStringLiteral("番号呼出 - 設定")}, false}, // a title that holds ours
    };
    int index = 0;
    for (const Step &step : steps)
        EXPECT_EQ(rule.look(step.active), step.acts) << "step " << index++;
}

} // namespace
