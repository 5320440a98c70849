// Failure injection on icon loading: the simulated system makes LoadImageW fail for one
// resource id, as often as a test asks, while other ids still load.
#include <gtest/gtest.h>

#include "platform/linux/resource/module.h"
#include "platform/linux/system/simulated.h"
#include "resource.h"
#include "w32/kernel.h"
#include "w32/user.h"

namespace {

class InjectedFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::UseSimulatedSystem();
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().failures.clear();
    }

    static bool Loads(int id)
    {
        HANDLE icon = LoadImageW(resource::ExecutableModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0);
        if (icon)
            DestroyIcon(static_cast<HICON>(icon));
        return icon != nullptr;
    }
};

TEST_F(InjectedFailures, OneIdFailsAsOftenAsAsked)
{
    struct Case {
        const char* what;
        int failingId;
        int times;
        // Whether IDI_LOAD0 + 5 loads on three calls in a row, and whether IDI_LOAD0 + 4 does.
        bool loads[3];
        bool neighbourLoads;
    } cases[] = {
        {"always", IDI_LOAD0 + 5, -1, {false, false, false}, true},
        {"once", IDI_LOAD0 + 5, 1, {false, true, true}, true},
        {"twice", IDI_LOAD0 + 5, 2, {false, false, true}, true},
        {"another id", IDI_APP, -1, {true, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
            sys::Simulated().failures.clear();
            sys::Simulated().FailWith("LoadImageW", c.failingId, c.times);
        }
        for (bool expected : c.loads) {
            SetLastError(0);
            EXPECT_EQ(Loads(IDI_LOAD0 + 5), expected);
            if (!expected) {
                EXPECT_NE(GetLastError(), 0u);
            }
        }
        EXPECT_EQ(Loads(IDI_LOAD0 + 4), c.neighbourLoads);
    }
}

TEST_F(InjectedFailures, EveryIdFailsWhenNoneIsNamed)
{
    sys::Simulated().Fail("LoadImageW");
    for (int id : {IDI_APP, IDI_TASKDEFAULT, IDI_LOAD0, IDI_LOAD0 + IDI_LOADLEVELS - 1})
        EXPECT_FALSE(Loads(id)) << id;
}

}  // namespace
