#ifndef MORROWGLEAM_UI_KEYNAMETABLE_H
#define MORROWGLEAM_UI_KEYNAMETABLE_H

#include <string>

// The names of the 16 bindable commands and of the keys by SDL key code, from "keynames.cfl".
// Every slot is a blank-padded text, so the columns of print_bind line up.
class cKeyNameTable {
 public:
  static constexpr int COMMAND_SLOTS = 16;
  static constexpr int KEY_SLOTS = 322;
  // A slot holds at most 19 characters, like the 20-byte text fields it stands for.
  static constexpr size_t SLOT_LIMIT = 19;
  static constexpr size_t COMMAND_PAD = 15;
  static constexpr size_t KEY_PAD = 19;
  static const char* const FILE_NAME;

  cKeyNameTable();

  // Refills both tables from the file; a missing file leaves them blank and unnamed.
  void read(const std::string& path);
  // Same, from the text of such a file.
  void parse(const std::string& text);

  const std::string& commandSlot(int command) const { return m_commands[command]; }
  // An unknown or unnamed key shows a question mark.
  const std::string& keySlot(int keyCode) const;
  // The word of a slot without its padding.
  static std::string word(const std::string& slot);

 private:
  void reset();

  std::string m_commands[COMMAND_SLOTS];
  std::string m_keys[KEY_SLOTS];
};

#endif
