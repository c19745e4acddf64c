// The game's music: four pieces composed here from chord progressions, generated melodies
// with repeated motifs, and a small band of synthesised instruments, encoded as stereo
// 44.1 kHz Ogg Vorbis.
//   sounds\morrowgleam  title music, D minor, calm, about two minutes
//   sounds\action       fights, E minor, driving, about one minute
//   sounds\valley       the first level, G major, pastoral
//   sounds\ruins        the second level, A minor, mysterious
#include "Music.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FileWriter.h"
#include "Generator.h"
#include "Instruments.h"

namespace {

const int RATE = 44100;
// Seconds kept free after the last bar, so that notes still sounding and the reverb added at the
// end have room to fade. musicTracks() adds the same value to each length.
const double TAIL = 3.0;

// A triad on root, with an optional minor seventh ten semitones up. {45, false, true} gives 45,
// 49, 52 and 55, a dominant seventh on A.
struct sChord {
  int root;  // MIDI note of the root in the octave below middle C
  bool minor;
  bool seventh;
  std::vector<int> tones() const {
    std::vector<int> t = {root, root + (minor ? 3 : 4), root + 7};
    if (seventh) t.push_back(root + 10);
    return t;
  }
  // Compares pitch classes, so octaves do not matter: 65 belongs to a chord with tone 53 because
  // they differ by 12. A negative difference is fine, since its remainder is still zero for whole
  // octaves.
  bool holds(int midi) const {
    for (int t : tones())
      if ((midi - t) % 12 == 0) return true;
    return false;
  }
};

// One piece in progress: tempo, mix buffer and random generator. Positions and lengths are given
// in beats, four to a bar, and become seconds in play(). The generator feeds both the melodies and
// the number handed to each rendered note, so adding, removing or reordering notes before a
// makePeriod() call changes the melody it produces.
class cScore {
 public:
  // The buffer is sized once, for all bars plus TAIL. The title's 42 bars at 84 beats a minute
  // last 120 seconds, so it gets 123 seconds, or 5,424,300 frames.
  cScore(double bpm, int bars, uint64_t seed)
      : beat(60.0 / bpm),
        barCount(bars),
        out(static_cast<size_t>((bars * 4 * 60.0 / bpm + TAIL) * RATE), RATE),
        rng(seed) {}
  void play(eInstrument inst, double atBeat, double beats, float midi, float velocity, float pan) {
    renderNote(out, inst, atBeat * beat, beats * beat, midi, velocity, pan, rng.next());
  }
  double beat;
  int barCount;
  cStereo out;
  cRandom rng;
};

// Scale degrees to MIDI notes.
struct sScale {
  int tonic;  // MIDI of degree 0
  std::vector<int> steps;
  int midi(int degree) const {
    const int n = static_cast<int>(steps.size());
    // Rounds the octave down for negative degrees too, which keeps the index into steps in range.
    // With seven steps, degree -1 gives octave -1 and index 6, the last step one octave below; -7
    // gives octave -1 and index 0.
    const int octave = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    return tonic + 12 * octave + steps[degree - octave * n];
  }
};

// One melody note, timed in beats from the start of its phrase and, once makePeriod() has placed
// it, of its period. A degree of -100 marks a rest, which playMelody() skips.
struct sMelodyNote {
  double beat;
  double length;
  int degree;
};

// A two-bar phrase: a rhythm from a small library and a stepwise line that leans on
// chord tones where the beat is strong.
std::vector<sMelodyNote> makePhrase(cRandom& rng, int startDegree, bool cadence) {
  // Each rhythm must add up to eight beats, because makePeriod() starts its phrases eight beats
  // apart; a longer one would run into the next phrase.
  static const std::vector<std::vector<double>> RHYTHMS = {
      {1, 0.5, 0.5, 1, 1, 2, 2}, {1.5, 0.5, 1, 1, 1, 1, 2},    {0.5, 0.5, 1, 0.5, 0.5, 1, 3, 1},
      {2, 1, 1, 1.5, 0.5, 2},    {1, 1, 0.5, 0.5, 1, 1, 1, 2}, {0.5, 0.5, 0.5, 0.5, 2, 1, 1, 2},
  };
  const std::vector<double>& rhythm = RHYTHMS[rng.below(static_cast<int>(RHYTHMS.size()))];
  std::vector<sMelodyNote> notes;
  double at = 0;
  int degree = startDegree;
  for (size_t i = 0; i < rhythm.size(); ++i) {
    const bool last = i + 1 == rhythm.size();
    if (i > 0) {
      const int r = rng.below(10);
      // Out of ten draws, four move by one degree, three by two, two repeat the note and one leaps
      // by three. A second draw picks the direction. The first note skips this and keeps
      // startDegree.
      const int step = r < 4 ? 1 : r < 7 ? 2 : r < 9 ? 0 : 3;
      degree += rng.below(2) ? step : -step;
      // A nudge back towards the range 0 to 9, not a hard limit: 9 plus a leap of 3 is 12, which
      // becomes 10.
      if (degree > 9) degree -= 2;
      if (degree < 0) degree += 2;
    }
    // A cadence ends on the tonic, in whichever octave is nearer: degree 5 goes up to 7, degree 4
    // goes down to 0. Degree 7 is the upper tonic only in a seven-step scale, which all the pieces
    // use.
    if (last && cadence) degree = degree > 4 ? 7 : 0;
    // About one in eight notes of a beat or longer falls silent, but never the last, so a cadence
    // is heard. The draw comes first in the condition and so is made for every note; moving it
    // would shift all later random choices.
    if (rng.below(8) == 0 && !last && rhythm[i] >= 1) {
      notes.push_back({at, rhythm[i] - 0.05, -100});  // a breath
    } else {
      notes.push_back({at, rhythm[i] - 0.05, degree});
    }
    at += rhythm[i];
  }
  return notes;
}

// Moves notes on strong beats onto the nearest tone of the chord under them.
int fitToChord(const sScale& scale, int degree, const sChord& chord) {
  // Searches outwards up to three degrees and tries the higher note first, so ties go up. In D
  // dorian, degree 1 (E) over D minor has D below and F above, and becomes degree 2 (F). If
  // nothing fits, the degree is returned unchanged.
  for (int d = 0; d <= 3; ++d) {
    if (chord.holds(scale.midi(degree + d))) return degree + d;
    if (chord.holds(scale.midi(degree - d))) return degree - d;
  }
  return degree;
}

// An eight-bar melody period: A B A' C, where A' repeats A on the new chords.
std::vector<sMelodyNote> makePeriod(cRandom& rng) {
  const std::vector<sMelodyNote> a = makePhrase(rng, 4, false);
  const std::vector<sMelodyNote> b = makePhrase(rng, 5, false);
  // Only this phrase is given a cadence, so the period stays open until its end.
  const std::vector<sMelodyNote> c = makePhrase(rng, 3, true);
  std::vector<sMelodyNote> period;
  auto append = [&](const std::vector<sMelodyNote>& phrase, double offset, int shift) {
    // Each note is copied, which leaves the phrase untouched for its second use.
    for (sMelodyNote n : phrase) {
      n.beat += offset;
      // A rest must keep its exact mark: shifted to -99 it would be played as a very low note.
      if (n.degree != -100) n.degree += shift;
      period.push_back(n);
    }
  };
  append(a, 0, 0);
  append(b, 8, 0);
  // The repeat sits one scale degree higher, with the same rhythm and rests.
  append(a, 16, 1);
  append(c, 24, 0);
  return period;
}

// Plays a period from firstBar on, taking the chord from the absolute bar number, as the
// accompaniment does. The same period can therefore sound different over other chords, because its
// strong beats are fitted again each time.
void playMelody(cScore& s, eInstrument inst, const sScale& scale, const std::vector<sChord>& chords, int firstBar,
                const std::vector<sMelodyNote>& period, float velocity, float pan, int octave = 0) {
  for (const sMelodyNote& n : period) {
    if (n.degree == -100) continue;
    const int bar = firstBar + static_cast<int>(n.beat / 4);
    // Drops notes past the end of the piece. The title starts its last eight-bar period at bar 36
    // of 42, so its final two bars are cut here.
    if (bar >= s.barCount) continue;
    const sChord& chord = chords[static_cast<size_t>(bar) % chords.size()];
    // Strong beats are the first and third of a bar. They are fitted to the chord and played at
    // full velocity; the others keep their own degree and are softer.
    const bool strong = std::fmod(n.beat, 2.0) < 0.01;
    const int degree = strong ? fitToChord(scale, n.degree, chord) : n.degree;
    s.play(inst, firstBar * 4 + n.beat, n.length, static_cast<float>(scale.midi(degree) + 12 * octave),
           velocity * (strong ? 1.0f : 0.85f), pan);
  }
}

// Holds one chord for each bar in from to to - 1, an octave above the written root.
void padChords(cScore& s, const std::vector<sChord>& chords, int from, int to, float velocity) {
  for (int bar = from; bar < to && bar < s.barCount; ++bar) {
    const sChord& c = chords[static_cast<size_t>(bar) % chords.size()];
    // Spreads the voices from left to right at -0.3, 0 and 0.3; a seventh lands at 0.6.
    int pan = -1;
    for (int t : c.tones()) s.play(eInstrument::PAD, bar * 4, 4, static_cast<float>(t + 12), velocity, 0.3f * pan++);
  }
}

// Fills each bar with broken chords, one note every step beats. The step should divide four
// evenly, as the count per bar is cut to a whole number: 0.5 gives 8 notes, 0.25 gives 16.
void arpeggio(cScore& s, eInstrument inst, const std::vector<sChord>& chords, int from, int to, double step,
              float velocity, int octave) {
  static const int PATTERN[8] = {0, 1, 2, 3, 2, 1, 2, 3};
  for (int bar = from; bar < to && bar < s.barCount; ++bar) {
    const sChord& c = chords[static_cast<size_t>(bar) % chords.size()];
    std::vector<int> t = c.tones();
    // Gives a triad a fourth note, the upper root, for pattern index 3. In a seventh chord index 3
    // is already the seventh, so this extra root is not reached.
    t.push_back(c.root + 12);
    const int per = static_cast<int>(4 / step);
    for (int i = 0; i < per; ++i) {
      const int note = t[static_cast<size_t>(PATTERN[i % 8]) % t.size()] + 12 * octave;
      // Each note lasts 1.6 steps and so overlaps the next. Off-step notes are softer, and the
      // position moves from left to right over every four notes.
      s.play(inst, bar * 4 + i * step, step * 1.6, static_cast<float>(note), velocity * (i % 2 ? 0.8f : 1.0f),
             (i % 4 - 1.5f) * 0.25f);
    }
  }
}

// Plays the given hits in every bar, an octave below the chord root. The hits are beats within the
// bar and must be in ascending order, since each length comes from the gap to the next hit.
void bassLine(cScore& s, const std::vector<sChord>& chords, int from, int to, const std::vector<double>& hits,
              float velocity) {
  for (int bar = from; bar < to && bar < s.barCount; ++bar) {
    const sChord& c = chords[static_cast<size_t>(bar) % chords.size()];
    for (size_t i = 0; i < hits.size(); ++i) {
      // The last hit runs to the end of the bar. With {0, 2.5} the notes last 2.25 and 1.35 beats,
      // nine tenths of each gap.
      const double next = i + 1 < hits.size() ? hits[i + 1] : 4.0;
      // Every fourth hit takes the fifth instead of the root, which in the action piece falls on
      // beats 1.5 and 3.5.
      const int note = c.root - 12 + (i % 4 == 3 ? 7 : 0);
      s.play(eInstrument::BASS, bar * 4 + hits[i], (next - hits[i]) * 0.9, static_cast<float>(note), velocity, 0);
    }
  }
}

struct sDrumHit {
  eInstrument inst;
  double beat;
  float velocity;
};

// Repeats a one-bar pattern; the beats in it count from 0 at the start of the bar. Each hit gets
// the same nominal length and pitch.
void drums(cScore& s, const std::vector<sDrumHit>& pattern, int from, int to, float gain) {
  for (int bar = from; bar < to && bar < s.barCount; ++bar)
    for (const sDrumHit& h : pattern) s.play(h.inst, bar * 4 + h.beat, 0.1, 45, h.velocity * gain, 0.1f);
}

// Builds up in layers: pads alone, plucks from bar 4, bass from 8, flute from 12 and drums from 20
// to 35, then thins out towards a single closing bell. Melody entries lie eight bars apart,
// matching the eight-chord cycle.
cStereo composeTitle() {
  cScore s(84, 42, 11);
  const std::vector<sChord> verse = {{50, true, false}, {46, false, false}, {53, false, false}, {48, false, false},
                                     {50, true, false}, {46, false, false}, {48, false, false}, {45, false, true}};
  const sScale scale{62, {0, 2, 3, 5, 7, 9, 10}};  // D dorian
  padChords(s, verse, 0, 42, 0.9f);
  arpeggio(s, eInstrument::PLUCK, verse, 4, 40, 0.5, 0.5f, 1);
  bassLine(s, verse, 8, 40, {0, 2.5}, 0.7f);
  const std::vector<sMelodyNote> a = makePeriod(s.rng);
  const std::vector<sMelodyNote> b = makePeriod(s.rng);
  playMelody(s, eInstrument::FLUTE, scale, verse, 12, a, 0.8f, 0.1f);
  playMelody(s, eInstrument::FLUTE, scale, verse, 20, a, 0.85f, 0.1f);
  playMelody(s, eInstrument::BELL, scale, verse, 28, b, 0.6f, -0.3f, 1);
  playMelody(s, eInstrument::FLUTE, scale, verse, 28, b, 0.5f, 0.3f);
  playMelody(s, eInstrument::FLUTE, scale, verse, 36, a, 0.7f, 0.1f);
  drums(s,
        {{eInstrument::KICK, 0, 0.6f},
         {eInstrument::SHAKER, 1, 0.5f},
         {eInstrument::SHAKER, 2.5f, 0.6f},
         {eInstrument::SHAKER, 3, 0.5f}},
        20, 36, 0.8f);
  s.play(eInstrument::BELL, 41 * 4, 4, 74, 0.6f, 0);
  // Reverb works on the finished mix, so it has to follow the last play() call.
  addReverb(s.out, 0.45f, 0.85f, 0.35f);
  return s.out;
}

cStereo composeAction() {
  cScore s(140, 35, 23);
  const std::vector<sChord> chords = {{52, true, false}, {48, false, false}, {50, false, false}, {47, false, true},
                                      {52, true, false}, {48, false, false}, {45, true, false},  {47, false, true}};
  // The raised seventh, D sharp, is also the third of the B seventh chords that end each half of
  // the progression.
  const sScale scale{64, {0, 2, 3, 5, 7, 8, 11}};  // E harmonic minor
  bassLine(s, chords, 0, 34, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}, 0.8f);
  const std::vector<sDrumHit> beat = {{eInstrument::KICK, 0, 1},     {eInstrument::HAT, 0.5, 0.6f},
                                      {eInstrument::SNARE, 1, 0.9f}, {eInstrument::HAT, 1.5, 0.6f},
                                      {eInstrument::KICK, 2, 1},     {eInstrument::KICK, 2.5, 0.7f},
                                      {eInstrument::SNARE, 3, 0.9f}, {eInstrument::HAT, 3.5, 0.7f}};
  // Two bars of toms lead in before the full beat, strings and later the brass.
  drums(s, {{eInstrument::TOM, 0, 0.8f}, {eInstrument::TOM, 2, 0.6f}}, 0, 2, 1);
  drums(s, beat, 2, 34, 0.9f);
  for (int bar = 2; bar < 34; ++bar) {
    const sChord& c = chords[static_cast<size_t>(bar) % chords.size()];
    // Short chord stabs on beats 0, 1.5 and 3 push against the even bass.
    for (double at : {0.0, 1.5, 3.0})
      for (int t : c.tones()) s.play(eInstrument::STRINGS, bar * 4 + at, 0.4, static_cast<float>(t + 12), 0.7f, -0.3f);
  }
  const std::vector<sMelodyNote> a = makePeriod(s.rng);
  const std::vector<sMelodyNote> b = makePeriod(s.rng);
  playMelody(s, eInstrument::BRASS, scale, chords, 6, a, 0.9f, 0.2f);
  playMelody(s, eInstrument::BRASS, scale, chords, 14, b, 0.9f, 0.2f);
  playMelody(s, eInstrument::BRASS, scale, chords, 22, a, 1.0f, 0.2f);
  // Doubles the returning brass theme an octave higher.
  playMelody(s, eInstrument::BELL, scale, chords, 22, a, 0.4f, -0.4f, 1);
  arpeggio(s, eInstrument::PLUCK, chords, 14, 30, 0.25, 0.35f, 1);
  // The running parts stop before bar 34, leaving this single hit to ring out.
  s.play(eInstrument::TOM, 34 * 4, 1, 40, 1, 0);
  s.play(eInstrument::KICK, 34 * 4, 1, 40, 1, 0);
  addReverb(s.out, 0.25f, 0.6f, 0.4f);
  return s.out;
}

