// The background track: a sequencer in code. Driving electronic at 128 BPM in
// A minor: four-on-the-floor drums, a sixteenth-note bass arpeggio, a pad in the
// breakdown and a square lead that comes and goes.
//
// Every note is rendered on its own and added into the track at its position
// modulo the track's length, so the tails of the last bar ring on over the first
// one: the loop point is seamless by construction.
#include <cstdint>

#include "content/sound/sounds.h"
#include "content/sound/synth.h"

namespace lf::sound::detail {

namespace {

constexpr int kSamplesPerBeat = 22500;  // 128 BPM at 48 kHz
constexpr int kStep = kSamplesPerBeat / 4;
constexpr int kBars = 34;
constexpr int kLength = kBars * 4 * kSamplesPerBeat;  // 63.75 s
// The bass filter closes with a 40 ms time constant: e^(-1 / (0.04 s · 48 kHz)) per sample.
constexpr float kBassFilterFall = 0.99947930f;

// Samples being built. With a wrap length, writes past the end land at the start
// (the whole track); without one it grows to fit (a bar rendered once and reused).
class Buffer {
 public:
  explicit Buffer(int wrap = 0) : wrap_(wrap) { s_.assign(std::size_t(wrap), 0.0f); }
  void Add(int at, const std::vector<float>& v, float gain) {
    Reserve(at, int(v.size()));
    // In straight runs (to the wrap, then on from the start): the same sums sample by
    // sample, in a loop the compiler can do several samples at a time.
    for (std::size_t i = 0; i < v.size();) {
      const std::size_t to = Index(at + int(i));
      std::size_t run = v.size() - i;
      if (wrap_ != 0 && run > std::size_t(wrap_) - to) run = std::size_t(wrap_) - to;
      float* out = s_.data() + to;
      const float* in = v.data() + i;
      for (std::size_t k = 0; k < run; ++k) out[k] += in[k] * gain;
      i += run;
    }
  }
  template <class F>
  void Note(int at, int frames, F&& f) {
    Reserve(at, frames);
    for (int i = 0; i < frames; ++i) s_[Index(at + i)] += f(float(i) / kRate);
  }
  std::vector<float>& samples() { return s_; }

