/*
 * Builds the game's sound effects from oscillators, noise and envelopes, and hands them and the
 * music track out on demand. A table pairs a name and a loudness class with a function that
 * returns raw samples; each row is rendered, faded unless it loops, and normalized to its class.
 * The rows are split into parts that threads can render ahead of time, then put back in table
 * order. The first request for effects or music collects what the threads made, waiting if need
 * be, or renders on the spot. After that the results stay in static storage, so callers can keep
 * references and pointers.
 */
#include "content/sound/sounds.h"

#include <cmath>
#include <string>
#include <utility>
#ifndef __EMSCRIPTEN__
#include <future>
#include <system_error>
#endif

#include "content/sound/synth.h"

namespace lf::sound {

namespace {

using Samples = std::vector<float>;

// Loudness by kind, so no family drowns the others: shots sit a little above
// impacts (which are lower and duller), big events above both, the interface below.
enum class Kind { Shot, Impact, Big, Pickup, Alarm, Ui, Creature, Loop };

// Target levels in decibels, handed to Normalize. There is no default label, so a compiler can
// warn when a new Kind has no case here.
float LoudnessDb(Kind k) {
  switch (k) {
    case Kind::Shot: return -14.0f;
    case Kind::Impact: return -17.0f;
    case Kind::Big: return -12.0f;
    case Kind::Pickup: return -15.0f;
    case Kind::Alarm: return -13.0f;
    case Kind::Ui: return -19.0f;
    case Kind::Creature: return -15.0f;
    case Kind::Loop: return -18.0f;
  }
  // Reached only by a value outside the enumerators.
  return -15.0f;
}

// Calls `f` once per sample, in order, with the time in seconds. Oscillators and filters kept
// inside `f` rely on that order, as each call moves them on by one sample. The length is cut to
// whole samples: 0.5 s at 48 kHz gives 24000.
template <class F>
Samples Synth(float seconds, F&& f) {
  Samples s(std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = f(float(i) / kRate);
  return s;
}

// Mixes by adding, so layers may overlap. `into` grows with silence when the layer ends past it
// and is never shortened: in Reload, a 0.05 s click followed by one at 0.16 s leaves 0.11 s of
// silence between them. `atSeconds` must not be negative, since it is converted to an unsigned
// index.
void AddAt(Samples& into, const Samples& layer, float atSeconds, float gain) {
  const std::size_t at = std::size_t(atSeconds * kRate);
  if (into.size() < at + layer.size()) into.resize(at + layer.size(), 0.0f);
  for (std::size_t i = 0; i < layer.size(); ++i) into[at + i] += layer[i] * gain;
}

// ---- building blocks shared by several sounds ----

// A noise burst through a low-pass whose cutoff falls from `hiHz` to `loHz`.
Samples Boom(uint32_t seed, float seconds, float hiHz, float loHz, float thumpHz) {
  Noise n(seed);
  OnePole lp, lp2;
  Phase thump;
  // The lambda holds its own copies of the noise, filters and phase, and `mutable` lets them
  // advance from sample to sample. The other sounds here keep their state in the same way.
  return Synth(seconds, [=](float t) mutable {
    const float cut = Sweep(t, hiHz, loHz, seconds * 0.7f);
    // Two low-passes in series cut the highs more steeply than one. They also take much of the
    // noise's level away, which the gain of 2.5 below makes up for.
    const float body = lp2.LowPass(lp.LowPass(n.White(), cut), cut * 1.5f);
    // The thump runs on fixed times whatever the length of the burst. With thumpHz at 60 it slides
    // from 120 Hz towards 30 Hz, two octaves.
    const float low = Sine(thump.Step(Sweep(t, thumpHz * 2.0f, thumpHz * 0.5f, 0.25f))) * Perc(t, 0.002f, 0.35f, 2);
    return (body * 2.5f + low * 0.8f) * Perc(t, 0.003f, seconds, 2);
  });
}

// A plain pitched blip for the interface and pickups.
Samples Blip(float hz, float seconds, float duty, float level) {
  Phase p;
  return Synth(seconds,
               [=](float t) mutable { return SquareWave(p.Step(hz), duty) * Perc(t, 0.002f, seconds, 2) * level; });
}

// Notes one after the other, each a short square/triangle blend.
Samples Arpeggio(std::initializer_list<float> notes, float step, float duty, float tail) {
  // The notes are MIDI numbers. One starts every `step` seconds and lasts `step + tail`, so its
  // tail rings under the next one. The whole takes count * step + tail: HealthPickup's four notes
  // give 4 * 0.055 + 0.08 = 0.3 s. An empty list gives an empty buffer.
  Samples out;
  float at = 0.0f;
  for (float note : notes) {
    Phase p, q;
    const float hz = NoteHz(note);
    AddAt(out,
          Synth(step + tail,
                [=](float t) mutable {
                  // The triangle runs at twice the frequency, an octave above the square.
                  const float v = 0.6f * SquareWave(p.Step(hz), duty) + 0.4f * TriangleWave(q.Step(hz * 2.0f));
                  return v * Perc(t, 0.002f, step + tail, 2);
                }),
          at, 1.0f);
    at += step;
  }
  return out;
}

// ---- the sounds ----

Samples ShotBasic() {
  Phase p;
  Noise n(Seed("ShotBasic"));
  return Synth(0.13f, [=](float t) mutable {
    const float tone = SquareWave(p.Step(Sweep(t, 1100.0f, 240.0f, 0.1f)), 0.25f);
    // The snap has its own 15 ms envelope, so the noise marks only the attack and the falling tone
    // carries the rest.
    const float snap = n.White() * Perc(t, 0.0005f, 0.015f, 2);
    return (tone * 0.8f + snap * 0.6f) * Perc(t, 0.001f, 0.13f, 3);
  });
}

Samples ShotPenetrator() {
  FmPair fm;
  Phase saw;
  return Synth(0.22f, [=](float t) mutable {
    const float hz = Sweep(t, 1500.0f, 320.0f, 0.16f);
    const float ring = fm.Next(hz, 1.5f, 1.2f * Perc(t, 0.001f, 0.22f, 1));
    // The saw runs at half the swept frequency, so it stays an octave below the ring all the way
    // down.
    return (ring * 0.7f + SawWave(saw.Step(hz * 0.5f)) * 0.35f) * Perc(t, 0.001f, 0.22f, 2);
  });
}

Samples ShotRocket() {
  Noise n(Seed("ShotRocket"));
  OnePole lp;
  Phase p;
  return Synth(0.42f, [=](float t) mutable {
    // The cutoff rises here, from 600 towards 3500 Hz, so the noise brightens as the rocket
    // leaves, while the kick under it falls in pitch.
    const float whoosh = lp.LowPass(n.White(), Sweep(t, 600.0f, 3500.0f, 0.3f)) * 2.0f;
    const float kick = SquareWave(p.Step(Sweep(t, 140.0f, 55.0f, 0.2f)), 0.4f) * Perc(t, 0.002f, 0.2f, 2);
    return (whoosh * Adsr{0.02f, 0.15f, 0.5f, 0.2f, 0.2f}.At(t) + kick * 0.7f);
  });
}

Samples ShotLaser() {
  FmPair fm;
  Phase vib;
  return Synth(0.24f, [=](float t) mutable {
    // Vibrato of 2 percent either way: at 2200 Hz that is 44 Hz up and down.
    const float wobble = 1.0f + 0.02f * Sine(vib.Step(35.0f));
    const float hz = Sweep(t, 2200.0f, 700.0f, 0.2f) * wobble;
    return fm.Next(hz, 0.5f, 0.6f) * Perc(t, 0.001f, 0.24f, 2);
  });
}

Samples ShotMachineGun() {
  Phase p;
  Noise n(Seed("ShotMachineGun"));
  OnePole hp;
  Bitcrush crush{6, 3};
  return Synth(0.075f, [=](float t) mutable {
    const float tone = SquareWave(p.Step(Sweep(t, 700.0f, 180.0f, 0.06f)), 0.5f);
    const float crack = hp.HighPass(n.White(), 2000.0f);
    // The crusher comes after the envelope, so the fade-out is crushed along with the tone.
    return crush.Next((tone * 0.6f + crack * 0.7f) * Perc(t, 0.0008f, 0.075f, 2));
  });
}

Samples ShotFlamer() {
  Noise n(Seed("ShotFlamer"));
  OnePole lp, hp;
  return Synth(0.18f, [=](float t) mutable {
    // Low-pass and high-pass together leave a band of noise whose upper edge opens up at the start
    // of the shot.
    const float x = hp.HighPass(lp.LowPass(n.White(), Sweep(t, 1200.0f, 5000.0f, 0.08f)), 180.0f);
    return x * 2.2f * Perc(t, 0.006f, 0.18f, 2);
  });
}

Samples Shotgun() {
  Samples s = Boom(Seed("Shotgun"), 0.3f, 7000.0f, 900.0f, 90.0f);
  Noise n(Seed("Shotgun crack"));
  // The crack has a seed of its own, so it is not the same noise as the start of the boom it is
  // laid over.
  AddAt(s, Synth(0.03f, [=](float t) mutable { return n.White() * Perc(t, 0.0005f, 0.03f, 2); }), 0.0f, 0.6f);
  return s;
}

Samples TurretShoot() {
  Phase p;
  Bitcrush crush{5, 4};
  return Synth(0.12f, [=](float t) mutable {
    return crush.Next(SquareWave(p.Step(Sweep(t, 520.0f, 260.0f, 0.1f)), 0.5f) * Perc(t, 0.001f, 0.12f, 2));
  });
}

Samples TankShot() { return Boom(Seed("TankShot"), 0.4f, 2500.0f, 300.0f, 70.0f); }

Samples Impact() {
  Noise n(Seed("Impact"));
  OnePole lp;
  Phase p;
  return Synth(0.09f, [=](float t) mutable {
    const float thud = Sine(p.Step(Sweep(t, 190.0f, 70.0f, 0.06f)));
    const float dust = lp.LowPass(n.White(), 900.0f) * 2.0f;
    return (thud * 0.7f + dust * 0.5f) * Perc(t, 0.001f, 0.09f, 3);
  });
}

Samples Explosion() {
  Samples s = Boom(Seed("Explosion"), 0.9f, 3500.0f, 180.0f, 60.0f);
  Bitcrush crush{7, 2};
  // One crusher runs over the finished mix from start to end, so any state it holds carries on
  // from sample to sample.
  for (float& x : s) x = crush.Next(x);
  return s;
}

Samples Hurt() {
  FmPair fm;
  Phase sq;
  return Synth(0.22f, [=](float t) mutable {
    const float hz = Sweep(t, 340.0f, 130.0f, 0.2f);
    return (SquareWave(sq.Step(hz), 0.3f) * 0.5f + fm.Next(hz, 2.01f, 1.5f) * 0.5f) * Perc(t, 0.001f, 0.22f, 2);
  });
}

Samples Death() {
  Samples s = Arpeggio({67, 63, 60, 55, 51, 48}, 0.09f, 0.5f, 0.12f);
  // The six notes last 6 * 0.09 + 0.12 = 0.66 s. The boom runs from 0.1 to 0.8 s, so it stretches
  // the buffer and sounds on after the last note.
  AddAt(s, Boom(Seed("Death"), 0.7f, 2000.0f, 150.0f, 55.0f), 0.1f, 0.6f);
  return s;
}

Samples HealthPickup() { return Arpeggio({72, 76, 79, 84}, 0.055f, 0.5f, 0.08f); }

Samples ArmorPickup() {
  Samples out;
  for (int k = 0; k < 2; ++k) {
    FmPair fm;
    // 660 and 990 Hz stand 2 to 3, a perfect fifth; the upper tone enters 80 ms after the lower.
    const float hz = k == 0 ? 660.0f : 990.0f;
    AddAt(out,
          Synth(0.2f,
                [=](float t) mutable {
                  return fm.Next(hz, 1.41f, 0.8f * Perc(t, 0.001f, 0.2f, 1)) * Perc(t, 0.002f, 0.2f, 2);
                }),
          0.08f * float(k), 1.0f);
  }
  return out;
}

Samples LowHealth() {
  Samples out;
  AddAt(out, Blip(880.0f, 0.09f, 0.5f, 1.0f), 0.0f, 1.0f);
  // The second beep starts at 0.16 s and the first ends at 0.09 s, which leaves 0.07 s of silence
  // to keep them apart.
  AddAt(out, Blip(880.0f, 0.09f, 0.5f, 1.0f), 0.16f, 1.0f);
  return out;
}

Samples ItemPickup() {
  Phase p;
  Samples s = Synth(0.16f, [=](float t) mutable {
    return SquareWave(p.Step(Sweep(t, 600.0f, 1800.0f, 0.12f)), 0.25f) * Perc(t, 0.002f, 0.16f, 1);
  });
  AddAt(s, Arpeggio({84, 91}, 0.05f, 0.5f, 0.06f), 0.1f, 0.6f);
  return s;
}

Samples Biforcate() {
  Samples out;
  for (int k = 0; k < 2; ++k) {
    FmPair fm;
    // Both voices start together at 900 Hz, then one climbs to 1600 and the other drops to 500, so
    // a single tone is heard to split.
    const float from = 900.0f, to = k == 0 ? 1600.0f : 500.0f;
    AddAt(out,
          Synth(0.2f,
                [=](float t) mutable {
                  return fm.Next(Sweep(t, from, to, 0.15f), 3.0f, 0.5f) * Perc(t, 0.001f, 0.2f, 2);
                }),
          0.0f, 0.6f);
  }
  return out;
}

// Two tones taking turns, the pair climbing as it goes: cuts through a busy mix.
Samples RoomChangeWarning() {
  Phase p, q;
  return Synth(0.8f, [=](float t) mutable {
    const float rise = Exp2(t / 0.8f * 0.6f);  // up about seven semitones
    // Tenths of a second alternate: 0 to 0.1 s is low, 0.1 to 0.2 s high, and so on. The same
    // phases run through both tones, so the pitch changes without restarting the waveform.
    const bool high = int(t / 0.1f) % 2 == 1;
    const float hz = (high ? 988.0f : 740.0f) * rise;
    const float v = SquareWave(p.Step(hz), 0.5f) * 0.7f + SawWave(q.Step(hz * 1.005f)) * 0.3f;
    // The envelope restarts every 0.1 s, in step with the change of tone. Half of the level is
    // fixed, so the gate pulses the sound without silencing it.
    const float gate = Perc(std::fmod(t, 0.1f), 0.002f, 0.1f, 1) * 0.5f + 0.5f;
    // The last two values, 0.06 and 0.74, add up to the 0.8 s length; a change to the length needs
    // a change here too.
    return v * gate * Adsr{0.005f, 0.0f, 1.0f, 0.06f, 0.74f}.At(t);
  });
}

Samples SpawnLarge() {
  Noise n(Seed("SpawnLarge"));
  OnePole lp;
  Phase saw;
  return Synth(0.7f, [=](float t) mutable {
    const float hz = Sweep(t, 90.0f, 700.0f, 0.6f);
    // The noise cutoff follows the tone at four times its frequency, from 360 up to 2800 Hz, so
    // both layers rise together.
    const float v = SawWave(saw.Step(hz)) * 0.5f + lp.LowPass(n.White(), hz * 4.0f) * 1.5f;
    return v * Adsr{0.1f, 0.0f, 1.0f, 0.15f, 0.55f}.At(t);
  });
}

// `hz` sets the upper edge of the noise band and 0.3 of it the lower: 3000 gives roughly 900 to
// 3000 Hz.
Samples Click(uint32_t seed, float hz) {
  Noise n(seed);
  OnePole lp, hp;
  return Synth(0.05f, [=](float t) mutable {
    return hp.HighPass(lp.LowPass(n.White(), hz), hz * 0.3f) * 3.0f * Perc(t, 0.0005f, 0.05f, 3);
  });
}

Samples Reload() {
  Samples out;
  AddAt(out, Click(Seed("Reload a"), 3000.0f), 0.0f, 1.0f);
  AddAt(out, Click(Seed("Reload b"), 1800.0f), 0.16f, 1.2f);
  Phase p;
  AddAt(out,
        Synth(0.06f, [=](float t) mutable { return SquareWave(p.Step(220.0f), 0.2f) * Perc(t, 0.001f, 0.06f, 2); }),
        0.16f, 0.3f);
  return out;
}

Samples BossDeath1() {
  Samples out;
  const float times[] = {0.0f, 0.25f, 0.55f, 0.8f, 1.15f, 1.5f};
  // Adding `k` to the seed gives each blast its own noise. From first to last the starting cutoff
  // falls from 4000 to 2000 Hz, the thump rises from 50 to 80 Hz and the gain from 0.7 to 0.95.
  // The last blast ends at 1.5 + 0.8 = 2.3 s, inside the 2.6 s slide below.
  for (int k = 0; k < 6; ++k)
    AddAt(out,
          Boom(Seed("BossDeath1") + uint32_t(k), 0.8f, 4000.0f - 400.0f * float(k), 200.0f, 50.0f + 6.0f * float(k)),
          times[k], 0.7f + 0.05f * float(k));
  Phase saw, sub;
  OnePole lp;
  AddAt(out,
        Synth(2.6f,
              [=](float t) mutable {
                const float hz = Sweep(t, 220.0f, 28.0f, 2.4f);
                const float v = lp.LowPass(SawWave(saw.Step(hz)), 900.0f) + Sine(sub.Step(hz * 0.5f)) * 0.6f;
                return v * Adsr{0.05f, 0.5f, 0.7f, 0.8f, 1.8f}.At(t);
              }),
        0.0f, 0.6f);
  return out;
}

Samples BossTrident() {
  Samples out;
  const float pitches[] = {300.0f, 450.0f, 600.0f};
  for (int k = 0; k < 3; ++k) {
    FmPair fm;
    const float hz = pitches[k];
    AddAt(out,
          Synth(0.45f,
                [=](float t) mutable {
                  // Each prong falls an octave onto its own pitch. The three pitches stand 2 to 3
                  // to 4 and enter 60 ms apart.
                  return fm.Next(Sweep(t, hz * 2.0f, hz, 0.3f), 1.5f, 1.0f) * Perc(t, 0.002f, 0.45f, 2);
                }),
          0.06f * float(k), 0.5f);
  }
  return out;
}

Samples BossDeath2() {
  Samples out;
  FmPair wail;
  Phase vib;
  AddAt(out,
        Synth(2.8f,
              [=](float t) mutable {
                const float hz = Sweep(t, 900.0f, 70.0f, 2.5f) * (1.0f + 0.04f * Sine(vib.Step(6.0f)));
                return wail.Next(hz, 0.5f, 1.5f) * Adsr{0.02f, 0.3f, 0.6f, 0.6f, 2.2f}.At(t);
              }),
        0.0f, 0.5f);
  Noise n(Seed("BossDeath2 gurgle"));
  OnePole lp;
  Phase wob;
  AddAt(out,
        Synth(2.2f,
              [=](float t) mutable {
                // The cutoff swings between 100 and 900 Hz; the swing has to stay smaller than the
                // 500 Hz centre to keep it above zero.
                const float cut = 500.0f + 400.0f * Sine(wob.Step(9.0f));
                return lp.LowPass(n.White(), cut) * 3.0f * Adsr{0.1f, 0.2f, 0.8f, 0.6f, 1.6f}.At(t);
              }),
        0.2f, 0.5f);
  const float times[] = {0.0f, 0.4f, 0.9f, 1.4f, 1.9f};
  // The last boom ends at 1.9 + 0.7 = 2.6 s, before the 2.8 s wail does, so the wail sets the
  // length.
  for (int k = 0; k < 5; ++k)
    AddAt(out, Boom(Seed("BossDeath2") + uint32_t(k), 0.7f, 3000.0f, 250.0f, 60.0f), times[k], 0.6f);
  return out;
}

Samples BloodSplat() {
  Noise n(Seed("BloodSplat"));
  OnePole lp;
  Phase wob;
  return Synth(0.25f, [=](float t) mutable {
    const float cut = 1200.0f + 700.0f * Sine(wob.Step(28.0f));
    return lp.LowPass(n.White(), cut) * 3.0f * Perc(t, 0.002f, 0.25f, 2);
  });
}

// Loops are rendered a little long; WrapLoop folds the overrun into the start.
constexpr float kLoopSeconds = 1.0f;
// The overrun in seconds: loops are rendered for 1.08 s and cut back to 1 s.
constexpr float kLoopFade = 0.08f;

Samples FlamerLoop() {
  Noise n(Seed("FlamerLoop"));
  OnePole lp, hp;
  Phase flicker, slow;
  // The time is ignored because a loop has no attack or decay. The 7 Hz and 2 Hz swings complete
  // whole cycles in one second, so the cutoff is back at its starting point at the seam.
  Samples s = Synth(kLoopSeconds + kLoopFade, [=](float) mutable {
    const float cut = 1500.0f + 600.0f * Sine(flicker.Step(7.0f)) + 400.0f * Sine(slow.Step(2.0f));
    return hp.HighPass(lp.LowPass(n.White(), cut), 120.0f) * 2.5f;
  });
  WrapLoop(s, std::size_t(kLoopSeconds * kRate));
  return s;
}

Samples GrinderLoop() {
  // Frequencies are whole multiples of 1 Hz, so the tones repeat every second on their own.
  Phase saw, ring, wob;
  Noise n(Seed("GrinderLoop"));
  OnePole lp;
  Samples s = Synth(kLoopSeconds + kLoopFade, [=](float) mutable {
    const float buzz = SawWave(saw.Step(55.0f + 3.0f * Sine(wob.Step(4.0f))));
    // Multiplying the buzz by a sine gives sums and differences of their frequencies, such as 331
    // - 55 = 276 and 331 + 55 = 386 Hz. These are no multiples of 55, hence the metallic edge.
    const float metal = buzz * Sine(ring.Step(331.0f));
    const float grit = lp.LowPass(n.White(), 2500.0f);
    return buzz * 0.45f + metal * 0.35f + grit * 0.8f;
  });
  WrapLoop(s, std::size_t(kLoopSeconds * kRate));
  return s;
}

Samples UIMove() {
  Phase p;
  return Synth(0.04f, [=](float t) mutable { return TriangleWave(p.Step(1300.0f)) * Perc(t, 0.001f, 0.04f, 2); });
}
// Confirm steps up seven semitones and back steps down seven, so the two are told apart by
// direction alone.
Samples UIConfirm() { return Arpeggio({81, 88}, 0.06f, 0.5f, 0.06f); }
Samples UIBack() { return Arpeggio({76, 69}, 0.06f, 0.5f, 0.06f); }

Samples EnemyDeath() {
  Phase p;
  Samples s = Synth(0.3f, [=](float t) mutable {
    return SquareWave(p.Step(Sweep(t, 420.0f, 70.0f, 0.28f)), 0.35f) * Perc(t, 0.001f, 0.3f, 2);
  });
  AddAt(s, Boom(Seed("EnemyDeath"), 0.25f, 2500.0f, 400.0f, 90.0f), 0.0f, 0.7f);
  return s;
}

Samples MoutherBite() {
  Samples out;
  for (int k = 0; k < 2; ++k) {
    // A seed per bite, so the second snap is not a copy of the first. Each lasts 0.08 s and they
    // start 0.1 s apart, with a 20 ms gap.
    Noise n(Seed("MoutherBite") + uint32_t(k));
    OnePole lp;
    Phase p;
    AddAt(out,
          Synth(0.08f,
                [=](float t) mutable {
                  return (lp.LowPass(n.White(), 1400.0f) * 2.0f +
                          SquareWave(p.Step(Sweep(t, 260.0f, 120.0f, 0.06f)), 0.3f) * 0.5f) *
                         Perc(t, 0.001f, 0.08f, 2);
                }),
          0.1f * float(k), 1.0f);
  }
  return out;
}

Samples GnastyVomit() {
  Noise n(Seed("GnastyVomit"));
  OnePole lp;
  Phase saw, wob;
  return Synth(0.6f, [=](float t) mutable {
    // One wobble drives both the noise cutoff (200 to 1200 Hz) and the saw's pitch (10 percent
    // either way), so the two layers gurgle as one.
    const float w = Sine(wob.Step(13.0f));
    const float cut = 700.0f + 500.0f * w;
    const float v =
        lp.LowPass(n.White(), cut) * 2.0f + SawWave(saw.Step(Sweep(t, 140.0f, 70.0f, 0.5f) * (1.0f + 0.1f * w))) * 0.4f;
    return v * Adsr{0.02f, 0.1f, 0.8f, 0.2f, 0.38f}.At(t);
  });
}

Samples SnakeHiss() {
  Noise n(Seed("SnakeHiss"));
  OnePole hp, lp;
  return Synth(0.5f, [=](float t) mutable {
    return lp.LowPass(hp.HighPass(n.White(), 3500.0f), 9000.0f) * Adsr{0.05f, 0.1f, 0.7f, 0.2f, 0.28f}.At(t);
  });
}

Samples PowerUpOn() {
  Samples s = Arpeggio({64, 68, 71, 76, 80, 83}, 0.05f, 0.25f, 0.1f);
  FmPair fm;
  AddAt(s,
        Synth(0.45f,
              [=](float t) mutable {
                return fm.Next(Sweep(t, 300.0f, 1200.0f, 0.4f), 2.0f, 0.5f) * Perc(t, 0.01f, 0.45f, 1);
              }),
        0.0f, 0.3f);
  return s;
}

// The counterpart of PowerUpOn: the notes and the sweep fall instead of rising, and 79 and 67
// replace 80 and 68, which turns the E major chord into E minor.
Samples PowerUpOff() {
  Samples s = Arpeggio({83, 79, 76, 71, 67, 64}, 0.05f, 0.25f, 0.1f);
  FmPair fm;
  AddAt(s,
        Synth(0.45f,
              [=](float t) mutable {
                return fm.Next(Sweep(t, 1200.0f, 300.0f, 0.4f), 2.0f, 0.5f) * Perc(t, 0.01f, 0.45f, 1);
              }),
        0.0f, 0.3f);
  return s;
}

Samples ShieldHit() {
  FmPair a, b;
  return Synth(0.28f, [=](float t) mutable {
    // The same envelope scales the output and the third argument of both Next calls, so the two
    // fall together as the hit dies away.
    const float env = Perc(t, 0.001f, 0.28f, 3);
    return (a.Next(1250.0f, 1.41f, 1.2f * env) * 0.6f + b.Next(1875.0f, 2.76f, 0.7f * env) * 0.4f) * env;
  });
}

// `make` is a plain function pointer, so a sound can't capture anything; its seeds and settings
// are in its own body.
struct Recipe {
  const char* name;
  Kind kind;
  Samples (*make)();
};

// The order here is the order of All(). Names must be unique, because Find returns the first
// match. A new sound needs only a row, as the loops below take their count from this table.
constexpr Recipe kRecipes[] = {
    {"Hurt", Kind::Creature, Hurt},
    {"Death", Kind::Big, Death},
    {"HealthPickup", Kind::Pickup, HealthPickup},
    {"ArmorPickup", Kind::Pickup, ArmorPickup},
    {"LowHealth", Kind::Alarm, LowHealth},
    {"ItemPickup", Kind::Pickup, ItemPickup},
    {"Impact", Kind::Impact, Impact},
    {"Explosion", Kind::Big, Explosion},
    {"Biforcate", Kind::Shot, Biforcate},
    {"RoomChangeWarning", Kind::Alarm, RoomChangeWarning},
    {"SpawnLarge", Kind::Creature, SpawnLarge},
    {"Reload", Kind::Impact, Reload},
    {"Shotgun", Kind::Shot, Shotgun},
    {"TurretShoot", Kind::Shot, TurretShoot},
    {"BossDeath1", Kind::Big, BossDeath1},
    {"BossTrident", Kind::Shot, BossTrident},
    {"BossDeath2", Kind::Big, BossDeath2},
    {"BloodSplat", Kind::Impact, BloodSplat},
    {"ShotBasic", Kind::Shot, ShotBasic},
    {"ShotPenetrator", Kind::Shot, ShotPenetrator},
    {"ShotRocket", Kind::Shot, ShotRocket},
    {"ShotLaser", Kind::Shot, ShotLaser},
    {"ShotMachineGun", Kind::Shot, ShotMachineGun},
    {"ShotFlamer", Kind::Shot, ShotFlamer},
    {"FlamerLoop", Kind::Loop, FlamerLoop},
    {"GrinderLoop", Kind::Loop, GrinderLoop},
    {"UIMove", Kind::Ui, UIMove},
    {"UIConfirm", Kind::Ui, UIConfirm},
    {"UIBack", Kind::Ui, UIBack},
    {"EnemyDeath", Kind::Creature, EnemyDeath},
    {"MoutherBite", Kind::Creature, MoutherBite},
    {"GnastyVomit", Kind::Creature, GnastyVomit},
    {"SnakeHiss", Kind::Creature, SnakeHiss},
    {"TankShot", Kind::Big, TankShot},
    {"PowerUpOn", Kind::Pickup, PowerUpOn},
    {"PowerUpOff", Kind::Pickup, PowerUpOff},
    {"ShieldHit", Kind::Impact, ShieldHit},
};

AudioClip MakeEffect(const Recipe& r) {
  AudioClip c;
  c.name = r.name;
  c.samples = r.make();
  // A loop keeps its end as it is: a fade there would be heard as a dip at each repeat.
  if (r.kind != Kind::Loop) FadeOut(c.samples, 0.004f);
  // Levelling comes last, so it works on the samples as they will be played, fade included.
  Normalize(c.samples, LoudnessDb(r.kind), kEffectPeakDb);
  return c;
}

// Every kParts-th effect from `first` on: each sound is made on its own, from nothing but
// its recipe, so which thread makes it changes no sample.
constexpr std::size_t kParts = 3;
std::vector<AudioClip> MakeEffectPart(std::size_t first) {
  std::vector<AudioClip> part;
  for (std::size_t i = first; i < std::size(kRecipes); i += kParts) part.push_back(MakeEffect(kRecipes[i]));
  return part;
}

// Undoes the split: recipe `i` sits in part i % 3 at place i / 3. Index 7, for example, is in part
// 1 (which holds 1, 4, 7 and so on) at place 2. The clips are moved out, so `parts` must be
// complete on entry and is spent afterwards.
std::vector<AudioClip> Interleave(std::vector<AudioClip> (&parts)[kParts]) {
  std::vector<AudioClip> clips;
  clips.reserve(std::size(kRecipes));
  for (std::size_t i = 0; i < std::size(kRecipes); i++) clips.push_back(std::move(parts[i % kParts][i / kParts]));
  return clips;
}

#ifndef __EMSCRIPTEN__
// What MakeInBackground set going; taken (and waited for) by the first All() and Music().
struct Background {
  // Set by the first MakeInBackground and not cleared again, so work is launched at most once.
  bool started = false;
  // Made already, where first asked for: no thread makes them again for nobody.
  bool effectsTaken = false, musicTaken = false;
  // Empty until launched, and empty again after get(). A future from std::async waits for its task
  // when destroyed, so a render nobody collected is still waited for at exit.
  std::future<std::vector<AudioClip>> effects[kParts];
  std::future<AudioClip> music;
};
Background& Made() {
  static Background b;
  return b;
}
#endif

std::vector<AudioClip> TakeEffects() {
#ifndef __EMSCRIPTEN__
  Background& b = Made();
  b.effectsTaken = true;
  // Checking the last part is enough: parts are launched in order and a failed launch clears them
  // all, so if the last is there, the others are too.
  if (b.started && b.effects[kParts - 1].valid()) {
    std::vector<AudioClip> parts[kParts];
    for (std::size_t k = 0; k < kParts; k++) parts[k] = b.effects[k].get();
    return Interleave(parts);
  }
#endif
  return detail::MakeEffects();
}

AudioClip TakeMusic() {
#ifndef __EMSCRIPTEN__
  Background& b = Made();
  b.musicTaken = true;
  // get() waits for the render to finish and passes on an exception thrown in it.
  if (b.started && b.music.valid()) return b.music.get();
#endif
  return detail::MakeMusic();
}

}  // namespace

namespace detail {

// Renders on the calling thread, through the same parts and the same Interleave as the threads, so
// order and samples come out the same either way.
std::vector<AudioClip> MakeEffects() {
  std::vector<AudioClip> parts[kParts];
  for (std::size_t k = 0; k < kParts; k++) parts[k] = MakeEffectPart(k);
  return Interleave(parts);
}

}  // namespace detail

// Returns without waiting for the renders it starts. It helps only when called before the first
// All() or Music(); what those have already claimed is skipped. Under Emscripten it does nothing,
// and the sounds are made on first use.
void MakeInBackground() {
#ifndef __EMSCRIPTEN__
  Background& b = Made();
  if (b.started) return;
  b.started = true;
  // std::async throws system_error when it can't start a thread. Clearing the effect futures then
  // waits for the parts already running and drops them, so TakeEffects sees none and renders the
  // full set itself. Music that did start is kept.
  try {
    if (!b.musicTaken) b.music = std::async(std::launch::async, detail::MakeMusic);
    if (!b.effectsTaken)
      for (std::size_t k = 0; k < kParts; k++) b.effects[k] = std::async(std::launch::async, MakeEffectPart, k);
  } catch (const std::system_error&) {
    // No threads to be had: whatever did not start is made where it is first asked for.
    for (auto& f : b.effects) f = {};
  }
#endif
}

// The static is initialized once, on the first call, which can therefore take as long as rendering
// every effect. Other threads calling meanwhile wait for it. The vector doesn't change afterwards,
// so pointers into it stay good.
const std::vector<AudioClip>& All() {
  static const std::vector<AudioClip> clips = TakeEffects();
  return clips;
}

// Compares names exactly, case included, and returns null when none matches. The first call may
// trigger the rendering in All().
const AudioClip* Find(std::string_view name) {
  for (const AudioClip& c : All())
    if (c.name == name) return &c;
  return nullptr;
}

// Kept apart from All(), so asking for effects doesn't wait for the music, nor the other way
// round.
const AudioClip& Music() {
  static const AudioClip music = TakeMusic();
  return music;
}

}  // namespace lf::sound