cStereo composeValley() {
  cScore s(96, 36, 37);
  const std::vector<sChord> chords = {{55, false, false}, {50, false, false}, {52, true, false},  {48, false, false},
                                      {55, false, false}, {50, false, false}, {48, false, false}, {50, false, true}};
  const sScale scale{67, {0, 2, 4, 5, 7, 9, 11}};  // G major
  padChords(s, chords, 0, 36, 0.6f);
  arpeggio(s, eInstrument::PLUCK, chords, 0, 36, 0.5, 0.55f, 0);
  bassLine(s, chords, 4, 35, {0, 1.5, 2}, 0.6f);
  drums(s,
        {{eInstrument::SHAKER, 0.5, 0.5f},
         {eInstrument::SHAKER, 1.5, 0.5f},
         {eInstrument::SHAKER, 2.5, 0.5f},
         {eInstrument::SHAKER, 3.5, 0.6f},
         {eInstrument::KICK, 0, 0.4f}},
        8, 34, 1);
  const std::vector<sMelodyNote> a = makePeriod(s.rng);
  const std::vector<sMelodyNote> b = makePeriod(s.rng);
  playMelody(s, eInstrument::FLUTE, scale, chords, 4, a, 0.8f, 0.15f);
  playMelody(s, eInstrument::EPIANO, scale, chords, 12, b, 0.7f, -0.2f);
  playMelody(s, eInstrument::FLUTE, scale, chords, 20, a, 0.85f, 0.15f);
  // Starts at bar 28 of 36, so this period ends exactly with the piece.
  playMelody(s, eInstrument::FLUTE, scale, chords, 28, b, 0.7f, 0.15f);
  addReverb(s.out, 0.35f, 0.7f, 0.4f);
  return s.out;
}

