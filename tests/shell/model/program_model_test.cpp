// The real program on the offscreen platform, driven by seeded random
// sequences of commands: menu items, buttons, box and dialog answers, some of
// them given late (while a box is open, after Close or another Open). After
// every step the screen, the table, the flags and every file in the scratch
// folder must agree with a small model of the program's rules.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/entry_table.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/testing/gui_driver.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "shell/notes.h"
#include "shell/shell.h"
#include "shell/table_lines.h"
#include "tests/fuzz/reference_archive.h"
#include "tests/shell/model/pauseless_platform.h"

namespace lundrove::shell::testing {
namespace {

namespace fs = std::filesystem;

using Random = std::mt19937;

// Steps per seed; LUNDROVE_MODEL_STEPS runs longer sequences by hand.
constexpr int kStepsPerSeed = 600;

// atoi gives 0 for text that is no number, and the lower bound of 1 turns that, or a negative
// count, into a single step.
int stepsPerSeed() {
  const char* steps = std::getenv("LUNDROVE_MODEL_STEPS");
  return steps != nullptr ? std::max(1, std::atoi(steps)) : kStepsPerSeed;
}

// --- The model ---

struct ModelRow {
  // Stays the stored name after a delete, while `line` changes to the text of an unused row.
  std::string name;  // as stored: at most 56 bytes
  std::string line;  // as listed
  std::string bytes;
  // A deleted row stays in the list with this set to false, so the indexes of the rows after it do
  // not shift.
  bool live = true;
  bool fromArchive = true;
  bool dataGone = false;  // a deleted archive row after a build
};

// Both separators count, since stored names use either: "maps/a.txt" gives "a.txt", "sound\\c.wav"
// gives "c.wav", and "d" has none and comes back whole.
std::string titleOf(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// What the program should hold after each step. The steps change it by the rules alone, and
// checkAgreement() then compares it with the screen, the table and the disk. It starts Idle with
// no rows.
struct Model {
  bool editing = false;
  int session = 0;  // grows with every entry into Editing
  // Decides whether Close and Quit ask first. It is set on entering Editing, before any change,
  // and a build clears it.
  bool unsaved = false;
  std::vector<ModelRow> rows;
  // An index into `rows`, or -1 for no line. It may point at a deleted row, which can still be
  // selected.
  int selection = -1;
  std::string pathBox;                       // relative to the scratch folder
  std::string currentFolder;                 // relative; "" is the scratch folder itself
  std::map<std::string, std::string> files;  // every file in the scratch folder
  std::set<std::string> folders;

  [[nodiscard]] int liveCount() const {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const ModelRow& r) { return r.live; }));
  }
  // Deleted rows are left out and the others keep their table order, so the result can be compared
  // byte for byte with the file the program builds.
  [[nodiscard]] std::string builtArchive() const {
    std::vector<PakRow> live;
    for (const ModelRow& row : rows) {
      if (row.live) {
        live.push_back({row.name, row.bytes});
      }
    }
    return pakOf(live, false);
  }

  struct PakRow {
    std::string name;
    std::string bytes;
  };
  // Writes the low 32 bits as four bytes, lowest first, whatever the byte order of the machine:
  // 140 becomes 8C 00 00 00.
  static void putInt(std::string& out, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
      out.push_back(static_cast<char>((bits >> shift) & 0xFFu));
    }
  }
  // The layout the program writes, or another tool's with the directory last.
  static std::string pakOf(const std::vector<PakRow>& files, bool directoryLast) {
    // Two files of 3 and 5 bytes show both layouts. With the directory first, the data begins at
    // 12 + 2 * 64 = 140, so the positions are 140 and 143. With it last, they are 12 and 15, and
    // the directory begins at 12 + 8 = 20.
    std::string data;
    std::string directory;
    const std::int64_t dataAt =
        directoryLast ? 12 : 12 + 64 * static_cast<std::int64_t>(files.size());
    for (const PakRow& file : files) {
      std::string field = file.name;
      // Pads the name with zeros to its fixed 56 bytes. With the two integers of 4 bytes that
      // follow, a directory record is 64 bytes, the size `dataAt` counts on.
      field.resize(56, '\0');
      directory += field;
      putInt(directory, dataAt + static_cast<std::int64_t>(data.size()));
      putInt(directory, static_cast<std::int64_t>(file.bytes.size()));
      data += file.bytes;
    }
    std::string out = "PACK";
    putInt(out, directoryLast ? 12 + static_cast<std::int64_t>(data.size()) : 12);
    putInt(out, static_cast<std::int64_t>(directory.size()));
    return directoryLast ? out + data + directory : out + directory + data;
  }
};

