/*
 * Builds a catalogue of named game sound effects, each synthesised from scratch rather than
 * loaded. A few small instruments (mallet, chime, keys, pad, whoosh, thump, filtered noise) are
 * layered with MixAt at time offsets and gains, and most effects finish by passing through
 * WithRoom so they share one reverberant space. Every noise source is given a fixed seed number.
 * MakeCatalogue pairs each builder with a name, a file name and a loudness class. Effects builds
 * that list once, on first call, and RenderEffect turns one entry into a finished buffer by
 * running its builder, declicking it and normalising it to its class.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

// The constant comes from C++20 <numbers>.
constexpr double Pi = std::numbers::pi;

// Loudness classes: the interface whispers, play sounds speak, specials and jingles call out.
constexpr double Whisper = 0.045;
constexpr double Quiet = 0.075;
constexpr double Normal = 0.13;
constexpr double Loud = 0.19;

// Semitones from middle C of C major pentatonic, degree 0 = C5, going up.
double Pentatonic(int degree) {
    // These are the major-pentatonic steps within one octave: C D E G A.
    const int steps[] = {0, 2, 4, 7, 9};
    // The integer division picks the octave and the remainder picks the step. For example, degree
    // 7 gives 12 + 12·1 + steps[2] = 28 (E6), and degree 10 gives 12 + 24 + 0 = 36 (C7). Every
    // caller here passes degrees from 0 to 14.
    return 12 + 12 * (degree / 5) + steps[degree % 5];
}

// A struck wooden bar: warm fundamental, a quick bright partial.
TBuffer Mallet(double semi, double seconds) {
    const double f = NoteFrequency(semi);
    // The fundamental rings for nine tenths of the note. The 3.93× and 9.2× partials are
    // inharmonic, quieter (gains 0.3 and 0.1) and much shorter, so they colour only the strike.
    TBuffer tone = Oscillator(TWave::Sine, Fixed(f), seconds) * Envelope(0.002, 0, seconds * 0.9, seconds);
    MixAt(tone, Oscillator(TWave::Sine, Fixed(f * 3.93), seconds) * Envelope(0.001, 0, 0.1, seconds), 0, 0.3);
    MixAt(tone, Oscillator(TWave::Sine, Fixed(f * 9.2), seconds) * Envelope(0.0005, 0, 0.02, seconds), 0,
          0.1);
    return tone;
}

// A small glassy bell.
TBuffer Chime(double semi, double seconds, double brightness = 1.0) {
    const double f = NoteFrequency(semi);
    TBuffer tone =
        FmTone(f, 3.5, 1.2 * brightness, 0.15, seconds) * Envelope(0.001, 0, seconds * 0.95, seconds);
    MixAt(tone, Oscillator(TWave::Sine, Fixed(f * 2), seconds) * Envelope(0.002, 0, seconds * 0.6, seconds),
          0, 0.25);
    return tone;
}

// A soft electric-piano note.
TBuffer Keys(double semi, double seconds) {
    const double f = NoteFrequency(semi);
    return FmTone(f, 1.0, 1.4, 0.3, seconds) * Envelope(0.003, 0.02, seconds * 0.9, seconds);
}

// A held chord tone of three detuned saws through a soft low-pass.
TBuffer PadNote(double semi, double seconds, double attack = 0.15, double release = 0.4) {
    const double f = NoteFrequency(semi);
    TBuffer tone;
    // The three voices sit at −0.08, 0 and +0.07 semitones; 2^(d/12) turns a semitone offset into
    // a frequency ratio. Each voice also gets a different fourth Oscillator argument (0.22, 0.3,
    // 0.37), and each is mixed at 0.33 so the sum stays near one voice's level.
    for (double detune : {-0.08, 0.0, 0.07}) {
        MixAt(tone, Oscillator(TWave::Saw, Fixed(f * std::pow(2.0, detune / 12)), seconds, 0.3 + detune), 0,
              0.33);
    }
    // The cutoff follows the note at four times its frequency, so high and low pads are softened
    // alike.
    tone = Filter(tone, TFilter::LowPass, Fixed(f * 4), 0.6);
    return tone * Adsr(attack, 0.2, 0.8, release, seconds);
}

// Air rushing past: noise through a band-pass that sweeps, swelling in and out.
TBuffer Whoosh(double fromHz, double toHz, double seconds, uint32_t seed, double resonance = 1.5) {
    TNoise noise(seed);
    TBuffer air =
        Filter(WhiteNoise(noise, seconds), TFilter::BandPass, {fromHz, toHz, seconds, true}, resonance);
    // The band-pass alone lets a hiss through far above its band.
    air = Filter(air, TFilter::LowPass, Fixed(2 * std::max(fromHz, toHz)), 0.7);
    // The swell is half a sine over the buffer: 0 at the first sample, 1 at the middle, falling
    // back toward 0 at the end. Multiplying by it fades the air in and out whatever the length.
    TBuffer swell(air.size());
    for (size_t i = 0; i < swell.size(); ++i) {
        swell[i] =
            static_cast<float>(std::sin(Pi * static_cast<double>(i) / static_cast<double>(swell.size())));
    }
    return air * swell;
}

// A low body blow: a sine falling in pitch.
TBuffer Thump(double fromHz, double toHz, double seconds) {
    // The pitch slides from fromHz to toHz over the first 40% of the sound and then holds.
    return Oscillator(TWave::Sine, {fromHz, toHz, seconds * 0.4, true}, seconds) *
           Envelope(0.001, 0.01, seconds * 0.8, seconds);
}

TBuffer NoiseBurst(uint32_t seed, TFilter kind, const TSweep& cutoff, double decay, double seconds) {
    TNoise noise(seed);
    return Filter(WhiteNoise(noise, seconds), kind, cutoff, 0.8) * Envelope(0.001, 0, decay, seconds);
}

// Notes one after another, each `gap` seconds after the last.
TBuffer Arpeggio(const std::vector<double>& semis, double gap, double length, TBuffer (*note)(double, double),
                 double gain = 1.0) {
    TBuffer out;
    for (size_t i = 0; i < semis.size(); ++i) {
        // Note i starts at gap·i; three notes with a gap of 0.07 start at 0, 0.07 and 0.14 s.
        MixAt(out, note(semis[i], length), gap * static_cast<double>(i), gain);
    }
    return out;
}

// A plain two-argument function that fits Arpeggio's function-pointer type. Chime's default
// brightness cannot be reached through that pointer type.
TBuffer ChimeNote(double semi, double seconds) {
    return Chime(semi, seconds);
}

// A sprinkle of high chimes, like light on glass.
TBuffer Sparkles(uint32_t seed, int count, double spread, double low, double high) {
    TNoise noise(seed);
    TBuffer out;
    for (int i = 0; i < count; ++i) {
        // Each sparkle is a whole semitone between low and high, started somewhere within spread
        // seconds. The noise is drawn for pitch first and then time, so changing count leaves the
        // earlier sparkles as they were.
        const double semi = std::round(noise.Range(low, high));
        MixAt(out, Chime(semi, 0.35, 0.6), noise.Range(0, spread), 0.35);
    }
    return out;
}

// The room every sound is played in, so that they belong together.
TBuffer WithRoom(const TBuffer& dry, double wet = 0.18, double size = 0.5, double tail = 0.4) {
    // Only the room copy is scaled by wet; the dry sound is then mixed on top at full gain.
    TBuffer out = Scaled(Room(dry, size, 0.45, tail), wet);
    MixAt(out, dry, 0);
    return out;
}

// Interface.

TBuffer Click() {
    // A 70 ms sine falling from 1500 to 1100 Hz, plus a 4 kHz noise tick at 0.3 for the edge.
    TBuffer tick = Oscillator(TWave::Sine, {1500, 1100, 0.03, true}, 0.07) * Envelope(0.0005, 0, 0.04, 0.07);
    MixAt(tick, NoiseBurst(101, TFilter::BandPass, Fixed(4000), 0.008, 0.07), 0, 0.3);
    return WithRoom(tick, 0.1, 0.3, 0.15);
}

TBuffer Hover() {
    // Unlike Click, this has no room, so the many hovers stay dry and short.
    return Oscillator(TWave::Sine, Fixed(2100), 0.05) * Envelope(0.003, 0, 0.035, 0.05);
}

// A narrow band of air under a soft chime: a window should slide in, not hiss.
TBuffer ShowWindow() {
    TBuffer swish = Scaled(Whoosh(500, 2500, 0.28, 102, 3.0), 0.6);
    // The G5 chime (semitone 19) enters at 0.2 s, near the end of the 0.28 s rising whoosh.
    MixAt(swish, Chime(19, 0.35, 0.5), 0.2, 0.5);
    return WithRoom(swish, 0.2, 0.4, 0.3);
}

TBuffer HideWindow() {
    // This mirrors ShowWindow: the whoosh falls instead of rising and ends on a G4 mallet instead
    // of a chime.
    TBuffer swish = Scaled(Whoosh(2200, 450, 0.25, 103, 3.0), 0.6);
    MixAt(swish, Mallet(7, 0.2), 0.17, 0.4);
    return WithRoom(swish, 0.2, 0.4, 0.3);
}

// Play.

TBuffer ClickElement() {
    TBuffer tap = FmTone(1760, 3.5, 1.5, 0.01, 0.09) * Envelope(0.0005, 0, 0.06, 0.09);
    MixAt(tap, Oscillator(TWave::Sine, Fixed(880), 0.09) * Envelope(0.001, 0, 0.05, 0.09), 0, 0.5);
    return WithRoom(tap, 0.12, 0.3, 0.2);
}

TBuffer DropNewElements() {
    TNoise noise(104);
    TBuffer out;
    double at = 0;
    // There are seven clacks, each 0.08 quieter (0.9 down to 0.42) and closer to the last: the
    // gaps run 0.06, 0.056 … 0.04 s, so the sixth gap starts the seventh clack at 0.30 s and the
    // fall sounds as if it speeds up.
    for (int i = 0; i < 7; ++i) {
        const double f = noise.Range(1300, 2200);
        TBuffer clack = FmTone(f, 2.9, 1.0, 0.01, 0.07) * Envelope(0.0005, 0, 0.05, 0.07);
        MixAt(out, clack, at, 0.9 - 0.08 * i);
        at += 0.06 - 0.004 * i;
    }
    return WithRoom(out, 0.15, 0.35, 0.25);
}

TBuffer Shuffle() {
    // A rising whoosh, then a falling one from 0.4 s, with fourteen clacks every 45 ms from 0.1 s,
    // each nudged up to 20 ms late.
    TBuffer out = Whoosh(400, 3000, 0.45, 105);
    MixAt(out, Whoosh(3000, 500, 0.45, 106), 0.4);
    TNoise noise(107);
    for (int i = 0; i < 14; ++i) {
        TBuffer clack =
            FmTone(noise.Range(1200, 2600), 3.1, 0.8, 0.01, 0.05) * Envelope(0.0005, 0, 0.03, 0.05);
        MixAt(out, clack, 0.1 + 0.045 * i + noise.Range(0, 0.02), 0.35);
    }
    return WithRoom(out, 0.2, 0.4, 0.3);
}

TBuffer ShuffleComplete() {
    // Chimes on G5, C6 and E6, 70 ms apart, with six sparkles in the same range.
    TBuffer out = Arpeggio({19, 24, 28}, 0.07, 0.6, ChimeNote, 0.6);
    MixAt(out, Sparkles(108, 6, 0.4, 19, 28), 0.1);
    return WithRoom(out, 0.25, 0.5, 0.5);
}

TBuffer Match() {
    TBuffer out = Mallet(Pentatonic(0), 0.45);
    // The fifth above, 12 ms late and quieter, thickens the strike without being heard as a second
    // note.
    MixAt(out, Mallet(Pentatonic(0) + 7, 0.4), 0.012, 0.35);
    return WithRoom(out, 0.15, 0.4, 0.3);
}

// Each combo one step higher on the scale, and a little brighter.
TBuffer Combo(int n) {
    // n runs from 1 to 10 in the catalogue. n = 1 gives D5 with a chime of brightness 0.46 at gain
    // 0.27. From n = 4 a mallet a fourth below joins in; from n = 7 there are n − 4 sparkles (3 at
    // n = 7, 6 at n = 10), seeded 200 + n so each combo's sparkles differ.
    const double semi = Pentatonic(n);
    TBuffer out = Mallet(semi, 0.45);
    MixAt(out, Chime(semi + 12, 0.5, 0.4 + 0.06 * n), 0.01, 0.25 + 0.02 * n);
    if (n >= 4) {
        MixAt(out, Mallet(semi - 5, 0.4), 0.05, 0.35);
    }
    if (n >= 7) {
        MixAt(out, Sparkles(200 + n, n - 4, 0.3, semi, semi + 12), 0.04);
    }
    return WithRoom(out, 0.18, 0.45, 0.4);
}

// Specials.

// Line freeze: ice cracks along the row, crystals ring.
TBuffer ExplosionIce() {
    TBuffer out = NoiseBurst(301, TFilter::HighPass, {2000, 6000, 0.2, true}, 0.12, 0.3);
    // The chimes fall from semitone 40 to 24, 50 ms apart, over a cracking high-pass noise rising
    // 2→6 kHz.
    MixAt(out, Arpeggio({40, 36, 33, 28, 24}, 0.05, 0.6, ChimeNote, 0.5), 0.02);
    MixAt(out, Thump(180, 90, 0.25), 0, 0.5);
    return WithRoom(out, 0.3, 0.6, 0.6);
}

// Cross fire: a burst of flame in four directions.
TBuffer ExplosionFire() {
    TBuffer out = Whoosh(300, 1800, 0.5, 302, 0.8);
    TBuffer crackle = NoiseBurst(303, TFilter::BandPass, {1500, 4000, 0.4, true}, 0.3, 0.5);
    MixAt(out, crackle, 0.02, 0.6);
    MixAt(out, Thump(120, 45, 0.5), 0, 0.9);
    return WithRoom(out, 0.2, 0.5, 0.5);
}

// Super bonus: a magic sweep up the scale.
TBuffer ExplosionMagic() {
    std::vector<double> notes;
    // Degrees 0 to 8 give nine chimes from C5 (12) up to G6 (31), 40 ms apart.
    for (int d = 0; d < 9; ++d) {
        notes.push_back(Pentatonic(d));
    }
    TBuffer out = Arpeggio(notes, 0.04, 0.5, ChimeNote, 0.45);
    MixAt(out, Whoosh(600, 5000, 0.5, 304), 0, 0.5);
    MixAt(out, Thump(150, 60, 0.4), 0, 0.6);
    MixAt(out, Sparkles(305, 10, 0.5, 24, 34), 0.3);
    return WithRoom(out, 0.3, 0.6, 0.6);
}

// Time freeze: the clock ticks and the air turns to glass.
TBuffer ExplosionTimeFreeze() {
    TBuffer out;
    // The tick and the tock are 0.18 s apart before the glass tone enters at 0.3 s.
    MixAt(out, Oscillator(TWave::Sine, Fixed(1900), 0.05) * Envelope(0.0005, 0, 0.03, 0.05), 0, 0.7);
    MixAt(out, Oscillator(TWave::Sine, Fixed(1400), 0.05) * Envelope(0.0005, 0, 0.03, 0.05), 0.18, 0.7);
    TBuffer glass = FmTone(NoteFrequency(28), 1.41, 2.0, 0.6, 1.0) * Envelope(0.05, 0.1, 0.8, 1.0);
    MixAt(out, glass, 0.3, 0.4);
    MixAt(out, Whoosh(4000, 1200, 0.8, 306, 3.0), 0.3, 0.4);
    return WithRoom(out, 0.35, 0.7, 0.7);
}

// Double building materials: two stones knocked together, and a chime for "twice".
TBuffer ExplosionDouble() {
    TBuffer out;
    for (int i = 0; i < 2; ++i) {
        // Two identical knocks 0.14 s apart, each with its own noise seed (307, 308), then two
        // chimes from 0.3 s.
        MixAt(out, Thump(300, 160, 0.15), 0.14 * i, 0.8);
        MixAt(out, NoiseBurst(307 + i, TFilter::BandPass, Fixed(1800), 0.04, 0.15), 0.14 * i, 0.5);
    }
    MixAt(out, Arpeggio({Pentatonic(2), Pentatonic(5)}, 0.14, 0.6, ChimeNote, 0.5), 0.3);
    return WithRoom(out, 0.2, 0.4, 0.4);
}

// Phantom bonuses: a ghostly wavering sigh.
TBuffer ExplosionPhantom() {
    const double seconds = 1.1;
    // The tone is built sample by sample. Phase is summed from the running frequency, so the
    // wavering pitch glides without jumps.
    TBuffer out(Frames(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SynthRate;
        // The vibrato is ±0.6 semitone at 5.5 Hz on top of a rise of 4 semitones per second. At
        // the end (t = 1.1 s) the centre is 520·2^(4.4/12) ≈ 670 Hz.
        const double f = 520 * std::pow(2.0, (0.6 * std::sin(2 * Pi * 5.5 * t) + 4 * t) / 12);
        phase += f / SynthRate;
        // The third harmonic at 0.3 gives the sigh a hollow edge.
        out[i] = static_cast<float>(std::sin(2 * Pi * phase) + 0.3 * std::sin(6 * Pi * phase));
    }
    out = out * Adsr(0.2, 0.2, 0.7, 0.5, seconds);
    MixAt(out, Whoosh(800, 300, seconds, 309, 2.0), 0, 0.6);
    return WithRoom(out, 0.45, 0.8, 0.8);
}

// Add scores: coins tumbling into a purse.
TBuffer ExplosionCoins() {
    TNoise noise(310);
    TBuffer out;
    for (int i = 0; i < 10; ++i) {
        // There are ten coins between 2600 and 4200 Hz, every 50 ms plus up to 20 ms jitter, with
        // a three-chime rise mixed from the start.
        const double f = noise.Range(2600, 4200);
        TBuffer coin = FmTone(f, 1.47, 1.2, 0.05, 0.25) * Envelope(0.0005, 0, 0.2, 0.25);
        MixAt(out, coin, 0.05 * i + noise.Range(0, 0.02), 0.4);
    }
    MixAt(out, Arpeggio({Pentatonic(5), Pentatonic(7), Pentatonic(10)}, 0.08, 0.5, ChimeNote, 0.4), 0);
    return WithRoom(out, 0.2, 0.4, 0.4);
}

// Single-cell bomb: a short round pop.
TBuffer ExplosionPop() {
    TBuffer out = Thump(260, 70, 0.35);
    // The low-pass closes from 5000 to 400 Hz over 0.2 s, which dulls the pop as it fades.
    MixAt(out, NoiseBurst(311, TFilter::LowPass, {5000, 400, 0.2, true}, 0.12, 0.35), 0, 0.7);
    return WithRoom(out, 0.2, 0.4, 0.4);
}

// Bomb: a full boom with a rumble.
TBuffer ExplosionBoom() {
    TBuffer out = Thump(160, 38, 0.9);
    // The rumble's low-pass closes 4000→150 Hz over 0.6 s, while a fixed 2.5 kHz burst adds the
    // crack.
    MixAt(out, NoiseBurst(312, TFilter::LowPass, {4000, 150, 0.6, true}, 0.45, 0.9), 0, 0.9);
    MixAt(out, NoiseBurst(313, TFilter::BandPass, Fixed(2500), 0.05, 0.9), 0, 0.4);
    return WithRoom(out, 0.25, 0.6, 0.6);
}

// Colour bomb: a boom that scatters into colours.
TBuffer ExplosionColourBomb() {
    TBuffer out = Thump(180, 45, 0.7);
    MixAt(out, NoiseBurst(314, TFilter::LowPass, {4000, 200, 0.5, true}, 0.35, 0.7), 0, 0.7);
    std::vector<double> notes;
    // Degrees 10 down to 2 give nine chimes falling from C7 (36) to E5 (16), 35 ms apart, starting
    // 80 ms after the boom.
    for (int d = 10; d >= 2; --d) {
        notes.push_back(Pentatonic(d));
    }
    MixAt(out, Arpeggio(notes, 0.035, 0.4, ChimeNote, 0.35), 0.08);
    return WithRoom(out, 0.3, 0.6, 0.6);
}

// Colour change: a bubbly bend upwards.
TBuffer ExplosionColourChange() {
    TBuffer out = Oscillator(TWave::Sine, {300, 1200, 0.25, true}, 0.35) * Envelope(0.005, 0.1, 0.2, 0.35);
    // A second bend a fifth higher (×1.5) follows 0.1 s later, then a chime at 0.25 s.
    MixAt(out, Oscillator(TWave::Sine, {450, 1800, 0.25, true}, 0.35) * Envelope(0.005, 0.1, 0.2, 0.35), 0.1,
          0.6);
    MixAt(out, Chime(Pentatonic(7), 0.5), 0.25, 0.5);
    return WithRoom(out, 0.3, 0.5, 0.5);
}

// Cornerstone down: a column of plants shoots up out of the ground.
TBuffer ExplosionGrowth() {
    TBuffer out = Thump(110, 60, 0.4);
    TNoise noise(315);
    for (int i = 0; i < 6; ++i) {
        // Six rustles every 60 ms, while mallets climb degrees 0–5 every 80 ms from 0.1 s.
        MixAt(out, NoiseBurst(316 + i, TFilter::BandPass, Fixed(noise.Range(2500, 4500)), 0.05, 0.12),
              0.06 * i, 0.3);
        MixAt(out, Mallet(Pentatonic(i), 0.3), 0.08 * i + 0.1, 0.45);
    }
    return WithRoom(out, 0.2, 0.5, 0.4);
}

// Diagonal: a lightning zap across the board.
TBuffer ExplosionZap() {
    TBuffer out = Oscillator(TWave::Saw, {3000, 200, 0.35, true}, 0.4) * Envelope(0.001, 0.05, 0.3, 0.4);
    // The 3000→200 Hz saw is low-passed at 5 kHz to take the harshest top off the zap.
    out = Filter(out, TFilter::LowPass, Fixed(5000), 0.8);
    MixAt(out, NoiseBurst(322, TFilter::BandPass, Fixed(3600), 0.2, 0.4), 0, 0.6);
    MixAt(out, Thump(140, 50, 0.4), 0.02, 0.6);
    return WithRoom(out, 0.25, 0.5, 0.5);
}

// Wild chameleon: a playful warble.
TBuffer ExplosionChameleon() {
    const double seconds = 0.7;
    TBuffer out(Frames(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SynthRate;
        // The centre is 700 Hz, swinging ±250 Hz nine times a second and rising 500 Hz per second,
        // so it reaches 1050 Hz at 0.7 s.
        const double f = 700 + 250 * std::sin(2 * Pi * 9 * t) + 500 * t;
        phase += f / SynthRate;
        out[i] = static_cast<float>(std::sin(2 * Pi * phase));
    }
    out = out * Envelope(0.01, 0.3, 0.35, seconds);
    MixAt(out, Mallet(Pentatonic(4), 0.3), 0.45, 0.5);
    return WithRoom(out, 0.2, 0.4, 0.4);
}

// Teleport: the stone fades out of one place and into another.
TBuffer ExplosionTeleport() {
    // The rise fades out quickly while the falling copy, starting at 0.35 s, fades in slowly, so
    // the two halves cross.
    TBuffer out = Oscillator(TWave::Sine, {400, 2400, 0.35, true}, 0.4) * Adsr(0.02, 0.1, 0.7, 0.15, 0.4);
    MixAt(out, Oscillator(TWave::Sine, {2400, 400, 0.35, true}, 0.4) * Adsr(0.15, 0.1, 0.7, 0.05, 0.4), 0.35,
          0.8);
    MixAt(out, Whoosh(1000, 6000, 0.4, 323, 2.5), 0, 0.4);
    MixAt(out, Whoosh(6000, 1000, 0.4, 324, 2.5), 0.35, 0.4);
    return WithRoom(out, 0.35, 0.6, 0.5);
}

// tier is 1 to 3 and gives tier + 1 chimes on degrees 2, 4, 6 …; tier 3 plays E5, A5, D6 and G6.
// The whoosh lengthens by 80 ms per tier, and from tier 2 there are 3·tier sparkles.
TBuffer SpecialAppear(int tier) {
    std::vector<double> notes;
    for (int i = 0; i <= tier; ++i) {
        notes.push_back(Pentatonic(2 + 2 * i));
    }
    TBuffer out = Arpeggio(notes, 0.06, 0.6, ChimeNote, 0.55);
    MixAt(out, Whoosh(1500, 4500, 0.2 + 0.08 * tier, 400 + tier, 2.0), 0, 0.3);
    if (tier >= 2) {
        MixAt(out, Sparkles(410 + tier, 3 * tier, 0.4, 21, 33), 0.1);
    }
    return WithRoom(out, 0.25, 0.5, 0.5);
}

TBuffer SpecialExtraAppear() {
    TBuffer out = FmTone(NoteFrequency(24), 2.0, 3.0, 0.1, 0.8) * Envelope(0.002, 0, 0.7, 0.8);
    MixAt(out, Sparkles(420, 8, 0.4, 24, 36), 0.05);
    MixAt(out, Whoosh(800, 5000, 0.35, 421, 1.5), 0, 0.4);
    return WithRoom(out, 0.3, 0.5, 0.5);
}

// A counter running: quick soft ticks, a second long, played again while the count goes on.
TBuffer TimeToScore() {
    // There are 16 ticks, 62.5 ms apart, alternating 2650 and 2350 Hz, filling exactly one second
    // with no room tail.
    TBuffer out(Frames(1.0));
    for (int i = 0; i < 16; ++i) {
        const double f = i % 2 ? 2350 : 2650;
        TBuffer tick = FmTone(f, 2.0, 0.6, 0.01, 0.04) * Envelope(0.0005, 0, 0.03, 0.04);
        MixAt(out, tick, 0.0625 * i, 0.8);
    }
    // The length is reset to exactly one second after mixing, so repeated playback keeps the 62.5
    // ms spacing across the joins.
    out.resize(Frames(1.0));
    return out;
}

TBuffer AddLife() {
    // C5, E5, G5 and C6 chimes over a C and G pad pair, with sparkles once the arpeggio is under
    // way.
    TBuffer out = Arpeggio({12, 16, 19, 24}, 0.09, 0.9, ChimeNote, 0.5);
    MixAt(out, PadNote(0, 1.2, 0.05, 0.6), 0, 0.18);
    MixAt(out, PadNote(7, 1.2, 0.05, 0.6), 0, 0.12);
    MixAt(out, Sparkles(430, 8, 0.6, 19, 31), 0.27);
    return WithRoom(out, 0.3, 0.6, 0.6);
}

// A chord of keys and pad on the given notes.
void Chord(TBuffer& out, const std::vector<double>& semis, double at, double seconds, double gain) {
    // Each note is a key plus a pad an octave lower at 35% of the gain. The pad's release is half
    // the chord's length, so chords overlap softly.
    for (double semi : semis) {
        MixAt(out, Keys(semi, seconds), at, gain);
        MixAt(out, PadNote(semi - 12, seconds, 0.05, seconds * 0.5), at, gain * 0.35);
    }
}

TBuffer JingleWin() {
    TBuffer out;
    // Melody G4 C5 E5 G5, then a held C6 over a bright C major chord.
    const double melody[] = {7, 12, 16, 19};
    for (int i = 0; i < 4; ++i) {
        MixAt(out, Mallet(melody[i], 0.5), 0.16 * i, 0.7);
        MixAt(out, Chime(melody[i] + 12, 0.5, 0.5), 0.16 * i, 0.2);
    }
    // This is a C–F–G–C progression: C under the four melody notes (0–0.48 s), F and G for 0.32 s
    // each, then C held 2.4 s from 1.28 s with the C7 chime and the low thump.
    Chord(out, {0, 4, 7}, 0, 0.64, 0.18);
    Chord(out, {5, 9, 12}, 0.64, 0.32, 0.18);
    Chord(out, {7, 11, 14}, 0.96, 0.32, 0.18);
    Chord(out, {12, 16, 19}, 1.28, 2.4, 0.2);
    MixAt(out, Chime(24, 2.2), 1.28, 0.5);
    MixAt(out, Thump(90, 55, 0.8), 1.28, 0.5);
    MixAt(out, Sparkles(440, 16, 1.4, 24, 36), 1.35);
    return WithRoom(out, 0.3, 0.7, 0.9);
}

TBuffer JingleSublevelWin() {
    TBuffer out;
    // C5 E5 G5 C6, 0.11 s apart, over G then C chords.
    const double melody[] = {12, 16, 19, 24};
    for (int i = 0; i < 4; ++i) {
        MixAt(out, Mallet(melody[i], 0.45), 0.11 * i, 0.7);
    }
    Chord(out, {7, 11, 14}, 0, 0.44, 0.15);
    Chord(out, {12, 16, 19}, 0.44, 1.5, 0.18);
    MixAt(out, Chime(28, 1.4, 0.7), 0.44, 0.35);
    MixAt(out, Sparkles(441, 10, 0.9, 24, 34), 0.5);
    return WithRoom(out, 0.3, 0.6, 0.8);
}

TBuffer JingleLost() {
    TBuffer out;
    // A gentle fall, G4 F4 Eb4 D4, resting on a soft C minor chord.
    const double melody[] = {7, 5, 3, 2};
    for (int i = 0; i < 4; ++i) {
        MixAt(out, Keys(melody[i], 0.7), 0.3 * i, 0.6);
    }
    // G, B and D (semitones −5, −1, 2) carry the falling melody. The C minor chord C3 Eb3 G3 C4
    // follows at 1.2 s with a held C4 key.
    Chord(out, {-5, -1, 2}, 0, 1.2, 0.12);
    Chord(out, {-12, -9, -5, 0}, 1.2, 2.0, 0.14);
    MixAt(out, Keys(0, 2.0), 1.2, 0.55);
    return WithRoom(out, 0.35, 0.7, 0.9);
}

TBuffer FieldTransformation() {
    const double seconds = 2.6;
    TBuffer out = Whoosh(300, 3000, seconds, 450, 2.5);
    MixAt(out, Whoosh(2500, 600, seconds, 451, 2.5), 0, 0.7);
    std::vector<double> notes;
    for (int i = 0; i < 12; ++i) {
        // (i·3) % 11 for i = 0…11 gives degrees 0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 0, so the twelve
        // chimes wander instead of climbing. The last one starts at 0.1 + 11·0.18 = 2.08 s, inside
        // the 2.6 s whooshes.
        notes.push_back(Pentatonic((i * 3) % 11));
    }
    MixAt(out, Arpeggio(notes, 0.18, 0.5, ChimeNote, 0.3), 0.1);
    MixAt(out, PadNote(0, seconds, 0.6, 0.8), 0, 0.15);
    MixAt(out, PadNote(7, seconds, 0.6, 0.8), 0, 0.12);
    return WithRoom(out, 0.35, 0.7, 0.6);
}

TBuffer SclSound() {
    TBuffer out = FmTone(NoteFrequency(-12), 2.76, 2.0, 0.6, 2.2) * Envelope(0.002, 0, 2.0, 2.2);
    // A low C minor chord (C3 Eb3 G3 C4) under a C3 FM tone.
    for (double semi : {-12.0, -9.0, -5.0, 0.0}) {
        MixAt(out, PadNote(semi, 2.0, 0.5, 0.8), 0.1, 0.15);
    }
    MixAt(out, Whoosh(200, 1200, 2.0, 452, 2.0), 0, 0.5);
    return WithRoom(out, 0.45, 0.8, 1.0);
}

TBuffer SclStart() {
    TBuffer out = Whoosh(6000, 500, 0.6, 453, 0.9);
    MixAt(out, NoiseBurst(454, TFilter::HighPass, Fixed(2500), 0.15, 0.3), 0, 0.7);
    MixAt(out, Thump(120, 50, 0.5), 0.02, 0.7);
    return WithRoom(out, 0.3, 0.6, 0.5);
}

TBuffer SecretChallengeLevel() {
    TBuffer out;
    // An A minor arpeggio (A4 C5 E5 A5 C6 E6) over an A3 C4 E4 pad.
    const double melody[] = {9, 12, 16, 21, 24, 28};
    for (int i = 0; i < 6; ++i) {
        MixAt(out, Chime(melody[i], 0.9, 0.9), 0.12 * i, 0.5);
    }
    for (double semi : {-3.0, 0.0, 4.0}) {
        MixAt(out, PadNote(semi, 2.2, 0.4, 1.0), 0, 0.14);
    }
    MixAt(out, Sparkles(455, 14, 1.2, 24, 38), 0.7);
    return WithRoom(out, 0.4, 0.8, 1.0);
}

TBuffer CountDown() {
    TBuffer out = Mallet(19, 0.3);
    MixAt(out, Chime(31, 0.3, 0.4), 0, 0.3);
    return WithRoom(out, 0.2, 0.4, 0.3);
}

TBuffer ColoredCell() {
    // E5 G5 B5 D6 chimes over an E4 pad.
    TBuffer out = Arpeggio({16, 19, 23, 26}, 0.05, 0.7, ChimeNote, 0.35);
    MixAt(out, PadNote(4, 0.8, 0.05, 0.4), 0, 0.15);
    return WithRoom(out, 0.3, 0.5, 0.5);
}

TBuffer Plus3000() {
    // ExplosionCoins already passes through WithRoom. The extra chime is mixed in dry, and the
    // result is not sent through the room again.
    TBuffer out = ExplosionCoins();
    MixAt(out, Chime(31, 0.8), 0.45, 0.45);
    return out;
}

TBuffer PlusBonus() {
    TBuffer out = Arpeggio({Pentatonic(3), Pentatonic(5), Pentatonic(8)}, 0.1, 0.8, ChimeNote, 0.5);
    MixAt(out, Sparkles(456, 8, 0.5, 24, 34), 0.2);
    return WithRoom(out, 0.3, 0.6, 0.6);
}

TBuffer CameraFlying(bool in) {
    // "In" rises and "out" falls over the same 1.5 s. Each of the four whooshes has its own seed.
    TBuffer out = in ? Whoosh(250, 1800, 1.5, 457, 1.0) : Whoosh(1800, 250, 1.5, 458, 1.0);
    MixAt(out, in ? Whoosh(600, 3500, 1.5, 459, 2.0) : Whoosh(3500, 600, 1.5, 460, 2.0), 0, 0.4);
    return WithRoom(out, 0.25, 0.6, 0.5);
}

TBuffer BonusReceiveOnConstruction() {
    TBuffer out =
        Arpeggio({Pentatonic(5), Pentatonic(7), Pentatonic(9), Pentatonic(10)}, 0.08, 0.8, ChimeNote, 0.5);
    MixAt(out, Thump(200, 100, 0.3), 0, 0.5);
    MixAt(out, Sparkles(461, 12, 0.8, 24, 36), 0.2);
    return WithRoom(out, 0.3, 0.6, 0.6);
}

// A bonus arriving on the bonus screen's tablet: light falling with a shimmer, settling on a chord.
TBuffer BonusArrival() {
    TBuffer out = Whoosh(3000, 700, 0.7, 7301, 1.0);
    MixAt(out,
          Arpeggio({Pentatonic(10), Pentatonic(8), Pentatonic(5), Pentatonic(3)}, 0.09, 0.9, ChimeNote, 0.5),
          0.45);
    // The sparkles start at 0.1 s under the whoosh, before the falling chimes enter at 0.45 s.
    MixAt(out, Sparkles(7302, 10, 0.9, 26, 36), 0.1, 0.7);
    return WithRoom(out, 0.3, 0.6, 0.6);
}

// A bonus chosen on the tablet: two quick notes up, like a latch closing.
TBuffer BonusChosen() {
    TBuffer out = Arpeggio({Pentatonic(6), Pentatonic(9)}, 0.06, 0.35, ChimeNote, 0.5);
    // An 80 ms thump under the two chimes gives the click of the latch.
    MixAt(out, Thump(320, 160, 0.08), 0, 0.35);
    return WithRoom(out, 0.15, 0.4, 0.4);
}

// A stone block landing on the platform.
TBuffer Thug() {
    TBuffer out = Thump(110, 45, 0.5);
    MixAt(out, NoiseBurst(462, TFilter::LowPass, {2500, 300, 0.2, true}, 0.15, 0.5), 0, 0.6);
    TNoise noise(463);
    for (int i = 0; i < 5; ++i) {
        // Five grit bursts of 1.5–3.5 kHz land at random times between 0.05 and 0.25 s after the
        // impact.
        MixAt(out, NoiseBurst(464 + i, TFilter::BandPass, Fixed(noise.Range(1500, 3500)), 0.02, 0.06),
              0.05 + noise.Range(0, 0.2), 0.25);
    }
    return WithRoom(out, 0.2, 0.5, 0.4);
}

// A worker's step on the packed sand of the site: a soft, short scuff.
TBuffer Footstep() {
    TBuffer out = NoiseBurst(480, TFilter::BandPass, {900, 400, 0.06, true}, 0.06, 0.08);
    // No room is added here, so rapid steps do not blur together.
    MixAt(out, Thump(140, 80, 0.06), 0, 0.4);
    return out;
}

// A brick set down on the stack at the warehouse: a dull knock and a grit of sand.
TBuffer BrickSetDown() {
    TBuffer out = Thump(190, 120, 0.12);
    MixAt(out, NoiseBurst(481, TFilter::BandPass, Fixed(2200), 0.03, 0.05), 0, 0.5);
    // The second, higher grit comes 40 ms after the knock.
    MixAt(out, NoiseBurst(482, TFilter::BandPass, Fixed(3600), 0.02, 0.08), 0.04, 0.2);
    return WithRoom(out, 0.15, 0.5, 0.2);
}

// A stone block grinding over the platform's edge and down to the ground.
TBuffer StoneSlide() {
    TBuffer out = NoiseBurst(483, TFilter::LowPass, {1400, 350, 0.55, true}, 0.55, 0.6);
    TNoise noise(484);
    for (int i = 0; i < 7; ++i) {
        MixAt(out, NoiseBurst(485 + i, TFilter::BandPass, Fixed(noise.Range(600, 1800)), 0.02, 0.05),
              noise.Range(0, 0.5), 0.3);
    }
    // The landing thump comes at 0.5 s, as the grind ends.
    MixAt(out, Thump(90, 45, 0.3), 0.5, 0.5);
    return WithRoom(out, 0.2, 0.5, 0.3);
}

// The monument stands complete.
TBuffer MarvaneBuild() {
    // The low-pass noise opens from 150 to 600 Hz over 1.2 s as the rumble builds. The chord,
    // chimes and sparkles arrive together from 1.1 s.
    TBuffer out = NoiseBurst(470, TFilter::LowPass, {150, 600, 1.2, true}, 1.2, 1.5);
    MixAt(out, Thump(70, 40, 1.2), 0, 0.6);
    Chord(out, {0, 7, 12, 16}, 1.1, 2.2, 0.18);
    MixAt(out, Chime(24, 2.0), 1.1, 0.45);
    MixAt(out, Chime(31, 1.8, 0.6), 1.25, 0.3);
    MixAt(out, Sparkles(471, 18, 1.5, 24, 38), 1.15);
    return WithRoom(out, 0.35, 0.8, 1.0);
}

// A brick set into its cell on the monument: a short knock of stone on stone and a scrape.
TBuffer InsertBlockInConstruction() {
    TBuffer out = Thump(160, 70, 0.25);
    // The scrape falls 3200→1400 Hz; a duller low-pass grind follows 30 ms later.
    MixAt(out, NoiseBurst(472, TFilter::BandPass, {3200, 1400, 0.08, true}, 0.05, 0.12), 0, 0.55);
    MixAt(out, NoiseBurst(473, TFilter::LowPass, {1800, 400, 0.15, true}, 0.12, 0.3), 0.03, 0.3);
    return WithRoom(out, 0.15, 0.4, 0.3);
}

// The medal comes to the finished monument: a brass bell over a rising fanfare of chimes.
TBuffer MedalAwarded() {
    TBuffer out =
        Arpeggio({Pentatonic(7), Pentatonic(9), Pentatonic(12), Pentatonic(14)}, 0.12, 1.4, ChimeNote, 0.5);
    // The bell enters at 0.48 s, with the fourth chime of the rise.
    MixAt(out, Chime(19, 2.4, 0.8), 0.48, 0.6);
    Chord(out, {0, 4, 7, 12}, 0.5, 1.8, 0.14);
    MixAt(out, Sparkles(474, 16, 1.2, 26, 38), 0.5);
    return WithRoom(out, 0.35, 0.7, 0.9);
}

// Entries are added in a fixed order: the interface and play sounds, Combo1–10, Explosion1–15,
// Special1–3Appear, then the rest, 63 in all. Names may hold spaces and signs ("SCL Sound",
// "+3000"), while the file names do not.
std::vector<TEffect> MakeCatalogue() {
    std::vector<TEffect> list = {
        {"Click", "Click.wav", Click, Quiet},
        {"Hover", "Hover.wav", Hover, Whisper},
        {"ShowWindow", "ShowWindow.wav", ShowWindow, Quiet},
        {"HideWindow", "HideWindow.wav", HideWindow, Quiet},
        {"ClickElement", "ClickElement.wav", ClickElement, Quiet},
        {"DropNewElements", "DropNewElements.wav", DropNewElements, Quiet},
        {"Shuffle", "Shuffle.wav", Shuffle, Normal},
        {"ShuffleComplete", "ShuffleComplete.wav", ShuffleComplete, Normal},
        {"Match", "Match.wav", Match, Normal},
    };
    for (int n = 1; n <= 10; ++n) {
        // n is captured by value, so each entry renders its own combo level.
        list.push_back({"Combo" + std::to_string(n), "Combo" + std::to_string(n) + ".wav",
                        [n] { return Combo(n); }, Normal});
    }
    // By the id of the special or bonus that fires.
    TBuffer (*const explosions[15])() = {
        ExplosionIce,          ExplosionFire,   ExplosionMagic, ExplosionTimeFreeze, ExplosionDouble,
        ExplosionPhantom,      ExplosionCoins,  ExplosionPop,   ExplosionBoom,       ExplosionColourBomb,
        ExplosionColourChange, ExplosionGrowth, ExplosionZap,   ExplosionChameleon,  ExplosionTeleport,
    };
    // Explosion id k uses explosions[k − 1]: Explosion1 is the ice crack and Explosion15 the
    // teleport. Reordering the array changes which sound each file holds.
    for (int id = 1; id <= 15; ++id) {
        list.push_back({"Explosion" + std::to_string(id), "Explosion" + std::to_string(id) + ".wav",
                        explosions[id - 1], Loud});
    }
    for (int tier = 1; tier <= 3; ++tier) {
        list.push_back({"Special" + std::to_string(tier) + "Appear",
                        "Special" + std::to_string(tier) + "Appear.wav",
                        [tier] { return SpecialAppear(tier); }, Normal});
    }
    const std::vector<TEffect> rest = {
        {"SpecialExtraAppear", "SpecialExtraAppear.wav", SpecialExtraAppear, Normal},
        {"TimeToScore", "TimeToScore.wav", TimeToScore, Quiet},
        {"AddLife", "AddLife.wav", AddLife, Normal},
        {"JingleWin", "JingleWin.wav", JingleWin, Loud},
        {"JingleSublevelWin", "JingleSublevelWin.wav", JingleSublevelWin, Loud},
        {"JingleLost", "JingleLost.wav", JingleLost, Normal},
        {"FieldTransformation", "FieldTransformation.wav", FieldTransformation, Normal},
        {"SCL Sound", "SclSound.wav", SclSound, Normal},
        {"SCL start", "SclStart.wav", SclStart, Normal},
        {"Secret Challenge Level", "SecretChallengeLevel.wav", SecretChallengeLevel, Normal},
        {"CountDown", "CountDown.wav", CountDown, Normal},
        {"Colored Cell", "ColoredCell.wav", ColoredCell, Normal},
        {"+3000", "Plus3000.wav", Plus3000, Normal},
        {"+bonus", "PlusBonus.wav", PlusBonus, Normal},
        {"CameraFlyingVisitIn", "CameraFlyingVisitIn.wav", [] { return CameraFlying(true); }, Normal},
        {"CameraFlyingVisitOut", "CameraFlyingVisitOut.wav", [] { return CameraFlying(false); }, Normal},
        {"BonusReceiveOnConstruction", "BonusReceiveOnConstruction.wav", BonusReceiveOnConstruction, Normal},
        {"BonusArrival", "BonusArrival.wav", BonusArrival, Normal},
        {"BonusChosen", "BonusChosen.wav", BonusChosen, Quiet},
        {"Thug", "Thug.wav", Thug, Normal},
        {"Footstep", "Footstep.wav", Footstep, Whisper},
        {"BrickSetDown", "BrickSetDown.wav", BrickSetDown, Quiet},
        {"StoneSlide", "StoneSlide.wav", StoneSlide, Quiet},
        {"MarvaneBuild", "MarvaneBuild.wav", MarvaneBuild, Loud},
        {"InsertBlockInConstruction", "InsertBlockInConstruction.wav", InsertBlockInConstruction, Normal},
        {"MedalAwarded", "MedalAwarded.wav", MedalAwarded, Loud},
    };
    list.insert(list.end(), rest.begin(), rest.end());
    return list;
}

} // namespace

// The catalogue is built on the first call and kept in a function-local static. C++ initialises it
// once even if the first calls come from several threads.
const std::vector<TEffect>& Effects() {
    static const std::vector<TEffect> list = MakeCatalogue();
    return list;
}

TBuffer RenderEffect(const TEffect& effect) {
    // Declick and then Normalize run on every effect. Normalize comes last, so the loudness class
    // and EffectPeak apply to the declicked sound.
    TBuffer sound = effect.Make();
    Declick(sound, 0.001, 0.02);
    Normalize(sound, effect.Loudness, EffectPeak);
    return sound;
}

} // namespace soundgen