cStereo composeRuins() {
  cScore s(72, 27, 53);
  const std::vector<sChord> chords = {{57, true, false}, {53, false, false}, {50, true, false},  {52, false, false},
                                      {57, true, false}, {55, false, false}, {53, false, false}, {52, false, true}};
  const sScale scale{69, {0, 2, 3, 5, 7, 8, 10}};  // A aeolian
  padChords(s, chords, 0, 27, 0.8f);
  arpeggio(s, eInstrument::BELL, chords, 2, 25, 1.0, 0.45f, 0);
  // A low A held under every chord replaces the moving bass line.
  for (int bar = 0; bar < 26; ++bar) s.play(eInstrument::BASS, bar * 4, 3.8, 45, 0.45f, 0);
  drums(s, {{eInstrument::TOM, 0, 0.5f}, {eInstrument::TOM, 2.5, 0.35f}}, 6, 24, 1);
  const std::vector<sMelodyNote> a = makePeriod(s.rng);
  const std::vector<sMelodyNote> b = makePeriod(s.rng);
  playMelody(s, eInstrument::FLUTE, scale, chords, 6, a, 0.7f, 0.2f, -1);
  playMelody(s, eInstrument::STRINGS, scale, chords, 14, b, 0.8f, -0.2f);
  // Enters while the strings are still in the second half of their period, so the two melodies
  // overlap for four bars. It also starts at a different point of the chord cycle than at bar 6,
  // so its strong beats may be fitted to other notes.
  playMelody(s, eInstrument::FLUTE, scale, chords, 18, a, 0.7f, 0.2f, -1);
  addReverb(s.out, 0.6f, 0.92f, 0.3f);
  return s.out;
}

