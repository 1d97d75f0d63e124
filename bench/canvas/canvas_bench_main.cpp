// Entry point of the benchmarks that paint (the canvas's, and the simulator page's): pictures
// need an application with the bundled fonts before the first text is laid out, so it is made
// here, ahead of every benchmark. A widgets application, so that pages can be shown too.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/theme/fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korvane::fonts::loadBundledFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
