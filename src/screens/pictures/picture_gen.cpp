// Build tool: turns a picture source (.pic) into a C++ screen image, the character and attribute
// bytes of each cell as they lie in text video memory, followed by one zero byte.
//
// A picture source holds, in this order:
//   size W H            cells per row and rows
//   colour L HH [text]  legend: the letter L stands for attribute HH (two hex digits)
//   chars               then H lines |...| of exactly W characters (UTF-8, code page 437 twins)
//   colours             then H lines |...| of exactly W legend letters
// Blank lines and lines starting with ';' are comments, except inside the two layers.
//
// Usage: picture_gen SOURCE OUTPUT NAME
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/text_screen.h"

namespace {

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns -1 on a malformed sequence.
long decode_utf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  long cp = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return -1;
  }
  ++pos;
  for (int i = 0; i < extra; ++i, ++pos) {
    if (pos >= text.size()) return -1;
    const auto cont = static_cast<unsigned char>(text[pos]);
    if ((cont & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (cont & 0x3F);
  }
  return cp;
}

// Code points to code page 437 bytes (a blank is 20h, never 00h).
std::map<long, uint8_t> cp437_map() {
  std::map<long, uint8_t> map;
  for (int code = 1; code < 256; ++code)
    map.emplace(static_cast<long>(gm::machine::cp437_unicode(static_cast<uint8_t>(code))),
                static_cast<uint8_t>(code));
  return map;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::map<char, uint8_t> legend;
  std::vector<std::string> chars;    // one row of W code page 437 bytes each
  std::vector<std::string> colours;  // one row of W legend letters each
};

[[noreturn]] void fail(const std::string& where, int line, const std::string& why) {
  std::cerr << where << ":" << line << ": " << why << "\n";
  std::exit(1);
}

// The text between the two bars of a layer line.
std::string_view layer_body(const std::string& line, const std::string& where, int number) {
  if (line.size() < 2 || line.front() != '|' || line.back() != '|')
    fail(where, number, "a layer line is written |...|");
  return std::string_view(line).substr(1, line.size() - 2);
}

Picture read_picture(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot be read");
  const auto cp437 = cp437_map();
  Picture pic;
  enum class Section { header, chars, colours } section = Section::header;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (section == Section::chars && static_cast<int>(pic.chars.size()) < pic.height) {
      const auto body = layer_body(line, path, number);
      std::string row;
      for (std::size_t pos = 0; pos < body.size();) {
        const long cp = decode_utf8(body, pos);
        const auto found = cp437.find(cp);
        if (found == cp437.end()) fail(path, number, "a character outside code page 437");
        row.push_back(static_cast<char>(found->second));
      }
      if (static_cast<int>(row.size()) != pic.width)
        fail(path, number,
             "the row has " + std::to_string(row.size()) + " cells, not " +
                 std::to_string(pic.width));
      pic.chars.push_back(row);
      continue;
    }
    if (section == Section::colours && static_cast<int>(pic.colours.size()) < pic.height) {
      const auto body = layer_body(line, path, number);
      if (static_cast<int>(body.size()) != pic.width)
        fail(path, number, "the colour row has " + std::to_string(body.size()) + " cells");
      for (char letter : body)
        if (!pic.legend.contains(letter))
          fail(path, number, std::string("colour letter '") + letter + "' is not in the legend");
      pic.colours.emplace_back(body);
      continue;
    }
    if (line.empty() || line.front() == ';') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "size") {
      words >> pic.width >> pic.height;
      if (pic.width <= 0 || pic.height <= 0 || pic.width > gm::machine::kCols ||
          pic.height > gm::machine::kRows)
        fail(path, number, "size is W H, at most 80 x 25");
    } else if (word == "colour") {
      std::string letter, hex;
      words >> letter >> hex;
      if (letter.size() != 1 || hex.size() != 2 ||
          hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(path, number, "a legend line is: colour LETTER HH description");
      pic.legend[letter[0]] = static_cast<uint8_t>(std::stoi(hex, nullptr, 16));
    } else if (word == "chars" && pic.width > 0) {
      section = Section::chars;
    } else if (word == "colours" && section == Section::chars) {
      section = Section::colours;
    } else {
      fail(path, number, "unexpected line");
    }
  }
  if (static_cast<int>(pic.chars.size()) != pic.height ||
      static_cast<int>(pic.colours.size()) != pic.height)
    fail(path, number, "both layers need " + std::to_string(pic.height) + " rows");
  return pic;
}

void write_image(const Picture& pic, const std::string& source, const std::string& path,
                 const std::string& name) {
  std::vector<uint8_t> bytes;
  for (int r = 0; r < pic.height; ++r)
    for (int c = 0; c < pic.width; ++c) {
      bytes.push_back(static_cast<uint8_t>(pic.chars[r][c]));
      bytes.push_back(pic.legend.at(pic.colours[r][c]));
    }
  std::ostringstream out;
  out << "// Made by picture_gen from " << std::filesystem::path(source).filename().string()
      << "; change the picture, not this file.\n"
      << "#include \"screens/pictures.h\"\n\nnamespace gm::screens {\n\nconst uint8_t " << name
      << "[" << bytes.size() + 1 << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), " 0x%02X,", bytes[i]);
    out << hex.data();
  }
  out << "\n    0x00};\n\n}  // namespace gm::screens\n";
  std::ofstream file(path);
  file << out.str();
  if (!file) fail(path, 0, "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: picture_gen SOURCE OUTPUT NAME\n";
    return 2;
  }
  const Picture pic = read_picture(argv[1]);
  write_image(pic, argv[1], argv[2], argv[3]);
  return 0;
}