// The music sits under the effects: at half scale it leaves the effects, which peak near full
// scale, room to be heard over it, and the two together do not clip.
constexpr float MUSIC_PEAK = 0.5f;

bool encodeOgg(const std::string& path, cStereo& music, int serial) {
  finishMix(music, MUSIC_PEAK);
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, RATE, 0.3f) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "Morrowgleam content generator");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  cByteWriter out;
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  // Flushing forces the three headers out on pages of their own, as Ogg Vorbis requires the audio
  // to begin on a fresh page.
  while (ogg_stream_flush(&stream, &page) != 0) {
    out.raw(page.header, static_cast<size_t>(page.header_len));
    out.raw(page.body, static_cast<size_t>(page.body_len));
  }
  const size_t frames = music.frames();
  const size_t chunk = 4096;
  bool finished = false;
  // Runs until the encoder has delivered its last page, not merely until the input is used up.
  for (size_t pos = 0; !finished;) {
    const size_t n = std::min(chunk, frames - pos);
    if (n == 0) {
      // A count of zero tells the encoder that the input has ended, so that it can finish the
      // remaining blocks and mark the last packet. For 5,424,300 frames this follows 1,324 full
      // chunks and one of 1,196.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        buffer[0][i] = music.left[pos + i];
        buffer[1][i] = music.right[pos + i];
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      pos += n;
    }
    // A chunk may complete no block or several, so everything ready is drained before more samples
    // go in.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          out.raw(page.header, static_cast<size_t>(page.header_len));
          out.raw(page.body, static_cast<size_t>(page.body_len));
          if (ogg_page_eos(&page)) finished = true;
        }
      }
    }
  }
  // Released in reverse order of dependence: the block and the encoder state refer to info, so it
  // goes last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return writeFile(path, out.data());
}

}  // namespace

