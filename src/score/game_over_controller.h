#pragma once
// The end of a game: when the player dies the game-over overlay fades in over 2 s, then
// its seven display elements (the overlay's direct children) come on 0.4 s apart; child 3
// shows the final score, child 5 the best score. Sound effects fall silent from the
// second element on. After the last one any key or button restores the sound level and
// loads "Main" again.
//
// The best score is decided and stored the moment the game ends (the score cannot change
// after the death), not when child 5 comes on: leaving during the sequence keeps a record.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace lf {

class UICanvasGroup;
class AudioMixer;

class GameOverController : public Component {
  LF_COMPONENT(GameOverController)

 public:
  Ref<UICanvasGroup> cg;  ///< the overlay's opacity, fetched at the first run
  static GameOverController* instance;
  AudioMixer* mix = nullptr;  ///< null: the running mixer (AudioMixer::current)
  float timeBetweenDisplays = 0.4f;
  bool gameOver = false;  ///< the sequence has finished and waits for a key

  /// The final score and best score decided at GameOver() (for the report and tests).
  int finalScore = 0;
  int bestScore = 0;
  bool newBest = false;
  bool ended = false;  ///< GameOver() ran

  /// Starts the sequence; called once, by the player's death.
  void GameOver();

  /// Decides the best score for `score` against the stored "HighScore" and stores it
  /// (writing the preferences at once) when it is missing or lower. Returns the best.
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
};

}  // namespace lf
