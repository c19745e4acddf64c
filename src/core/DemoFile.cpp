/*
 * Converts a recorded game session to a checked text format and back, and stores it on disk.
 * Encoding writes a version line, a start chunk and a frames chunk, then a check word over the
 * bytes so far. Decoding walks the same layout with a bounds-checked cursor, parses into a
 * temporary object and hands it over once the check word and both chunks are in order. The writing
 * and reading helpers mirror each other, so a change to one side of the format needs its
 * counterpart. File access wraps these two steps: writing goes through a temporary file, and
 * reading limits the size before decoding.
 */
#include "core/DemoFile.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The trailing blank belongs to the mark, so the version number starts right after it.
const char* const MAGIC = "MORROWGLEAM DEMO ";
const char* const CHECK = "check ";
// Indexed by sDemoEvent::eKind, as is the table below, so both must follow the enum's order. The
// letters must differ from one another, because decodeEvent finds the kind by its letter.
const char EVENT_LETTERS[sDemoEvent::KIND_COUNT] = {'d', 'u', 'm', 'p', 'r', 'q', 'e'};
// How many entries of values each kind stores; none may exceed VALUE_COUNT, the size of that
// array.
const int EVENT_VALUES[sDemoEvent::KIND_COUNT] = {3, 3, 5, 3, 3, 0, 1};

// ---- Writing ----

std::string escapeText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Blanks, control characters, '%' and bytes from 0x7F up are escaped, so a text cannot break
    // its line: "Old Mill" becomes "Old%20Mill". The unsigned loop variable keeps high bytes from
    // turning negative, which would print more than two digits.
    if (c > ' ' && c < 0x7F && c != '%') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string hexBytes(const std::string& bytes) {
  // The high half comes first: byte 0x4F becomes "4f".
  static const char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += DIGITS[c >> 4];
    out += DIGITS[c & 15];
  }
  return out;
}

void appendChunk(std::string& out, const char* name, const std::string& body) {
  char head[64];
  // The length counts the body alone; the newline added after it is checked separately by decode.
  std::snprintf(head, sizeof head, "chunk %s %zu\n", name, body.size());
  out += head;
  out += body;
  out += '\n';
}

std::string encodeStart(const sDemoStart& s) {
  std::string out;
  // Each line is a key, one blank and a value. Escaping and hex coding keep newlines out of the
  // values, which decodeStart relies on when it splits the body into lines.
  out += "level " + escapeText(s.levelFile) + "\n";
  out += "spawn " + escapeText(s.spawnPoint) + "\n";
  out += "player " + escapeText(s.playerName) + "\n";
  out += "saved " + hexBytes(s.savedGame) + "\n";
  out += "settings " + hexBytes(s.settings) + "\n";
  char line[64];
  std::snprintf(line, sizeof line, "seed %" PRIu32 "\n", s.seed);
  out += line;
  std::snprintf(line, sizeof line, "window %" PRId32 " %" PRId32 "\n", s.windowWidth, s.windowHeight);
  out += line;
  // Each code brings its own leading blank, so no held keys gives a bare "held", which decodeStart
  // reads as an empty list.
  out += "held";
  for (int32_t code : s.heldKeys) {
    std::snprintf(line, sizeof line, " %" PRId32, code);
    out += line;
  }
  out += "\n";
  return out;
}

std::string encodeFrames(const std::vector<sDemoFrame>& frames) {
  std::string out;
  char token[96];
  for (const sDemoFrame& frame : frames) {
    std::snprintf(token, sizeof token, "%" PRIu32, frame.frameTime);
    out += token;
    for (const sDemoEvent& e : frame.events) {
      out += ' ';
      out += EVENT_LETTERS[e.kind];
      // Only the values the kind uses are written. A frame of 16 with a key press of 97, 0, 97 and
      // a quit becomes "16 d97,0,97 q".
      for (int i = 0; i < EVENT_VALUES[e.kind]; ++i) {
        std::snprintf(token, sizeof token, i == 0 ? "%" PRId32 : ",%" PRId32, e.values[i]);
        out += token;
      }
    }
    out += '\n';
  }
  return out;
}

// ---- Reading ----

// A cursor over the file's bytes; every step checks what is left.
class cReader {
 public:
  // The reader keeps the pointer without copying, so the bytes must outlive it.
  cReader(const char* data, size_t length) : m_data(data), m_length(length) {}

