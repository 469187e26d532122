#include "core/run_facts.h"
#include "score/game_over_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/controller_glyphs.h"
#include "core/play_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "engine/ui/ui.h"
#include "menus/screens.h"
#include "score/score_controller.h"

namespace lf {

GameOverController* GameOverController::current = nullptr;

int GameOverController::DecideBestScore(int score, bool* isNewBest) {
  bool stored = Prefs::HasKey("HighScore");
  int best = Prefs::GetInt("HighScore", 0);
  bool beat = !stored || best < score;
  if (beat) {
    Prefs::SetInt("HighScore", score);
    // Written by the background thread: the frame the game ends in waits for no disk (the
    // NEW BEST callout, seconds later, waits for the writing to have ended).
    Prefs::SaveInBackground();
    // Another game on the same folder may have stored a higher one meanwhile: the save
    // keeps the higher, and this game is then no new best.
    best = Prefs::GetInt("HighScore", score);
    beat = best <= score;
  }
  if (isNewBest) *isNewBest = beat;
  return best;
}

void GameOverController::OnStart() {
  cg = gameObject().Get<UICanvasGroup>();
  current = this;
  GameObject& self = gameObject();
  for (size_t i = 0; i < self.childCount(); i++)
    if (GameObject* c = self.child(i)) c->SetActive(false);
  if (GameObject* c = newBestCallout.Get()) c->SetActive(false);
  startTime_ = Time::time();
}

void GameOverController::OnDestroy() {
  if (current == this) current = nullptr;
}

AudioMixer* GameOverController::Mixer() const { return mix ? mix : AudioMixer::current; }

void GameOverController::GameOver() {
  if (ended) return;  // a second death message changes nothing
  ended = true;
  finalScore = ScoreController::current ? ScoreController::current->currentScore : 0;
  bestScore = DecideBestScore(finalScore, &newBest);
  timeSurvived = Time::time() - startTime_;
  layers = layersReached ? layersReached() : 0;
  kills = ScoreController::current ? ScoreController::current->kills : 0;
  if (UIText* t = runText.Get()) {
    // Made in the overlay's own buffer: the line and the daily challenge's words after it.
    int seconds = int(timeSurvived);
    int n = std::snprintf(runText_, sizeof runText_, "TIME %d:%02d   LAYERS %d   KILLS %d", seconds / 60, seconds % 60,
                          layers, kills);
    if (challenge)
      if (std::string daily = challenge(); !daily.empty() && n >= 0 && size_t(n) < sizeof runText_)
        std::snprintf(runText_ + n, sizeof runText_ - size_t(n), "   %s", daily.c_str());
    t->SetText(runText_);
  }
  RunFacts::Tell({RunFact::Kind::GameOver, finalScore, false, {}});
  Trace::Event("game_over", {{"score", finalScore},
                             {"best", bestScore},
                             {"new_best", newBest},
                             {"seconds", timeSurvived},
                             {"layers", layers},
                             {"kills", kills}});
  Screens::Show(Screen::GameOver);
  StartRoutine("StartEndGame", StartEndGame());
}

Routine GameOverController::StartEndGame() {
  for (;;) {
    UICanvasGroup* group = cg.Get();
    // Without a canvas group the fade is skipped and the scores still come on.
    if (!group || group->alpha >= 1) break;
    // Half the opacity per second, so 0 to 1 takes about 2 s at any frame rate.
    group->alpha += Time::deltaTime() * 0.5f;
    co_await NextFrame();
  }
  StartRoutine("ShowScores", ShowScores());
}

void GameOverController::ShowChild(int index) {
  if (GameObject* c = gameObject().child(size_t(index))) c->SetActive(true);
}

void GameOverController::SetChildText(int index, int value) {
  GameObject* c = gameObject().child(size_t(index));
  if (!c) return;
  UIText* label = c->GetInChildren<UIText>();
  if (!label) return;
  // Index 3 has its own buffer and any other index uses bestText_, so the two numbers never
  // overwrite each other. Sixteen bytes hold any 32-bit int with its sign.
  char* buffer = index == 3 ? scoreText_ : bestText_;
  std::snprintf(buffer, 16, "%d", value);
  label->SetText(buffer);
}

Routine GameOverController::ShowScores() {
  ShowChild(0);
  co_await WaitSeconds(timeBetweenDisplays);
  ShowChild(1);
  if (AudioMixer* m = Mixer()) m->SetLevel("SoundVolume", -80.0f);
  co_await WaitSeconds(timeBetweenDisplays);
  ShowChild(2);
  co_await WaitSeconds(timeBetweenDisplays);
  ShowChild(3);
  SetChildText(3, finalScore);
  co_await WaitSeconds(timeBetweenDisplays);
  ShowChild(4);
  if (UIText* caption = bestCaption.Get(); caption && standing)
    if (std::string_view where = standing(); !where.empty()) {
      char line[96];
      int n = std::snprintf(line, sizeof line, "BEST  -  THIS RUN: %.*s", int(where.size()), where.data());
      caption->SetText(std::string_view(line, size_t(std::clamp(n, 0, int(sizeof line) - 1))));
    }
  co_await WaitSeconds(timeBetweenDisplays);
  if (newBest) {
    // NEW BEST tells of a best that is on the disk: the save handed to the background at
    // the game over has long ended by now (a disk slower than that is waited for here),
    // and a higher best another game stored meanwhile makes this one no new best.
    Prefs::FinishSave();
    if (const int stored = Prefs::GetInt("HighScore", bestScore); stored > finalScore) {
      newBest = false;
      bestScore = stored;
    }
  }
  ShowChild(5);
  SetChildText(5, bestScore);
  // A game that scored nothing keeps its stored best (the first one counts) but is no feat.
  if (GameObject* c = newBestCallout.Get()) c->SetActive(newBest && finalScore > 0);
  co_await WaitSeconds(timeBetweenDisplays);
  if (UIText* t = restartText.Get()) {
    PlayDevice d = CurrentPlayDevice();
    Input* in = Input::current();
    const char* glyph = in && d == PlayDevice::Controller ? ControllerGlyph(*in, Input::UI(UIAction::Submit)) : "";
    if (*glyph && SpriteLibrary::Find(glyph)) {
      // Any button restarts; the menus' select button, drawn for the pad in hand, says so.
      const PromptPiece pieces[] = {{"PRESS ", glyph, ""}, {" OR ANY BUTTON TO PLAY AGAIN", "", ""}};
      ShowPrompt(*t, pieces);
    } else {
      ShowPrompt(*t, d == PlayDevice::Touch        ? "TAP TO PLAY AGAIN"
                     : d == PlayDevice::Controller ? "PRESS ANY BUTTON TO PLAY AGAIN"
                                                   : "PRESS ANY KEY TO PLAY AGAIN");
    }
  }
  ShowChild(6);
  gameOver = true;
}

void GameOverController::OnUpdate() {
  if (!gameOver) return;
  Engine* engine = Engine::current();
  if (!engine || !engine->input().AnyKeyOrButtonDown()) return;
  Time::SetTimeScale(1);
  float v = Prefs::HasKey("SFXVol") ? Prefs::GetFloat("SFXVol", 1) : 1.0f;
  // Turns the linear volume into decibels: 1 gives 0 dB and 0.5 about -6 dB. Zero has no finite
  // logarithm, so it takes the -80 dB floor directly, and volumes under 0.0001 are raised to it.
  float dB = v > 0 ? 20.0f * std::log10(v) : -80.0f;
  if (dB < -80.0f) dB = -80.0f;
  if (AudioMixer* m = Mixer()) m->SetLevel("SoundVolume", dB);
  gameObject().scene().LoadScene("Main");
  gameOver = false;  // one load per press
}

}  // namespace lf