// The rows of an archive file as a fresh open loads them.
std::vector<ModelRow> rowsOf(const std::string& archive) {
  // The expected rows come from the reference reader, not from the shell's own table, so the
  // program is not checked against itself. The rows copy their bytes out of `archive` and start as
  // live archive rows by their defaults.
  const auto bytes = std::as_bytes(std::span(archive.data(), archive.size()));
  const fuzz::ReferenceArchive read = fuzz::readReferenceArchive(bytes);
  std::vector<ModelRow> rows;
  for (const fuzz::ReferenceRecord& record : read.records) {
    const std::span<const std::byte> held = fuzz::bytesHeld(record.filePos, record.fileLen, bytes);
    ModelRow row;
    row.name = record.name();
    row.line = row.name;
    row.bytes.assign(reinterpret_cast<const char*>(held.data()), held.size());
    rows.push_back(std::move(row));
  }
  return rows;
}

// --- The program under test ---

std::unique_ptr<platform::Platform> makeQtPlatform() {
  // Static because Qt needs argc and argv to stay valid as long as its application object lives,
  // which is longer than this call.
  static int argc = 1;
  static char name[] = "model_tests";
  static char* argv[] = {name, nullptr};
  return platform::qt::createQtPlatform(argc, argv);
}

// An empty file gives an empty string, and a file that cannot be opened gives nullopt, so the two
// can be told apart.
std::optional<std::string> readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each seed gets its own fixture with new folders, a new program and a new model. A step prepares
// the answers for the boxes and dialogs it expects, triggers the command, and changes the model by
// the same rule; runSteps() then compares the two.
class ProgramModelTest : public ::testing::TestWithParam<unsigned> {
 public:
  void SetUp() override {
    startFolder_ = fs::current_path();
    if (const char* home = std::getenv("HOME")) {
      savedHome_ = home;
    }
    // The folders have separate roles: checkFiles() accounts for everything in the scratch folder,
    // and the guard folder must stay as it is made here. Both the current folder and HOME point
    // into the scratch folder, so a stray relative or home path shows up there as an unexpected
    // file.
    root_ = makeFolder("lundrove_model_XXXXXX");
    guard_ = makeFolder("lundrove_model_guard_XXXXXX");
    std::ofstream(guard_ / "keep.txt") << "outside the scratch folder";
    settings_ = makeFolder("lundrove_model_settings_XXXXXX");
    fs::current_path(root_);
    setenv("HOME", root_.c_str(), 1);
    // The file dialogs keep their own settings: not in the scratch folder.
    setenv("XDG_CONFIG_HOME", settings_.c_str(), 1);
    // Created after the environment is set, so that the platform starts with the temporary
    // folders. The wrapper, the shell and the driver each build on what was created before them.
    qt_ = makeQtPlatform();
    ASSERT_NE(qt_, nullptr);
    platform_ = std::make_unique<PauselessPlatform>(*qt_);
    shell_ = std::make_unique<Shell>(*platform_);
    ASSERT_TRUE(startUp(*shell_));
    driver_ = std::make_unique<platform::qt::GuiDriver>(*qt_);
    // Seeded before the fixtures are made, because they draw from the same generator: a seed fixes
    // the archives as well as the steps.
    random_.seed(GetParam());
    makeFixtures();
  }