  bool atEnd() const { return m_at >= m_length; }
  size_t left() const { return m_length - m_at; }
  size_t position() const { return m_at; }
  // The text up to the next newline (not included), which is passed; false without a newline.
  bool line(std::string* out) {
    // A missing newline leaves the position where it was.
    const void* newline = std::memchr(m_data + m_at, '\n', m_length - m_at);
    if (!newline) return false;
    const size_t end = static_cast<size_t>(static_cast<const char*>(newline) - m_data);
    out->assign(m_data + m_at, end - m_at);
    m_at = end + 1;
    return true;
  }
  bool take(size_t count, std::string* out) {
    // Comparing with what is left, instead of adding count to the position, avoids overflow for a
    // huge count.
    if (count > left()) return false;
    out->assign(m_data + m_at, count);
    m_at += count;
    return true;
  }

 private:
  const char* m_data;
  size_t m_length;
  size_t m_at = 0;
};

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// A whole decimal number within [low, high]; text must hold nothing else.
bool parseNumber(const char* begin, const char* end, long long low, long long high, long long* out) {
  // Twenty characters hold the longest 64-bit number, 19 digits and a sign, and fit the buffer
  // with its terminator.
  if (begin == end || end - begin > 20) return false;
  char digits[24];
  std::memcpy(digits, begin, static_cast<size_t>(end - begin));
  digits[end - begin] = '\0';
  // strtoll would also accept leading blanks and a plus sign, which this format does not allow.
  if (!(digits[0] == '-' || (digits[0] >= '0' && digits[0] <= '9'))) return false;
  errno = 0;
  char* stop = nullptr;
  const long long value = std::strtoll(digits, &stop, 10);
  // errno catches numbers beyond long long, and stop catches trailing characters as well as a lone
  // "-", where nothing is converted.
  if (errno != 0 || *stop != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool unescapeText(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // Both digits must lie inside the text, so "%4" at its end is refused.
    if (i + 2 >= text.size()) return false;
    const char hex[3] = {text[i + 1], text[i + 2], '\0'};
    // strtol alone would take a sign or a blank as part of the number.
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1])))
      return false;
    const long value = std::strtol(hex, nullptr, 16);
    *out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

bool unhexBytes(const std::string& text, std::string* out) {
  // Two digits make one byte, so an odd count means that something is lost.
  if (text.size() % 2 != 0) return false;
  out->clear();
  out->reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (size_t k = i; k < i + 2; ++k) {
      const char c = text[k];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= c - '0';
      else if (c >= 'a' && c <= 'f')
        value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        value |= c - 'A' + 10;
      else
        return false;
    }
    *out += static_cast<char>(value);
  }
  return true;
}

// Splits at single blanks; false for an empty field (two blanks, or a blank at an end).
bool splitFields(const std::string& line, std::vector<std::string>* fields) {
  fields->clear();
  size_t at = 0;
  while (true) {
    const size_t blank = line.find(' ', at);
    const std::string field = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    // An empty line fails here too, so success means at least one field and none of them empty;
    // decodeFrames and decodeEvent read the first element on that basis.
    if (field.empty()) return false;
    fields->push_back(field);
    if (blank == std::string::npos) return true;
    at = blank + 1;
  }
}