const std::vector<sMusicTrack>& musicTracks() {
  // The bar counts and tempos repeat those in the compose functions and must change with them. The
  // order must match the composers array in makeMusic().
  static const std::vector<sMusicTrack> tracks = {
      {"sounds/morrowgleam.ogg", 42 * 4 * 60.0 / 84 + TAIL},
      {"sounds/action.ogg", 35 * 4 * 60.0 / 140 + TAIL},
      {"sounds/valley.ogg", 36 * 4 * 60.0 / 96 + TAIL},
      {"sounds/ruins.ogg", 27 * 4 * 60.0 / 72 + TAIL},
  };
  return tracks;
}

bool makeMusic(const sContext& ctx) {
  const std::function<cStereo()> composers[4] = {composeTitle, composeAction, composeValley, composeRuins};
  const std::vector<sMusicTrack>& tracks = musicTracks();
  // Each worker writes only its own element, so no lock is needed; the results are read after the
  // joins.
  bool ok[4] = {false, false, false, false};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    workers.emplace_back([&, i] {
      cStereo music = composers[i]();
      ok[i] = encodeOgg(ctx.out(tracks[static_cast<size_t>(i)].file), music, 1000 + i);
    });
  }
  for (std::thread& t : workers) t.join();
  return ok[0] && ok[1] && ok[2] && ok[3];
}