 private:
  void Reserve(int at, int frames) {
    const std::size_t end = std::size_t(at) + std::size_t(frames);
    if (wrap_ == 0 && s_.size() < end) s_.resize(end, 0.0f);
  }
  std::size_t Index(int i) const { return std::size_t(wrap_ != 0 && i >= wrap_ ? i % wrap_ : i); }
  int wrap_;
  std::vector<float> s_;
};

template <class F>
std::vector<float> OneShot(float seconds, F&& f) {
  std::vector<float> s(std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = f(float(i) / kRate);
  return s;
}

// Chords, one per bar: Am, F, C, G (roots as MIDI notes, with the chord's third).
struct Chord {
  int root;
  int third;
};
constexpr Chord kChords[] = {{45, 3}, {41, 4}, {48, 4}, {43, 4}};

// The lead's phrase over the four chords, in steps (sixteenths) from the bar: note, length.
struct LeadNote {
  int bar;
  int step;
  int note;
  int length;
};
constexpr LeadNote kPhraseA[] = {
    {0, 0, 76, 3},  {0, 3, 74, 3}, {0, 6, 72, 2},  {0, 8, 69, 4}, {0, 12, 72, 4}, {1, 0, 77, 3}, {1, 3, 76, 3},
    {1, 6, 72, 2},  {1, 8, 69, 6}, {1, 14, 72, 2}, {2, 0, 79, 3}, {2, 3, 76, 3},  {2, 6, 72, 2}, {2, 8, 76, 4},
    {2, 12, 79, 4}, {3, 0, 74, 6}, {3, 6, 71, 2},  {3, 8, 67, 4}, {3, 12, 71, 4},
};
constexpr LeadNote kPhraseB[] = {
    {0, 0, 81, 2}, {0, 2, 79, 2}, {0, 4, 76, 2},  {0, 6, 79, 2},  {0, 8, 81, 4}, {0, 12, 84, 4}, {1, 0, 81, 4},
    {1, 4, 77, 4}, {1, 8, 76, 2}, {1, 10, 77, 2}, {1, 12, 72, 4}, {2, 0, 79, 2}, {2, 2, 76, 2},  {2, 4, 72, 2},
    {2, 6, 76, 2}, {2, 8, 79, 4}, {2, 12, 84, 4}, {3, 0, 83, 4},  {3, 4, 79, 4}, {3, 8, 74, 4},  {3, 12, 71, 4},
};

// Sections by bar: what plays.
struct Section {
  bool kick, snare, hats, bass, pad;
  int lead;
};  // lead: 0 none, 1 A, 2 B
Section SectionAt(int bar) {
  if (bar < 8) return {true, bar >= 4, true, true, false, 0};  // groove builds
  if (bar < 16) return {true, true, true, true, false, 1};     // lead A
  if (bar < 20) return {false, false, true, true, true, 0};    // breakdown
  if (bar < 28) return {true, true, true, true, false, 2};     // lead B
  return {true, true, true, true, true, bar < 32 ? 1 : 0};     // out, back to the top
}

}  // namespace

// Over a hundred lines on purpose: the score of the music, bar by bar, in one place.
AudioClip MakeMusic() {
  Buffer track(kLength);
  Noise noise(Seed("Music"));

  const std::vector<float> kick = OneShot(0.32f, [p = Phase{}](float t) mutable {
    const float hz = 48.0f + 110.0f * Exp(-t / 0.03f);
    return Sine(p.Step(hz)) * Perc(t, 0.001f, 0.32f, 2);
  });
  const std::vector<float> snare =
      OneShot(0.2f, [n = Noise(Seed("snare")), p = Phase{}, hp = OnePole{}](float t) mutable {
        return (hp.HighPass(n.White(), 900.0f) * 0.8f + Sine(p.Step(185.0f)) * 0.5f * Perc(t, 0.001f, 0.08f, 2)) *
               Perc(t, 0.001f, 0.2f, 3);
      });
  const std::vector<float> hat = OneShot(0.05f, [n = Noise(Seed("hat")), hp = OnePole{}](float t) mutable {
    return hp.HighPass(n.White(), 7000.0f) * Perc(t, 0.0005f, 0.05f, 3);
  });
  const std::vector<float> openHat = OneShot(0.22f, [n = Noise(Seed("open hat")), hp = OnePole{}](float t) mutable {
    return hp.HighPass(n.White(), 6000.0f) * Perc(t, 0.001f, 0.22f, 2);
  });

  // The pitched parts repeat bar for bar with the chords, so each distinct bar is
  // rendered once (tails and echoes included) and laid down wherever it plays.
  std::vector<float> bassBars[4], padBars[4], leadBars[2][4];
  for (int c = 0; c < 4; ++c) {
    const Chord chord = kChords[c];
    Buffer bass;
    for (int step = 0; step < 16; ++step) {
      // root, octave, fifth, octave, third above, octave...: the arpeggio drives the groove.
      static constexpr int kOffsets[] = {0, 12, 7, 12, 0, 12, -1, 12, 0, 12, 7, 12, 0, 19, -1, 12};
      const int offset = kOffsets[step] < 0 ? 12 + chord.third : kOffsets[step];
      const float hz = NoteHz(float(chord.root + offset - 12));
      const float accent = step % 4 == 0 ? 1.0f : 0.75f;
      bass.Note(step * kStep, kStep + kStep / 2,
                [p = Phase{}, lp = OnePole{}, env = 1.0f, hz, accent](float t) mutable {
                  const float cut = 250.0f + 1800.0f * env * accent;
                  env *= kBassFilterFall;
                  return lp.LowPass(SawWave(p.Step(hz)), cut) * 0.55f * accent *
                         Adsr{0.003f, 0.05f, 0.6f, 0.03f, 0.09f}.At(t);
                });
    }
    bassBars[c] = std::move(bass.samples());

    Buffer pad;
    const int notes[] = {chord.root + 24, chord.root + 24 + chord.third, chord.root + 31};
    for (int k = 0; k < 3; ++k) {
      const float hz = NoteHz(float(notes[k]));
      pad.Note(0, 16 * kStep + kStep * 4, [p = Phase{}, q = Phase{}, lp = OnePole{}, hz](float t) mutable {
        const float v = SawWave(p.Step(hz)) + SawWave(q.Step(hz * 1.004f));
        return lp.LowPass(v, 1400.0f) * 0.09f * Adsr{0.3f, 0.2f, 0.8f, 0.5f, 1.9f}.At(t);
      });
    }
    padBars[c] = std::move(pad.samples());

    for (int phraseIndex = 0; phraseIndex < 2; ++phraseIndex) {
      const LeadNote* phrase = phraseIndex == 0 ? kPhraseA : kPhraseB;
      const std::size_t count = phraseIndex == 0 ? std::size(kPhraseA) : std::size(kPhraseB);
      Buffer lead;
      for (std::size_t k = 0; k < count; ++k) {
        const LeadNote& n = phrase[k];
        if (n.bar != c) continue;
        const float hz = NoteHz(float(n.note));
        const int frames = n.length * kStep;
        const float hold = float(frames) / kRate * 0.8f;
        Buffer note;
        note.Note(0, frames + kStep, [p = Phase{}, vib = Phase{}, lp = OnePole{}, hz, hold](float t) mutable {
          const float wobble = 1.0f + 0.004f * Sine(vib.Step(5.5f)) * (t > 0.12f ? 1.0f : 0.0f);
          const float v = lp.LowPass(SquareWave(p.Step(hz * wobble), 0.5f), 3500.0f);
          return v * Adsr{0.005f, 0.08f, 0.7f, 0.08f, hold}.At(t);
        });
        // The note and two echoes three sixteenths apart.
        const int at = n.step * kStep;
        lead.Add(at, note.samples(), 0.22f);
        lead.Add(at + 3 * kStep, note.samples(), 0.08f);
        lead.Add(at + 6 * kStep, note.samples(), 0.03f);
      }
      leadBars[phraseIndex][c] = std::move(lead.samples());
    }
  }

  for (int bar = 0; bar < kBars; ++bar) {
    const Section sec = SectionAt(bar);
    const int barStart = bar * 16 * kStep;
    for (int step = 0; step < 16; ++step) {
      const int at = barStart + step * kStep;
      if (sec.kick && step % 4 == 0) track.Add(at, kick, 0.9f);
      if (sec.snare && step % 8 == 4) track.Add(at, snare, 0.45f);
      if (sec.hats && step % 4 == 2) track.Add(at, step == 14 && bar % 2 == 1 ? openHat : hat, 0.22f);
      if (sec.hats && sec.kick && step % 2 == 1) track.Add(at, hat, 0.08f + 0.04f * noise.Unit());
    }
    if (sec.bass) track.Add(barStart, bassBars[bar % 4], 1.0f);
    if (sec.pad) track.Add(barStart, padBars[bar % 4], 1.0f);
    if (sec.lead != 0) track.Add(barStart, leadBars[sec.lead - 1][bar % 4], 1.0f);
  }

  AudioClip clip;
  clip.name = "Music";
  clip.samples = std::move(track.samples());
  // Under the effects: quieter and with more headroom than any effect.
  Normalize(clip.samples, -20.0f, -10.0f);
  return clip;
}

}  // namespace lf::sound::detail
