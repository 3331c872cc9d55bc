// A case that this system cannot run is skipped, except under CI (CI=true),
// where it fails: a green run there means that every case ran.
#pragma once

#include <gtest/gtest.h>

#include "TestSupport.h"

#define SKIP_OR_FAIL_UNDER_CI(why)             \
    do {                                       \
        if (EnvironmentText(L"CI") == L"true") \
            FAIL() << (why);                   \
        GTEST_SKIP() << (why);                 \
    } while (false)
