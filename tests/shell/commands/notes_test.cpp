// The personal notes button.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/messages.h"
#include "shell/notes.h"
#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

using NotesTest = CommandTest;

// Presses the notes button, answering the box that may come ("OK"); the
// boxes' texts.
std::vector<std::string> pressNotes(CommandTest& t) {
  // Count taken before the press, so boxes from earlier steps of the same test do not matter.
  const std::size_t before = t.driver->boxesSeen().size();
  std::vector<std::string> texts;
  // The callback is queued before the press so that it can run while a box is open. It holds texts
  // by reference, so it must have run before this function returns: it is due after 30, and the
  // events are processed for 60 below.
  t.driver->runLater(30, [&t, &texts] {
    if (auto box = t.driver->openBox()) {
      texts.push_back(box->text);
      t.driver->pressButton("OK");
    }
  });
  EXPECT_TRUE(t.press(kBtnNotes));
  t.driver->processEvents(60);
  // A box answered by the callback is not expected in boxesSeen(), so the count stays the same
  // whether or not one came. Callers learn of the box from the returned texts instead.
  EXPECT_EQ(t.driver->boxesSeen().size(), before);
  return texts;
}

TEST_F(NotesTest, CreatedWithItsFirstTextInTheChosenFolder) {
  writeFile("games/game.pak", builtPak({{"a", "1"}}));
  // The archive lies in games/, so a Notes.txt found there and not beside it shows that the notes
  // follow the current folder.
  openThroughMenu("games/game.pak");  // the dialog moves the current folder
  const std::vector<std::string> boxes = pressNotes(*this);
  // readFile() gives an optional; a missing file compares unequal to the text and fails here too.
  EXPECT_EQ(readFile("games/Notes.txt"), std::string(kNotesFirstText));
  EXPECT_EQ(kNotesFirstText.size(), 36u);
  EXPECT_FALSE(readFile("Notes.txt").has_value());
  // The offscreen platform has no desktop to start an editor from.
  EXPECT_EQ(boxes, std::vector<std::string>{noEditorText(folder.string() + "/games/Notes.txt")});
}

TEST_F(NotesTest, ExistingNotesAreKept) {
  writeFile("game.pak", builtPak({{"a", "1"}}));
  // The content differs from kNotesFirstText, so overwriting it or adding the first text to it
  // would both show.
  writeFile("Notes.txt", "mes notes\n");
  openThroughMenu("game.pak");
  (void)pressNotes(*this);
  EXPECT_EQ(readFile("Notes.txt"), "mes notes\n");
  // Opening the archive has already set the flag, so this catches a notes button that clears it.
  EXPECT_TRUE(shell->state->unsavedFlag()) << "notes leave the flag alone";
}

TEST_F(NotesTest, NotesThatCanBeNeitherOpenedNorCreatedGiveTheirBox) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything; the path
    // comes in as the argument.
    void (*make)(const std::filesystem::path& notes);
  };
  const std::vector<Case> cases = {
      {"a folder named Notes.txt",
       [](const std::filesystem::path& notes) { std::filesystem::create_directory(notes); }},
      {"a link to nowhere",
       [](const std::filesystem::path& notes) {
         // A relative link target is resolved from the link's own folder, here
         // folder/missing/target.txt. The folder "missing" does not exist, so its absence is
         // checked after the press.
         std::filesystem::create_symlink("missing/target.txt", notes);
       }},
      // Opening a pipe for reading would wait for a writer forever.
      {"a named pipe",
       [](const std::filesystem::path& notes) { ASSERT_EQ(mkfifo(notes.c_str(), 0600), 0); }},
  };
  writeFile("game.pak", builtPak({{"a", "1"}}));
  openThroughMenu("game.pak");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path notes = folder / "Notes.txt";
    // The cases share one path, so what the previous one made must go first. remove_all() takes a
    // folder, a pipe or the link itself without following it, and accepts that nothing is there in
    // the first round.
    std::filesystem::remove_all(notes);
    c.make(notes);
    const std::vector<std::string> boxes = pressNotes(*this);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind(prefix, 0) can match at position 0 alone, so a result of 0 means that the text starts
    // with the prefix.
    EXPECT_EQ(boxes[0].rfind("Erreur 10: ", 0), 0u) << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(folder / "missing")) << "nothing written through a link";
  }
  std::filesystem::remove_all(folder / "Notes.txt");
}

