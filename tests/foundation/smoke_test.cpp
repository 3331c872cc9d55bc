/*
 * Checks that the harness can make a window, find the temporary folder and runs as 64-bit code.
 */
#include <windows.h>
#include <gtest/gtest.h>
TEST(Harness, WindowAndTemp) {
  HWND h = CreateWindowExW(0, L"STATIC", L"x", WS_OVERLAPPEDWINDOW, 0,0,100,100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(h, nullptr);
  DestroyWindow(h);
  wchar_t buf[MAX_PATH]; ASSERT_GT(GetTempPathW(MAX_PATH, buf), 0u);
  EXPECT_EQ(sizeof(void*), 8u);
}
