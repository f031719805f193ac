#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

TEST(SmokeWidgets, ClickRunsSlot) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "smoke_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));

  QPushButton button(QStringLiteral("押す"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(SmokeCodePage, Cp932WaveDash) {
  // Windows maps 0x8160 to FULLWIDTH TILDE, where JIS says WAVE DASH (U+301C).
  const char bytes[] = {'\x81', '\x60'};
  wchar_t out[4] = {};
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, 2, out, 4);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0], wchar_t(0xFF5E));
}

// Fails only when asked, so the smoke run can show that a failing test fails ctest.
TEST(SmokeFailure, FailsWhenAsked) { EXPECT_EQ(std::getenv("TREMOA_SMOKE_FAIL"), nullptr); }
