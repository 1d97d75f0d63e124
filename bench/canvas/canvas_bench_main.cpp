// Entry point of the canvas benchmarks: pictures need a GUI application with the bundled fonts
// before the first text is laid out, so it is made here, ahead of every benchmark.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "ui/theme/fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  korvane::fonts::loadBundledFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
