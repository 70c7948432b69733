// The program's VTK modules: a render window under the X server is VTK's OpenGL one and draws.
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(VtkRenderWindow, IsOpenGlUnderXAndClearsToItsBackground) {
  // The test script runs every test under a virtual X server; by hand, without one, nothing to do.
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  vtkNew<vtkRenderWindow> window;
  EXPECT_EQ(std::string(window->GetClassName()), "vtkXOpenGLRenderWindow");

  vtkNew<vtkRenderer> renderer;
  renderer->SetBackground(1.0, 0.0, 0.0);
  window->AddRenderer(renderer);
  window->SetOffScreenRendering(true);
  window->SetSize(8, 8);
  window->Render();

  vtkNew<vtkUnsignedCharArray> pixel;
  ASSERT_EQ(window->GetPixelData(3, 3, 3, 3, 0, pixel), 1);
  ASSERT_EQ(pixel->GetNumberOfValues(), 3);
  EXPECT_EQ(pixel->GetValue(0), 255);
  EXPECT_EQ(pixel->GetValue(1), 0);
  EXPECT_EQ(pixel->GetValue(2), 0);
}

}  // namespace