// Returns false so that callers can set the reason and leave in one statement; a null reason is
// allowed.
bool fail(std::string* reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

int32_t refuse(std::string* reason, const char* why) {
  fail(reason, why);
  return -1;
}

// Lines may come in any order, unknown keys are passed over, and a repeated key replaces the
// earlier value. Missing keys keep the defaults of sDemoStart, except the level, which is
// required. On failure *s may be partly filled, which is why decode passes in a temporary.
bool decodeStart(const std::string& body, sDemoStart* s, std::string* reason) {
  cReader reader(body.data(), body.size());
  std::string line;
  bool seenLevel = false;
  while (!reader.atEnd()) {
    if (!reader.line(&line)) return fail(reason, "the start ends inside a line");
    const size_t blank = line.find(' ');
    // Without a blank the search gives npos, and the whole line becomes the key.
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    long long n = 0;
    if (key == "level") {
      if (!unescapeText(value, &s->levelFile)) return fail(reason, "the level name is damaged");
      seenLevel = true;
    } else if (key == "spawn") {
      if (!unescapeText(value, &s->spawnPoint)) return fail(reason, "the spawn point is damaged");
    } else if (key == "player") {
      if (!unescapeText(value, &s->playerName)) return fail(reason, "the player name is damaged");
    } else if (key == "saved") {
      if (!unhexBytes(value, &s->savedGame)) return fail(reason, "the saved game is damaged");
    } else if (key == "settings") {
      if (!unhexBytes(value, &s->settings)) return fail(reason, "the settings are damaged");
    } else if (key == "seed") {
      if (!parseNumber(value.data(), value.data() + value.size(), 0, UINT32_MAX, &n))
        return fail(reason, "the seed is damaged");
      s->seed = static_cast<uint32_t>(n);
    } else if (key == "window") {
      std::vector<std::string> f;
      long long w = 0, h = 0;
      if (!splitFields(value, &f) || f.size() != 2 || !parseNumber(f[0].data(), f[0].data() + f[0].size(), 0, 65535, &w) ||
          !parseNumber(f[1].data(), f[1].data() + f[1].size(), 0, 65535, &h))
        return fail(reason, "the window size is damaged");
      s->windowWidth = static_cast<int32_t>(w);
      s->windowHeight = static_cast<int32_t>(h);
    } else if (key == "held") {
      std::vector<std::string> f;
      s->heldKeys.clear();
      // An empty value means no keys, but splitFields would refuse it, so it is tested first.
      if (!value.empty() && !splitFields(value, &f)) return fail(reason, "the held keys are damaged");
      for (const std::string& code : f) {
        if (!parseNumber(code.data(), code.data() + code.size(), 0, 65535, &n))
          return fail(reason, "the held keys are damaged");
        s->heldKeys.push_back(static_cast<int32_t>(n));
      }
    }
  }
  if (!seenLevel || s->levelFile.empty()) return fail(reason, "the start names no level");
  return true;
}

// Reads one letter followed by exactly as many comma-separated numbers as its kind stores. The
// token must not be empty.
bool decodeEvent(const std::string& token, sDemoEvent* e) {
  int kind = -1;
  for (int k = 0; k < sDemoEvent::KIND_COUNT; ++k)
    if (token[0] == EVENT_LETTERS[k]) kind = k;
  if (kind < 0) return false;
  e->kind = static_cast<sDemoEvent::eKind>(kind);
  const int count = EVENT_VALUES[kind];
  const char* at = token.data() + 1;
  const char* const end = token.data() + token.size();
  if (count == 0) return at == end;
  for (int i = 0; i < count; ++i) {
    const char* comma = static_cast<const char*>(std::memchr(at, ',', static_cast<size_t>(end - at)));
    const char* stop = comma ? comma : end;
    // A comma must be present exactly when another value is due: for 'd', which takes three, both
    // "d1,2" and "d1,2,3,4" are refused.
    if ((i + 1 < count) != (comma != nullptr)) return false;
    long long value = 0;
    if (!parseNumber(at, stop, INT32_MIN, INT32_MAX, &value)) return false;
    e->values[i] = static_cast<int32_t>(value);
    at = comma ? comma + 1 : end;
  }
  return true;
}

// Frames are added to what the vector already holds, so a second "frames" chunk continues the
// first.
bool decodeFrames(const std::string& body, std::vector<sDemoFrame>* frames, std::string* reason) {
  cReader reader(body.data(), body.size());
  std::string line;
  std::vector<std::string> fields;
  while (!reader.atEnd()) {
    if (!reader.line(&line)) return fail(reason, "the frames end inside a line");
    if (!splitFields(line, &fields)) return fail(reason, "a frame line is damaged");
    long long time = 0;
    if (!parseNumber(fields[0].data(), fields[0].data() + fields[0].size(), 0, UINT32_MAX, &time))
      return fail(reason, "a frame time is damaged");
    sDemoFrame frame;
    frame.frameTime = static_cast<uint32_t>(time);
    // The first field is the frame time and each further one is an event, so a line with the time
    // alone is a frame without events.
    frame.events.resize(fields.size() - 1);
    for (size_t i = 1; i < fields.size(); ++i)
      if (!decodeEvent(fields[i], &frame.events[i - 1])) return fail(reason, "an event is damaged");
    frames->push_back(std::move(frame));
  }
  return true;
}

}  // namespace

bool sDemoEvent::operator==(const sDemoEvent& other) const {
  if (kind != other.kind) return false;
  // Compares the entries a kind does not use as well; decoding leaves those at zero, so a recorder
  // must do the same for an event to equal its decoded copy.
  for (int i = 0; i < VALUE_COUNT; ++i)
    if (values[i] != other.values[i]) return false;
  return true;
}

uint32_t cDemoFile::checkWord(const char* bytes, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits, which would
    // make the result depend on the platform's char. The xor must stay before the multiplication,
    // whose product wraps at 32 bits.
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 16777619u;
  }
  return hash;
}

