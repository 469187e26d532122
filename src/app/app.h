#pragma once
namespace lf {
/// The exit statuses: 0 done; 1 the game could not start or its report or trace could not be
/// written; 2 a bad command line or input script; 3 a replay file that cannot be played
/// (damaged, another version's); kExitReplayDiffers a replay played to its end that did not
/// come out as recorded.
inline constexpr int kExitReplayDiffers = 4;
/// Parses the command line, builds the engine and the game, runs, writes the report.
int RunApp(int argc, char** argv);
}  // namespace lf
