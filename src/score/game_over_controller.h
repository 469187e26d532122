#pragma once
// The end of a game: when the player dies the game-over overlay fades in over 2 s, then
// its seven display elements (the overlay's direct children) come on 0.4 s apart; child 3
// shows the final score, child 5 the best score (with the "NEW BEST" callout when this
// game set it), and the optional labels show the run: the time survived, the layers
// reached and the kills, and which input restarts. Sound effects fall silent from the
// second element on. After the last one any key or button restores the sound level and
// loads "Main" again.
//
// The best score is decided and stored the moment the game ends (the score cannot change
// after the death), not when child 5 comes on: leaving during the sequence keeps a record.
#include <functional>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace lf {

class UICanvasGroup;
class UIText;
class AudioMixer;

class GameOverController : public Component {
  LF_COMPONENT(GameOverController)

 public:
  Ref<UICanvasGroup> cg;  ///< the overlay's opacity, fetched at the first run
  static GameOverController* current;
  AudioMixer* mix = nullptr;  ///< null: the running mixer (AudioMixer::current)
  float timeBetweenDisplays = 0.4f;
  bool gameOver = false;  ///< the sequence has finished and waits for a key

  /// The final score and best score decided at GameOver() (for the report and tests).
  int finalScore = 0;
  int bestScore = 0;
  bool newBest = false;
  bool ended = false;  ///< GameOver() ran
  /// The run in numbers, fixed at GameOver(): game time since the game began, layers that
  /// became active (from `layersReached`), rewarded kills (as the score table counts them).
  float timeSurvived = 0;
  int layers = 0;
  int kills = 0;

  ObjectHandle newBestCallout;  ///< shown with the best score when this game set it
  Ref<UIText> runText;          ///< "TIME 2:31   LAYERS 4   KILLS 87"
  Ref<UIText> restartText;      ///< the words for the device in use
  Ref<UIText> bestCaption;      ///< "BEST", and where this run stands among the stored ones
  /// Where this run stands ("3RD OF YOUR BEST 10"), asked when the best score comes on; "" leaves the caption.
  std::function<std::string_view()> standing;
  /// A line after the run's numbers (the daily challenge's date and seed); "" for none.
  std::function<std::string()> challenge;
  std::function<int()> layersReached;  ///< the scene's count of layers that became active

  /// Starts the sequence; called once, by the player's death.
  void GameOver();

  /// Decides the best score for `score` against the stored "HighScore" and stores it
  /// (the preferences' writing handed to the background thread, Prefs::SaveInBackground)
  /// when it is missing or lower. Returns the best.
  static int DecideBestScore(int score, bool* isNewBest = nullptr);

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  Routine StartEndGame();
  Routine ShowScores();
  void ShowChild(int index);
  void SetChildText(int index, int value);
  AudioMixer* Mixer() const;
  char scoreText_[16] = {};
  char bestText_[16] = {};
  char runText_[160] = {};
  float startTime_ = 0;
};

}  // namespace lf
