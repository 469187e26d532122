#pragma once
namespace lf {
/// Parses the command line, builds the engine and the game, runs, writes the report.
int RunApp(int argc, char** argv);
}  // namespace lf
