// Field input: typing, editing keys, insert and overwrite, right justification, blank marking.
#include "winlib/field.h"

#include <cstring>

#include "fixture.h"

namespace gm::winlib::wtest {
namespace {

// Every field in these tests starts at this cell, and the expected cursor columns are counted from
// it.
constexpr int kCol = 10;
constexpr int kRow = 5;

struct Outcome {
  int result = -2;
  std::string text;
};

class Field : public ScreenTest {
 protected:
  // The display is detected while the base class is constructed, so another video mode has to be
  // passed in here and cannot be set later by a test.
  explicit Field(uint8_t video_mode = 3) : ScreenTest("", video_mode) {}

  // Edits a field holding initial at (kCol, kRow) with the key script; result -2 when the keys
  // ran out first. The buffer bytes after the initial text are as the caller left them: zero
  // unless filler says otherwise.
  Outcome edit(const char* initial, int length, std::string_view keys, int right = 0, int mark = 0,
               int attr = 0x1F, const char* filler = "") {
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, initial);
    // The filler goes right behind the terminator: "AB" with filler "XYZ" gives A, B, 0, X, Y, Z,
    // 0. All of it must fit into buffer.
    std::strcpy(buffer + std::strlen(initial) + 1, filler);
    // get_field takes no position; it edits at the cursor, which therefore has to be placed first.
    cursor(kCol, kRow);
    t.add_keys(keys);
    Outcome out;
    // The result is stored only if get_field returns. When the script runs out first, the
    // assignment is never reached and -2 stays.
    t.run([&] { out.result = get_field(buffer, length, attr, right, mark); });
    out.text = buffer;
    return out;
  }

  int cursor_col() { return cursor_pos().first; }

  char buffer[300] = {};
};

TEST_F(Field, KeysThatEndTheInput) {
  struct Case {
    const char* keys;
    int result;
    const char* text;
  };
  const Case cases[] = {
      {"AB<Enter>", keys::enter, "AB"}, {"AB<Esc>", keys::esc, "AB"}, {"A<Up>", keys::up, "A"},
      {"<Tab>", keys::tab, "xyz"},      {"<F1>", keys::f1, "xyz"},    {"<PgDn>", keys::pgdn, "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Scripts that begin with a special key start from "xyz", which shows that the key leaves the
    // text as it was. Those that begin with a letter start from an empty field.
    const char* initial = c.keys[0] == '<' ? "xyz" : "";
    const Outcome out = edit(initial, 20, c.keys);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.text, c.text);
  }
  // The field is drawn left-justified, padded to its length.
  edit("", 20, "AB<Enter>");
  EXPECT_EQ(t.text(kCol, kRow, 20), "AB" + std::string(18, ' '));
  EXPECT_TRUE(t.attrs(kCol, kRow, 20, 0x1F));
}

TEST_F(Field, FillingTheFieldEndsTheInput) {
  const Outcome out = edit("", 5, "abcdeX");
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.text, "abcde");
  // The terminator comes after the fifth character, so the caller's buffer needs length + 1 bytes.
  EXPECT_EQ(buffer[5], '\0');
  EXPECT_EQ(t.keys_left(), 1u);  // ended right after the fifth character
  EXPECT_EQ(t.text(kCol, kRow, 5), "abcde");
}

// Three presses go from index 0 to index 3, the last of the four characters. The fourth press ends
// the input with 0, and X stays unread.
TEST_F(Field, RightOnTheLastCharacterOfAFullFieldEndsTheInput) {
  EXPECT_EQ(edit("abcd", 4, "<Right><Right><Right><Right>X").result, 0);
  EXPECT_EQ(t.keys_left(), 1u);
}