std::string cDemoFile::encode() const {
  char head[64];
  std::snprintf(head, sizeof head, "%s%" PRId32 "\n", MAGIC, VERSION);
  std::string out = head;
  appendChunk(out, "start", encodeStart(start));
  appendChunk(out, "frames", encodeFrames(frames));
  char check[32];
  // The word covers the version line and both chunks but not its own line, matching the range that
  // decode checks.
  std::snprintf(check, sizeof check, "%s%08" PRIx32 "\n", CHECK, checkWord(out.data(), out.size()));
  return out + check;
}

int32_t cDemoFile::decode(const std::string& bytes, cDemoFile* out, std::string* reason) {
  cReader reader(bytes.data(), bytes.size());
  std::string line;
  if (!reader.line(&line) || !startsWith(line, MAGIC)) return refuse(reason, "it is not a demo");
  long long version = 0;
  const char* number = line.data() + std::strlen(MAGIC);
  if (!parseNumber(number, line.data() + line.size(), 1, INT32_MAX, &version))
    return refuse(reason, "its version is damaged");
  // Older versions are let through; only a number above this build's is refused.
  if (version > VERSION) {
    char why[128];
    std::snprintf(why, sizeof why, "it was made by a newer game (version %lld; this one plays up to %d)", version,
                  static_cast<int>(VERSION));
    return refuse(reason, why);
  }

  cDemoFile demo;
  bool haveStart = false, haveFrames = false;
  while (true) {
    // Noted before the line is read, because the check word covers the bytes up to the start of
    // its own line.
    const size_t lineStart = reader.position();
    if (!reader.line(&line)) return refuse(reason, "it ends before its check word");
    // Chunk bodies are taken by length below, so a line inside a body that looks like a check line
    // is not mistaken for one.
    if (startsWith(line, CHECK)) {
      const std::string digits = line.substr(std::strlen(CHECK));
      char* stop = nullptr;
      const unsigned long stored = std::strtoul(digits.c_str(), &stop, 16);
      // The check line must be the last in the file, with exactly eight digits.
      if (digits.size() != 8 || *stop != '\0' || !reader.atEnd()) return refuse(reason, "its check word is damaged");
      if (static_cast<uint32_t>(stored) != checkWord(bytes.data(), lineStart))
        return refuse(reason, "its check word does not match: the file is damaged");
      break;
    }
    std::vector<std::string> fields;
    long long length = 0;
    if (!splitFields(line, &fields) || fields.size() != 3 || fields[0] != "chunk" ||
        !parseNumber(fields[2].data(), fields[2].data() + fields[2].size(), 0, INT64_MAX, &length))
      return refuse(reason, "a chunk heading is damaged");
    std::string body, newline;
    // Equality is refused as well, because a newline must follow the body: a length of 10 with 10
    // bytes left has no room for it. The comparison comes before the cast to size_t, which could
    // cut a large length short.
    if (static_cast<unsigned long long>(length) >= reader.left() || !reader.take(static_cast<size_t>(length), &body) ||
        !reader.take(1, &newline) || newline != "\n")
      return refuse(reason, "a chunk is longer than the file");
    if (fields[1] == "start") {
      // Chunks are parsed before the check word is reached, so a damaged one may be reported by
      // its own reason instead of a mismatch.
      if (!decodeStart(body, &demo.start, reason)) return -1;
      haveStart = true;
    } else if (fields[1] == "frames") {
      if (!decodeFrames(body, &demo.frames, reason)) return -1;
      haveFrames = true;
    }
  }
  if (!haveStart || !haveFrames) return refuse(reason, "it lacks its start or its frames");
  *out = std::move(demo);
  return 0;
}

int32_t cDemoFile::write(const std::string& path) const {
  const std::string bytes = encode();
  // The temporary file lies in the target's directory, so the rename stays on one file system and
  // replaces the old demo in a single step.
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return -1;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The call stands left of && here and below so that it runs even after an earlier failure;
  // otherwise the file could stay open.
  written = std::fflush(file) == 0 && written;
  // fsync sees only what has left the stdio buffer, so the flush has to come first.
  written = fsync(fileno(file)) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // A demo already stored under the target name is left as it was.
    std::remove(temporary.c_str());
    return -1;
  }
  return 0;
}

int32_t cDemoFile::read(const std::string& path, std::string* reason) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return refuse(reason, "it cannot be opened");
  std::string bytes;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Tested before appending, so the string never grows past the limit; a file of exactly
    // MAX_FILE_BYTES still passes.
    if (bytes.size() + got > MAX_FILE_BYTES) {
      std::fclose(file);
      return refuse(reason, "it is larger than any demo");
    }
    bytes.append(buffer, got);
  }
  std::fclose(file);
  // Decoding straight into this object is possible because decode assigns its output as the last
  // step.
  return decode(bytes, this, reason);
}