  void TearDown() override {
    // The reverse of the order of creation, since the driver and the wrapper were given references
    // to the Qt platform and the shell one to the wrapper. This also runs when an assertion in
    // SetUp stopped it early; resetting an empty pointer does nothing.
    driver_.reset();
    shell_.reset();
    platform_.reset();
    qt_.reset();
    // Leaves the scratch folder before it is removed.
    fs::current_path(startFolder_);
    if (savedHome_) {
      setenv("HOME", savedHome_->c_str(), 1);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    fs::remove_all(guard_, ignored);
    fs::remove_all(settings_, ignored);
    unsetenv("XDG_CONFIG_HOME");
  }

 protected:
  // Runs the steps, checking the program against the model after each.
  void runSteps(int steps) {
    // The loop ends at the first disagreement, because the model no longer describes the program
    // after it. The counter is a member so that failure messages and the delayed check in
    // randomStep() can read it.
    for (step_ = 0; step_ < steps && !failed(); ++step_) {
      randomStep();
      driver_->processEvents(1);
      checkAgreement();
    }
    std::printf("seed %u: %d steps, %zu boxes, %d progress windows\n", GetParam(), step_,
                driver_->boxesSeen().size(), platform_->pauses());
  }

 private:
  static fs::path makeFolder(const char* pattern) {
    std::string path = (fs::temp_directory_path() / pattern).string();
    // mkdtemp writes the chosen name over the X's in the string itself, so `path` holds the real
    // folder afterwards. An empty path means that it failed.
    return mkdtemp(path.data()) != nullptr ? fs::path(path) : fs::path();
  }

  [[nodiscard]] bool failed() const { return !broken_.empty(); }
  void expect(bool condition, const std::string& what) {
    // Keeps the first failure and ignores later ones, which may be mere consequences of it.
    // ADD_FAILURE does not leave the function, so the step runs to its end and runSteps() stops
    // afterwards.
    if (!condition && broken_.empty()) {
      broken_ = what;
      std::string recent;
      for (const std::string& line : log_) {
        recent += "  " + line + "\n";
      }
      ADD_FAILURE() << "seed " << GetParam() << ", step " << step_ << ": " << what
                    << "\nlast steps:\n"
                    << recent;
    }
  }
  void note(const std::string& text) {
    log_.push_back(text);
    // Keeps the last twelve lines, enough to show what led to a failure without printing the whole
    // run.
    if (log_.size() > 12) {
      log_.pop_front();
    }
  }

  // `from` must not be empty, as the remainder by zero is undefined. Each draw moves the shared
  // generator on, so adding or removing one anywhere changes the rest of the sequence for a seed.
  std::string pick(const std::vector<std::string>& from) { return from[random_() % from.size()]; }
  bool chance(unsigned percent) { return random_() % 100 < percent; }
  [[nodiscard]] std::string at(const std::string& relative) const {
    return (root_ / relative).string();
  }
  // Writes the disk and the model together. The temporary stream closes at the end of its
  // statement, so the bytes are in the file before the program can open it.
  void putFile(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
    model_.files[relative] = bytes;
  }
  void putFolder(const std::string& relative) {
    fs::create_directory(root_ / relative);
    model_.folders.insert(relative);
  }

  // Three archives (one with its directory last), a file that is none, and
  // five files to add; names repeat titles on purpose.
  void makeFixtures() {
    // "a.txt" and "maps/a.txt" share the title "a.txt". Names are also drawn with repetition, so
    // one archive may hold the same full name twice.
    const std::vector<std::string> names = {"a.txt",        "maps/a.txt", "b.bin",
                                            "sound\\c.wav", "d",          "maps/e.bsp"};
    for (int k = 0; k < 3; ++k) {
      std::vector<Model::PakRow> rows;
      const int count = 1 + static_cast<int>(random_() % 5);
      for (int i = 0; i < count; ++i) {
        // The items of a braced list are evaluated from left to right, so the name is drawn before
        // the size and the bytes, and a seed gives the same archive with any compiler.
        rows.push_back({pick(names), randomBytes(random_() % 40)});
      }
      putFile("p" + std::to_string(k) + ".pak", Model::pakOf(rows, k == 2));
    }
    putFile("junk.pak", "JUNK and not an archive");
    putFolder("src");
    for (int k = 0; k < 5; ++k) {
      putFile("src/s" + std::to_string(k) + ".dat", randomBytes(random_() % 60));
    }
    putFolder("x");
  }

  std::string randomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(random_() & 0xFFu);
    }
    return bytes;
  }

  // --- Steps ---

  // A box the model expects, answered with `answer`; `whileOpen` runs
  // inside the box's loop first.
  void expectBox(const std::string& answer, std::function<void()> whileOpen = {}) {
    // Must come before the press or menu call that opens the box: that call returns only once the
    // box is answered, so an answer prepared after it would be too late.
    ++boxesExpected_;
    driver_->answerNextBox(answer, std::move(whileOpen));
  }

  void randomStep() {
    boxesBefore_ = driver_->boxesSeen().size();
    boxesExpected_ = 0;
    // A box the model did not foresee would wait forever: one is answered
    // after a while and reported.
    const int stepNow = step_;
    driver_->runLater(3000, [this, stepNow] {
      // The step number was copied when the timer was set. A timer that fires in a later step sees
      // another number and leaves that step's boxes alone.
      if (step_ == stepNow && driver_->openBox()) {
        expect(false, "a box the model did not expect: " + driver_->openBox()->text);
        driver_->pressButton(driver_->openBox()->buttons.front());
      }
    });
    // Each bound is the end of a range, so the chance is the difference from the one before: while
    // Editing, select has 26 - 14 = 12 in 100. Inserting a step means moving the bounds after it.
    const auto roll = static_cast<unsigned>(random_() % 100);
    if (!model_.editing) {
      if (roll < 40) {
        openStep();
      } else if (roll < 60) {
        createStep();
      } else if (roll < 65) {
        note("about");
        expectBox("OK");
        expect(menu(kCmdAbout), "About is not in the menu");
      } else if (roll < 75) {
        // Extract-to dialogs outlive the archive they were opened from, so one can also be
        // answered while Idle, when the table is empty.
        confirmLateDialogStep();
      } else {
        note("Idle: Close and the buttons are not there");
        expect(!menu(kCmdClosePak), "Close works while Idle");
        expect(!press(kBtnBuildPak) && !press(kBtnExtractAll), "buttons exist while Idle");
      }
    } else if (roll < 14) {
      addStep();
    } else if (roll < 26) {
      selectStep();
    } else if (roll < 36) {
      deleteStep();
    } else if (roll < 44) {
      clearStep();
    } else if (roll < 54) {
      buildStep();
    } else if (roll < 60) {
      typePathStep();
    } else if (roll < 68) {
      extractOneStep();
    } else if (roll < 74) {
      openExtractToStep();
    } else if (roll < 82) {
      confirmLateDialogStep();
    } else if (roll < 92) {
      closeStep();
    } else if (roll < 95) {
      quitAnsweredNoStep();
    } else if (roll < 97) {
      notesStep();
    } else {
      note("Create and Open are grayed while Editing");
      expect(!menu(kCmdCreatePak) && !menu(kCmdOpenPak), "Create or Open works while Editing");
    }
    driver_->processEvents(1);
    // Checked in both directions: no prepared answer may be left over, and the boxes seen in this
    // step must be as many as were announced with expectBox().
    expect(driver_->pendingAnswers() == 0, "an expected box or dialog did not come");
    expect(driver_->boxesSeen().size() - boxesBefore_ == boxesExpected_,
           "another number of boxes than expected");
  }

  bool menu(std::uint32_t id) { return driver_->triggerMenuItem(shell_->mainWindow, id); }
  bool press(std::uint32_t id) { return driver_->clickControl(shell_->mainWindow, id); }

  void enterEditing(const std::string& path, std::vector<ModelRow> rows) {
    model_.editing = true;
    // A question still waiting from an earlier archive compares this number to notice that another
    // archive has replaced it.
    ++model_.session;
    model_.unsaved = true;
    model_.rows = std::move(rows);
    model_.selection = model_.rows.empty() ? -1 : 0;
    // The paths given here lie directly in the scratch folder, which is why the current folder
    // becomes the empty string.
    model_.pathBox = path;
    model_.currentFolder = "";
  }

  void openStep() {
    const std::string chosen = pick({"p0.pak", "p1.pak", "p2.pak", "junk.pak", "cancel"});
    note("open " + chosen);
    if (chosen == "cancel") {
      driver_->cancelNextFileDialog();
      expect(menu(kCmdOpenPak), "Open is not in the menu");
      model_.rows.clear();
      return;
    }
    driver_->answerNextFileDialog(at(chosen));
    model_.currentFolder = "";
    const auto found = model_.files.find(chosen);
    // rfind with position 0 looks at the start only. The content is taken from the model, not
    // assumed from the name, because builds may have replaced p0.pak or the others since the
    // fixtures were made.
    const bool archive = found != model_.files.end() && found->second.rfind("PACK", 0) == 0;
    if (!archive) {
      expectBox("OK");
    }
    expect(menu(kCmdOpenPak), "Open is not in the menu");
    if (archive) {
      enterEditing(chosen, rowsOf(found->second));
    } else {
      model_.rows.clear();
    }
  }

  void createStep() {
    if (chance(20)) {
      note("create, cancelled");
      driver_->cancelNextFileDialog();
      expect(menu(kCmdCreatePak), "Create is not in the menu");
      model_.rows.clear();
      return;
    }
    // The number is new each time, so the chosen file does not exist yet. The model gets no file
    // here: Create alone must write nothing, and checkFiles() would report it.
    const std::string path = "new" + std::to_string(nextName_++) + ".pak";
    note("create " + path);
    driver_->answerNextFileDialog(at(path));
    expect(menu(kCmdCreatePak), "Create is not in the menu");
    enterEditing(path, {});
  }

  void addStep() {
    // Set before the dialog is answered: a cancelled add marks the archive as unsaved too.
    model_.unsaved = true;
    if (chance(20)) {
      note("add, cancelled");
      driver_->cancelNextFileDialog();
      expect(press(kBtnAddFile), "no add button");
      return;
    }
    const std::string source = "src/s" + std::to_string(random_() % 5) + ".dat";
    note("add " + source);
    driver_->answerNextFileDialog(at(source));
    expect(press(kBtnAddFile), "no add button");
    ModelRow row;
    // The row is stored under the title alone: src/s3.dat is added as "s3.dat". The new row goes
    // last, yet the selection moves to the first line.
    row.name = titleOf(source);
    row.line = row.name;
    row.bytes = model_.files[source];
    row.fromArchive = false;
    model_.rows.push_back(std::move(row));
    model_.selection = 0;
    model_.currentFolder = "src";
  }

  void selectStep() {
    const int count = static_cast<int>(model_.rows.size());
    // Draws from -1 to count - 1: with 3 rows the remainder is 0 to 3 and the line -1 to 2. With
    // no rows, -1 is the only choice.
    const int line = static_cast<int>(random_() % static_cast<unsigned>(count + 1)) - 1;
    note("select line " + std::to_string(line));
    expect(platform_->listSetSelection(shell_->work.list, line) || line < 0 || count == 0,
           "a listed line cannot be selected");
    model_.selection = count == 0 ? -1 : line;
  }

  // The guard of the file commands: true when it passes, else the box.
  bool guardPasses() {
    // Counts live rows, so a table that holds only deleted ones is refused like an empty one. On
    // refusal the expected box is already announced, so the caller must press its button exactly
    // once afterwards.
    if (model_.liveCount() > 0) {
      return true;
    }
    expectBox("OK");
    return false;
  }

  void deleteStep() {
    note("delete line " + std::to_string(model_.selection));
    // The guard looks at the whole table, not at the selected line. With another row live,
    // deleting a deleted line or no line opens no box, but still sets the unsaved flag and selects
    // the first line.
    const bool passes = guardPasses();
    expect(press(kBtnDeleteFile), "no delete button");
    if (!passes) {
      return;
    }
    applyDelete();
  }
  void applyDelete() {
    model_.unsaved = true;
    if (model_.selection >= 0) {
      // The row keeps its name and bytes, since it can still be extracted until a build takes its
      // data away.
      ModelRow& row = model_.rows[static_cast<std::size_t>(model_.selection)];
      if (row.live) {
        row.live = false;
        row.line = std::string(kUnusedRowText);
      }
    }
    model_.selection = 0;
  }

  void clearStep() {
    if (!guardPasses()) {
      note("clear, no live row");
      expect(press(kBtnClearAll), "no clear button");
      return;
    }
    // Set before the question, so the answer "Non" leaves the archive unsaved as well.
    model_.unsaved = true;
    const bool yes = chance(60);
    const int session = model_.session;
    note(std::string("clear, answered ") + (yes ? "Oui" : "Non"));
    expectBox(yes ? "Oui" : "Non", lateActions());
    expect(press(kBtnClearAll), "no clear button");
    // The late actions may have closed this archive and opened another while the box waited. "Oui"
    // then belongs to the old one and must not clear the new rows.
    if (yes && model_.editing && model_.session == session) {
      // Set a second time because a build made while the box was open has cleared the flag.
      model_.unsaved = true;
      model_.rows.clear();
      model_.selection = -1;
    }
  }

  void closeStep() {
    if (!model_.unsaved) {
      note("close");
      expect(menu(kCmdClosePak), "Close is not in the menu");
      applyClose();
      return;
    }
    const bool yes = chance(60);
    const int session = model_.session;
    note(std::string("close, answered ") + (yes ? "Oui" : "Non"));
    expectBox(yes ? "Oui" : "Non", lateActions());
    expect(menu(kCmdClosePak), "Close is not in the menu");
    // Example: the box opens in session 1, and under it the archive is built, closed, and p0.pak
    // opened as session 2. "Oui" then closes nothing, because 1 is not 2.
    if (yes && model_.editing && model_.session == session) {
      applyClose();
    }
  }
  void applyClose() {
    // The open extract-to dialogs stay in `dialogs_`, as closing the archive does not close them.
    // The path box and current folder are left as they are, since enterEditing() sets them again.
    model_.editing = false;
    model_.unsaved = false;
    model_.rows.clear();
    model_.selection = -1;
  }

  void quitAnsweredNoStep() {
    if (!model_.unsaved) {
      // With nothing unsaved, Quit would not ask and there would be no "Non" to keep the program
      // running.
      note("quit skipped: it would end the program");
      return;
    }
    note("quit, answered Non");
    expectBox("Non");
    expect(menu(kCmdQuit), "Quit is not in the menu");
  }

  // Actions run while a box waits for its answer: the main window keeps
  // working under it. Only actions that open no box of their own.
  std::function<void()> lateActions() {
    // An empty function means that nothing happens under the box. Otherwise one to three actions
    // are drawn now and run later, in order, inside the box's loop.
    if (!chance(30)) {
      return {};
    }
    std::vector<int> actions;
    for (int n = 1 + static_cast<int>(random_() % 3); n > 0; --n) {
      actions.push_back(static_cast<int>(random_() % 5));
    }
    return [this, actions] {
      for (const int action : actions) {
        lateAction(action);
      }
    };
  }
  void lateAction(int action) {
    // The conditions are tested when the action runs, not when it was drawn, because an action
    // before it may have changed the state. One that does not fit does nothing.
    if (action == 0 && model_.editing) {
      note("  meanwhile: build");
      buildNow();
    } else if (action == 1 && model_.editing) {
      note("  meanwhile: select and delete");
      selectStep();
      // With no live row the button would open a box of its own, which late actions must not do.
      if (model_.liveCount() > 0) {
        expect(press(kBtnDeleteFile), "no delete button");
        applyDelete();
      }
    } else if (action == 2 && model_.editing && !model_.unsaved) {
      // Reached only when nothing is unsaved, for instance after a late build; otherwise Close
      // would ask.
      note("  meanwhile: close");
      expect(menu(kCmdClosePak), "Close is not in the menu");
      applyClose();
    } else if (action == 3 && !model_.editing) {
      // junk.pak is left out because opening it brings up a box.
      const std::string chosen = pick({"p0.pak", "p1.pak", "p2.pak"});
      note("  meanwhile: open " + chosen);
      driver_->answerNextFileDialog(at(chosen));
      expect(menu(kCmdOpenPak), "Open is not in the menu");
      enterEditing(chosen, rowsOf(model_.files[chosen]));
    } else if (action == 4 && model_.editing) {
      note("  meanwhile: open an extract-to dialog");
      if (model_.liveCount() > 0) {
        openExtractToDialog();
      }
    }
  }

  void typePathStep() {
    // Half of the paths are p0.pak or p1.pak, so builds overwrite the fixtures and later opens
    // read archives the program wrote itself.
    const std::string path =
        chance(50) ? "built" + std::to_string(random_() % 4) + ".pak" : pick({"p0.pak", "p1.pak"});
    note("path box: " + path);
    expect(driver_->typeText(shell_->work.pathBox, at(path)), "cannot type in the path box");
    model_.pathBox = path;
  }

  void buildStep() {
    note("build " + model_.pathBox);
    buildNow();
  }
  void buildNow() {
    expect(press(kBtnBuildPak), "no build button");
    model_.unsaved = false;
    // A build replaces the whole file at the path in the box, whether or not it existed, and opens
    // no box.
    model_.files[model_.pathBox] = model_.builtArchive();
    for (ModelRow& row : model_.rows) {
      // Only deleted rows that came from an archive lose their data. A deleted row that was added
      // from a file can still be extracted after the build.
      row.dataGone = row.dataGone || (row.fromArchive && !row.live);
    }
  }

  void extractOneStep() {
    if (!guardPasses()) {
      note("extract one, no live row");
      expect(press(kBtnExtractOne), "no extract button");
      return;
    }
    if (chance(15)) {
      note("extract one, cancelled");
      driver_->cancelNextFileDialog();
      expect(press(kBtnExtractOne), "no extract button");
      return;
    }
    if (model_.selection < 0) {
      note("extract one, no line selected");
      expectBox("OK");  // asked before the dialog: there is no line to extract
      expect(press(kBtnExtractOne), "no extract button");
      return;
    }
    const std::string out = "x/o" + std::to_string(nextName_++) + ".out";
    note("extract line " + std::to_string(model_.selection) + " to " + out);
    driver_->answerNextFileDialog(at(out));
    model_.currentFolder = "x";
    const int index = model_.selection;
    // Whether the row is live does not matter here: a deleted line can be extracted until its data
    // is gone. After that, a box appears instead and no file is written.
    const bool extracts = !model_.rows[static_cast<std::size_t>(index)].dataGone;
    if (!extracts) {
      expectBox("OK");
    }
    expect(press(kBtnExtractOne), "no extract button");
    if (extracts) {
      model_.files[out] = model_.rows[static_cast<std::size_t>(index)].bytes;
    }
  }

  void openExtractToStep() {
    if (!guardPasses()) {
      note("extract all, no live row");
      expect(press(kBtnExtractAll), "no extract-all button");
      return;
    }
    note("open an extract-to dialog");
    // Unlike a box, this dialog does not hold up the program, so the step ends with it open and
    // several can be open at once.
    openExtractToDialog();
  }
  void openExtractToDialog() {
    const std::vector<platform::WindowHandle> before = dialogs_;
    expect(press(kBtnExtractAll), "no extract-all button");
    const platform::WindowHandle dialog = newestDialog(before);
    expect(static_cast<bool>(dialog), "no extract-to dialog opened");
    if (dialog) {
      dialogs_.push_back(dialog);
    }
  }
  // The visible extract-to dialog that is not among `known`.
  platform::WindowHandle newestDialog(const std::vector<platform::WindowHandle>& known) {
    std::vector<platform::WindowHandle> hidden;
    platform::WindowHandle found;
    // Each search finds one visible dialog, so the found ones are hidden until none is left.
    // Without the hiding, the loop would find the same one forever. All are shown again
    // afterwards.
    while (const platform::WindowHandle dialog = driver_->findDialog(kAppTitle)) {
      if (std::find(known.begin(), known.end(), dialog) == known.end()) {
        found = dialog;
      }
      hidden.push_back(dialog);
      platform_->showWindow(dialog, platform::SW_HIDE);
    }
    for (const platform::WindowHandle dialog : hidden) {
      platform_->showWindow(dialog, platform::SW_SHOWNORMAL);
    }
    return found;
  }

  // An extract-to dialog opened some steps ago, confirmed or cancelled now:
  // it extracts what the table holds now, whatever happened meanwhile.
  void confirmLateDialogStep() {
    if (dialogs_.empty()) {
      note("no extract-to dialog open");
      return;
    }
    const std::size_t which = random_() % dialogs_.size();
    const platform::WindowHandle dialog = dialogs_[which];
    // Taken off the list first, because the dialog is gone after either answer.
    dialogs_.erase(dialogs_.begin() + static_cast<std::ptrdiff_t>(which));
    if (chance(20)) {
      note("cancel an extract-to dialog");
      expect(driver_->clickControl(dialog, kExtractToCancelId), "no cancel button");
      return;
    }
    const std::string folder = "x/d" + std::to_string(nextName_++);
    note("confirm an extract-to dialog into " + folder);
    // The target folder is made by the test, on disk and in the model, before its path is typed.
    // With no live rows it must stay empty.
    putFolder(folder);
    // Rows of one title: the later one's file stays, and one box lists the
    // files it replaced.
    std::set<std::string> titles;
    bool replaces = false;
    for (const ModelRow& row : model_.rows) {
      if (row.live) {
        // insert() reports false for a title already seen. With "a.txt" and "maps/a.txt" both
        // live, one file a.txt is expected, and the assignment below leaves it with the later
        // row's bytes.
        replaces = !titles.insert(titleOf(row.name)).second || replaces;
        model_.files[folder + "/" + titleOf(row.name)] = row.bytes;
      }
    }
    if (replaces) {
      expectBox("OK");
    }
    expect(driver_->typeText(platform_->dialogItem(dialog, kExtractToFolderId), at(folder)) &&
               driver_->clickControl(dialog, kExtractToConfirmId),
           "cannot confirm the extract-to dialog");
  }

  void notesStep() {
    note("notes in '" + model_.currentFolder + "'");
    expectBox("OK");  // no editor to start on the offscreen platform
    expect(press(kBtnNotes), "no notes button");
    // The notes go to the folder of the last file chosen in a dialog: after an add from src, that
    // is src/Notes.txt.
    const std::string notes =
        (model_.currentFolder.empty() ? "" : model_.currentFolder + "/") + "Notes.txt";
    // emplace leaves an existing entry alone, so the first text is expected only when the file is
    // new.
    model_.files.emplace(notes, std::string(kNotesFirstText));
  }

  // --- Agreement ---

  [[nodiscard]] int counterShown() const {
    // Reads the number back from the pictures: a picture's place in `digits` is its value. A cell
    // with any other picture counts as zero, so blank, 1, 2 gives 12. With no digit in any cell
    // the result is -1, which differs from a shown 0.
    int value = 0;
    bool any = false;
    for (const platform::WindowHandle cell : shell_->counterCells) {
      const platform::BitmapHandle shown = platform_->image(cell);
      const auto digit = std::find(shell_->digits.begin(), shell_->digits.end(), shown);
      if (digit != shell_->digits.end()) {
        value = value * 10 + static_cast<int>(digit - shell_->digits.begin());
        any = true;
      } else {
        value *= 10;
      }
    }
    return any ? value : -1;
  }

  void checkAgreement() {
    const engine::ArchiveState& state = *shell_->state;
    const bool editing = shell_->work.present() && platform_->isWindow(shell_->work.list);
    expect(editing == model_.editing, "the screen state is not the model's");
    // Close must be enabled exactly while Editing, and Open exactly while Idle.
    expect((platform_->menuItemState(shell_->menu, kCmdClosePak) ==
            static_cast<int>(platform::MF_ENABLED)) == model_.editing &&
               (platform_->menuItemState(shell_->menu, kCmdOpenPak) ==
                static_cast<int>(platform::MF_ENABLED)) == !model_.editing,
           "the menu does not follow the screen state");
    expect(state.unsavedFlag() == model_.unsaved, "the unsaved flag is not the model's");
    // The row count includes deleted rows, and the live count does not.
    expect(state.table().rowCount() == static_cast<int>(model_.rows.size()) &&
               state.table().liveCount() == model_.liveCount(),
           "the table's counts are not the model's");
    // Bounded by both sizes, since a difference in the counts is reported without leaving the
    // function.
    for (std::size_t i = 0; i < model_.rows.size() && i < state.table().rows().size(); ++i) {
      expect((state.table().rows()[i].inUse == 1) == model_.rows[i].live,
             "a row's in-use flag is not the model's");
    }
    // The list and the path box are read only when both sides say Editing, so no window is asked
    // that is not there.
    if (model_.editing && editing) {
      std::vector<std::string> lines;
      for (int i = 0; i < platform_->listCount(shell_->work.list); ++i) {
        lines.push_back(platform_->listText(shell_->work.list, i).value_or("?"));
      }
      std::vector<std::string> expected;
      for (const ModelRow& row : model_.rows) {
        expected.push_back(row.line);
      }
      expect(lines == expected, "the list is not the model's rows");
      expect(platform_->listSelection(shell_->work.list) == model_.selection,
             "the selected line is not the model's");
      expect(counterShown() == model_.liveCount(), "the counter does not show the live rows");
      expect(platform_->getWindowText(shell_->work.pathBox).text == at(model_.pathBox),
             "the path box is not the model's");
    } else {
      expect(counterShown() == -1, "the counter shows a number while Idle");
    }
    checkFiles();
  }

  // Every file and folder in the scratch folder, and the one outside it.
  void checkFiles() {
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::error_code ec;
    // An error ends the walk instead of throwing, and the files it did not reach are then reported
    // as missing.
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string relative = it->path().lexically_relative(root_).generic_string();
      // is_directory() follows links, so a link to a folder is sorted out here and reported below.
      if (it->is_directory() && !it->is_symlink()) {
        folders.insert(relative);
      } else {
        expect(it->is_regular_file() && !it->is_symlink(), "not a regular file: " + relative);
        files[relative] = readWhole(it->path()).value_or("?");
      }
    }
    // Compared in both directions: this loop finds files that are missing or differ, and the next
    // one finds files that no step accounts for, such as a leftover temporary file.
    for (const auto& [path, bytes] : model_.files) {
      const auto found = files.find(path);
      expect(found != files.end(), "a file is missing: " + path);
      expect(found == files.end() || found->second == bytes, "a file has other bytes: " + path);
    }
    for (const auto& [path, bytes] : files) {
      expect(model_.files.count(path) == 1, "a file no step made: " + path);
    }
    expect(folders == model_.folders, "the folders are not the model's");
    // The guard file must keep its text and remain the only entry in its folder.
    expect(readWhole(guard_ / "keep.txt") == "outside the scratch folder" &&
               std::distance(fs::directory_iterator(guard_), fs::directory_iterator()) == 1,
           "a file outside the scratch folder changed");
  }

  fs::path startFolder_;
  std::optional<std::string> savedHome_;
  fs::path root_;
  fs::path guard_;
  fs::path settings_;
  // These four are declared in the order they depend on one another, so their destruction in
  // reverse order is right even without TearDown.
  std::unique_ptr<platform::Platform> qt_;
  std::unique_ptr<PauselessPlatform> platform_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<platform::qt::GuiDriver> driver_;
  Random random_;
  Model model_;
  std::vector<platform::WindowHandle> dialogs_;  // extract-to dialogs still open
  // Shared by created archives, extracted files and extract folders, so none of these names
  // repeats within a run.
  int nextName_ = 0;
  int step_ = 0;
  std::size_t boxesBefore_ = 0;
  std::size_t boxesExpected_ = 0;
  std::deque<std::string> log_;
  // The first failure's text; empty as long as the program and the model agree.
  std::string broken_;
};

TEST_P(ProgramModelTest, AgreesWithTheModelAfterEveryStep) {
  runSteps(stepsPerSeed());
}

// The seeds are fixed, so a failing run can be repeated with the same draws.
INSTANTIATE_TEST_SUITE_P(Seed, ProgramModelTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace lundrove::shell::testing