TEST_F(Field, EditingKeys) {
  struct Case {
    const char* what;
    const char* initial;
    int length;
    const char* keys;
    const char* text;
    int cursor_index;  // where the cursor ends, from the field's first cell
  };
  // Rows that press Ins press it again before Enter, because insert mode outlives the call and
  // would change the rows after them. In the full field, X goes in after A, B moves up to the last
  // place and C is dropped.
  const Case cases[] = {
      {"overwrite", "ABC", 10, "<Right>X<Enter>", "AXC", 2},
      {"insert", "ABC", 10, "<Ins><Right>X<Ins><Enter>", "AXBC", 2},
      {"insert into a full field loses the last", "ABC", 3, "<Ins><Right>X<Ins><Enter>", "AXB", 2},
      {"insert at the start", "BC", 5, "<Ins>A<Ins><Enter>", "ABC", 1},
      {"append", "AB", 10, "<Right><Right>C<Enter>", "ABC", 3},
      {"backspace", "ABC", 10, "<Right><Right><Bksp><Enter>", "AC", 1},
      {"backspace at 0 deletes the first", "ABC", 10, "<Bksp><Enter>", "BC", 0},
      {"del", "ABC", 10, "<Right><Del><Enter>", "AC", 1},
      {"del at the end", "ABC", 10, "<Right><Right><Right><Del><Enter>", "ABC", 3},
      {"left at 0", "ABC", 10, "<Left>X<Enter>", "XBC", 1},
      {"right stops at the end", "AB", 10, "<Right><Right><Right><Right>C<Enter>", "ABC", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome out = edit(c.initial, c.length, c.keys);
    EXPECT_EQ(out.result, keys::enter);
    EXPECT_EQ(out.text, c.text);
    EXPECT_EQ(cursor_col(), kCol + c.cursor_index);
    // Catches a row that leaves insert mode on for the next one.
    EXPECT_EQ(state.insert_flag, 0);
  }
}

TEST_F(Field, InsertModeStaysForTheNextField) {
  edit("", 10, "<Ins><Enter>");
  EXPECT_EQ(state.insert_flag, 1);
  // Overwriting would have replaced the B and given "AC".
  EXPECT_EQ(edit("BC", 10, "A<Enter>").text, "ABC");
}

TEST_F(Field, RightJustified) {
  const Outcome out = edit("123", 6, "<Right><Right><Right><Enter>", 1);
  EXPECT_EQ(out.text, "123");
  EXPECT_EQ(t.text(kCol, kRow, 6), "   123");
  // The text fills cells 3 to 5 of the six, and the cursor rests on its last character instead of
  // after it.
  EXPECT_EQ(cursor_col(), kCol + 5);  // on the 3

  struct Case {
    const char* what;
    const char* initial;
    const char* keys;
    const char* text;
  };
  // Here the count of Rights starts before the first character: two of them in "123" put the
  // cursor on the 2, and three on the 3. On the last character a typed one is appended, not
  // written over it, as the row with "12" shows.
  const Case cases[] = {
      {"typing at the end appends", "12", "<Right><Right>3<Enter>", "123"},
      {"overwrite replaces the character under the cursor", "123", "<Right><Right>X<Enter>", "1X3"},
      {"then moves on to the next", "123", "<Right>XY<Enter>", "XY3"},
      {"del removes the character under the cursor", "123", "<Right><Right><Right><Del><Enter>",
       "12"},
      {"insert goes before the character under the cursor", "123",
       "<Ins><Right><Right>X<Ins><Enter>", "1X23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(edit(c.initial, 6, c.keys, 1).text, c.text);
  }
}

TEST_F(Field, RightJustifiedOverwriteNeverLeavesTheText) {
  // From index 0 of a one-character text the cursor would skip past the end, and what was
  // typed next would land beyond the terminator.
  const Outcome out = edit("1", 4, "ab<Enter>", 1);
  // The a replaces the 1, and the b is then appended behind it.
  EXPECT_EQ(out.text, "ab");
  EXPECT_EQ(t.text(kCol, kRow, 4), "  ab");
}

// C lands on the old terminator at index 2, with X right behind it. Unless a new terminator is
// written, the text would read "ABCXYZ".
TEST_F(Field, OldBytesAfterTheTextDoNotComeBack) {
  const Outcome out = edit("AB", 6, "<Right><Right>C<Enter>", 0, 0, 0x1F, "XYZ");
  EXPECT_EQ(out.text, "ABC");
  EXPECT_EQ(t.text(kCol, kRow, 6), "ABC   ");
}

TEST_F(Field, NothingIsDrawnBeforeTheFirstKey) {
  paint_background();
  const Snapshot before = snapshot();
  // With no keys to read get_field cannot finish, so the screen is seen as it stands while waiting
  // for the first one.
  EXPECT_EQ(edit("abc", 8, "").result, -2);
  EXPECT_EQ(snapshot(), before);
}

// The blank inside "a c" is marked as well as the padding, and in a right-justified field the
// marks come before the text.
TEST_F(Field, ColourMarksBlanksWithUnderscores) {
  edit("a c", 6, "<Enter>", 0, 1);
  EXPECT_EQ(t.text(kCol, kRow, 6), "a_c___");
  EXPECT_TRUE(t.attrs(kCol, kRow, 6, 0x1F));
  edit("12", 5, "<Enter>", 1, 1);
  EXPECT_EQ(t.text(kCol, kRow, 5), "___12");
}

class MonoField : public Field {
 protected:
  MonoField() : Field(7) {}
};

TEST_F(MonoField, MonochromeMarksBlanksByUnderlining) {
  // Marking depends on the display type found, so the attributes below mean nothing unless this is
  // the monochrome one.
  ASSERT_EQ(state._vid_type, 0);
  edit("ab", 6, "<Enter>", 0, 1, 0x0F);
  EXPECT_EQ(t.text(kCol, kRow, 6), "ab    ");
  // The blanks stay blanks and the attribute changes for the whole field, text included: its low
  // three bits become 1 and the others are kept, so 0x0F turns into 0x09 and 0x70 into 0x71.
  EXPECT_TRUE(t.attrs(kCol, kRow, 6, 0x09));
  edit("ab", 6, "<Enter>", 0, 1, 0x70);
  EXPECT_TRUE(t.attrs(kCol, kRow, 6, 0x71));
  // Without mark the attribute is used just as it was passed.
  edit("ab", 6, "<Enter>", 0, 0, 0x0F);
  EXPECT_TRUE(t.attrs(kCol, kRow, 6, 0x0F));
}

}  // namespace
}  // namespace gm::winlib::wtest