TEST_F(NotesTest, NotesFileTextsAreNumbered) {
  EXPECT_EQ(notesFileText(EISDIR).rfind("Erreur 10: ", 0), 0u);
  EXPECT_NE(notesFileText(EISDIR).find("c'est un dossier"), std::string::npos);
  EXPECT_EQ(noEditorText("/x/Notes.txt").rfind("Erreur 11: ", 0), 0u);
}

TEST_F(NotesTest, AnEditorThatCannotBeStartedIsToldWithTheNotesFullPath) {
  // Regression: when the desktop's opener found no editor (it ends with an
  // error: "xdg-open: x-terminal-emulator: not found"), nothing was said.
  struct Case {
    const char* what;
    const char* script;  // the opener's body; none: no such program
    bool told;
  };
  // Four ways for the opener to end: a non-zero exit, a signal, exit 0 and a start that fails.
  // Just exit 0 is expected to stay silent.
  const Case cases[] = {
      {"the opener ends with an error",
       "echo 'xdg-open: x-terminal-emulator: not found' >&2; exit 3", true},
      {"the opener is killed", "kill -9 $$", true},
      {"the opener starts the editor", "exit 0", false},
      {"no opener at all", nullptr, true},
  };
  writeFile("d\xc3\xa9j\xc3\xa0/game.pak", builtPak({{"a", "1"}}));  // "déjà"
  openThroughMenu("d\xc3\xa9j\xc3\xa0/game.pak");
  // The same folder name with one byte per accented letter (E9, E0), as the box text is expected
  // to carry it. The files on disk and the opener's argument use the two-byte UTF-8 form.
  const std::string notes = folder.string() + "/d\xE9j\xE0/Notes.txt";
  const std::filesystem::path opener = folder / "opener";
  const std::filesystem::path given = folder / "given";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(opener);
    // The file "given" is the sign that this round's opener has run; one left from the round
    // before would end the wait too early.
    std::filesystem::remove(given);
    if (c.script != nullptr) {
      // The script saves its first argument before the case's own body runs, so the path is
      // recorded even when the body kills the shell. printf '%s' adds no newline, which lets the
      // path be compared exactly.
      writeFile("opener",
                "#!/bin/sh\nprintf '%s' \"$1\" >'" + given.string() + "'\n" + c.script + "\n");
      std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    }
    driver->useTextEditorOpener(opener.string());
    const std::size_t before = driver->boxesSeen().size();
    // An answer is queued just where a box is expected; in the silent case it would stay pending
    // and keep the wait below going to its limit.
    if (c.told) {
      driver->answerNextBox("OK");
    }
    ASSERT_TRUE(press(kBtnNotes));
    // The opener's end is watched while the loops run; waited for here.
    const auto waiting = [&] {
      return driver->pendingAnswers() > 0 ||
             (c.script != nullptr && !std::filesystem::exists(given));
    };
    // At most 500 rounds of 20, so a box or an opener that does not come fails the checks below
    // instead of hanging the test.
    for (int waited = 0; waited < 10000 && waiting(); waited += 20) {
      driver->processEvents(20);
    }
    if (c.script != nullptr) {
      EXPECT_EQ(readFile("given"), folder.string() + "/d\xc3\xa9j\xc3\xa0/Notes.txt");
    }
    // The silent case has no event to wait for, so a late box gets this extra time to appear
    // before its absence is checked.
    driver->processEvents(200);
    if (!c.told) {
      EXPECT_EQ(driver->boxesSeen().size(), before);
      EXPECT_FALSE(driver->openBox());
      continue;
    }
    ASSERT_EQ(driver->boxesSeen().size(), before + 1);
    const std::string& text = driver->boxesSeen().back().text;
    EXPECT_EQ(text, noEditorText(notes));
    // Checked apart from noEditorText(), which would agree with itself even if it left the path
    // out.
    EXPECT_NE(text.find("\"" + notes + "\""), std::string::npos) << text;
    EXPECT_EQ(driver->boxesSeen().back().icon, platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(driver->boxesSeen().back().caption, kAppTitle);
  }
}

}  // namespace
}  // namespace lundrove::shell::testing
