// The texts of the boxes, trailing spaces included, and the About box.
#include <gtest/gtest.h>

#include <cerrno>

#include "shell/messages.h"
#include "system/file_names.h"
#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

using BoxTextTest = CommandTest;

// These tests hold the wording the user reads to the exact byte. Some call the text builders
// directly with made-up failures and rows; two trigger a real box through the window and compare
// what the driver recorded with the same constants and builders. Expected accents are single
// Windows-1252 bytes, so a UTF-8 literal would not match.
TEST_F(BoxTextTest, ConfirmationsAndFirstErrorsReadExactly) {
  EXPECT_EQ(closeConfirmationText("a very long archive title.pak"),
            "Etes-vous s\xFBr de vouloir fermer le fichier pak \"a very long archive title.pak\"?"
            "              ");
  // No space between the closing quotation mark and the question mark.
  EXPECT_EQ(closeConfirmationText("x.pak").substr(47), "\"x.pak\"?              ");
  // Both versions of the close question put 47 bytes before the opening quotation mark, counting
  // \xFB as one, so substr(47) starts on the mark.
  EXPECT_EQ(kClearConfirmationText,
            "Etes-vous s\xFBr de vouloir supprimer tous les fichiers du pak ?           ");
  EXPECT_EQ(kNotAnArchiveText,
            "Erreur 01:  Le fichier ouvert n'est pas un fichier pak valide !            ");
  // The literal is split after \xE8 because the next letter, d, is a hexadecimal digit and would
  // be read as part of the escape.
  EXPECT_EQ(kNoFilesText,
            "Erreur 02: Le fichier pak ne poss\xE8"
            "de aucuns fichiers !            ");
}

TEST_F(BoxTextTest, ClearConfirmationFromTheButton) {
  writeFile("game.pak", builtPak({{"a.txt", "a"}}));
  openThroughMenu("game.pak");
  // The answer is queued before the click, because the box comes up while the click is being
  // handled and has been recorded by the next line.
  driver->answerNextBox("Non");
  ASSERT_TRUE(press(kBtnClearAll));
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const platform::qt::BoxInfo& box = driver->boxesSeen()[0];
  EXPECT_EQ(box.text, kClearConfirmationText);
  EXPECT_EQ(box.caption, kAppTitle);
  EXPECT_EQ(box.icon, platform::MB_ICONQUESTION);
  EXPECT_EQ(box.buttons, (std::vector<std::string>{"&Oui", "&Non"}));
  // "Non" has to leave the row in place.
  EXPECT_EQ(listLines(), std::vector<std::string>{"a.txt"});
}

TEST_F(BoxTextTest, AboutBoxFromTheMenu) {
  driver->answerNextBox("OK");
  ASSERT_TRUE(menu(kCmdAbout));
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const platform::qt::BoxInfo& box = driver->boxesSeen()[0];
  EXPECT_EQ(box.icon, platform::MB_ICONASTERISK);
  EXPECT_EQ(box.caption, kAppTitle);
  EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(box.text, aboutText());
  // The address is taken from contactAddress() rather than written out. An empty one would still
  // compare equal here, which is why it is checked separately below.
  EXPECT_EQ(aboutText(),
            "Programm\xE9 par l'\xE9quipe Lundrove, 2026               \n"
            "       Editeur / Extracteur de fichiers Pak.\n"
            "\n"
            "          E-Mail:  " +
                std::string(contactAddress()));
  EXPECT_FALSE(contactAddress().empty());
  EXPECT_FALSE(editing());
}

TEST_F(BoxTextTest, ShownPathsNeverCarryUndefinedBytes) {
  // 0x81 and 0x9D have no character in Windows-1252, and each becomes one question mark. The
  // literal is split because b would otherwise extend the first escape.
  EXPECT_EQ(shownPath("a\x81"
                      "b\x9D"),
            "a?b?");
  // The path holds another unassigned byte, 0x8F, and ENOENT must come out as the word
  // "introuvable".
  const engine::Failure failure{engine::FailureKind::kCannotOpen, "x\x8F.pak", -1, ENOENT};
  EXPECT_EQ(cannotOpenText(failure).find('\x8F'), std::string::npos);
  EXPECT_NE(cannotOpenText(failure).find("introuvable"), std::string::npos);
}

// A file whose title holds a character Windows-1252 lacks is refused with
// the add box, the character named by its code (the box itself is
// Windows-1252, which cannot show it).
TEST_F(BoxTextTest, ATitleOutsideWindows1252NamesItsCharacter) {
  const struct {
    const char* label;
    std::string path;
    std::string title;
    const char* code;
    std::string shownPath;
  } cases[] = {
      {"Greek", "/tmp/\xCE\xA9.txt", "\xCE\xA9.txt", "U+03A9", "/tmp/?.txt"},
      {"Polish after a Windows-1252 letter", "/home/caf\xC3\xA9/\xC3\xA9\xC5\x82.txt",
       "\xC3\xA9\xC5\x82.txt", "U+0142", "/home/caf\xE9/\xE9?.txt"},
      {"Chinese", "/tmp/\xE6\xBC\xA2.txt", "\xE6\xBC\xA2.txt", "U+6F22", "/tmp/?.txt"},
      {"outside the plane", "/tmp/\xF0\x9F\x98\x80.txt", "\xF0\x9F\x98\x80.txt", "U+1F600",
       "/tmp/?.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(titleNotInWin1252Text(c.path, c.title),
              "Erreur 06: Impossible d'ajouter le fichier \"" + c.shownPath +
                  "\" !            \nSon nom contient le caract\xE8re " + c.code +
                  ", hors du jeu Windows-1252 des noms du fichier pak.")
        << c.label;
  }
}

TEST_F(BoxTextTest, LongExtractionReportsAreCut) {
  std::vector<ExtractFailureLine> lines;
  for (int i = 0; i < 25; ++i) {
    lines.push_back({"f" + std::to_string(i), {engine::FailureKind::kCannotCreate, "", i, 0}});
  }
  const std::string text = extractFailedText(lines);
  // rfind with position 0 can match only at the very start, so this is a "starts with" test.
  EXPECT_EQ(text.rfind("Erreur 08: 25 fichiers", 0), 0u);
  // Twenty lines are listed, f0 to f19, and 25 - 20 = 5 are left for the closing count.
  EXPECT_NE(text.find("\"f19\""), std::string::npos);
  EXPECT_EQ(text.find("\"f20\""), std::string::npos);
  EXPECT_NE(text.find("... et 5 autres."), std::string::npos);

  // Replaced files share the same twenty lines: the box keeps to a screen.
  struct Case {
    std::size_t failures;
    std::size_t replaced;
    std::size_t listedReplaced;
  };
  // Failures take their lines first: 0 leave 20 for replaced files, 5 leave 15, and 25 leave none.
  for (const Case c : {Case{0, 25, 20}, Case{5, 25, 15}, Case{25, 3, 0}}) {
    std::vector<ExtractFailureLine> failed(lines.begin(),
                                           lines.begin() + static_cast<std::ptrdiff_t>(c.failures));
    std::vector<ReplacedLine> replaced;
    for (std::size_t i = 0; i < c.replaced; ++i) {
      replaced.push_back({"r" + std::to_string(i), static_cast<int>(i), "x", 99});
    }
    const std::string both = extractFailedText(failed, replaced);
    std::size_t listed = 0;
    // The heading says "remplacés", with an s before the space, so this search counts the listed
    // lines and not the heading.
    for (std::size_t at = both.find("remplac\xE9 par"); at != std::string::npos;
         at = both.find("remplac\xE9 par", at + 1)) {
      ++listed;
    }
    EXPECT_EQ(listed, c.listedReplaced) << c.failures << " + " << c.replaced;
    const std::string rest = "... et " + std::to_string(c.replaced - c.listedReplaced) + " autres.";
    // The heading gives the full number of replaced files, even in the last case, where none of
    // them is listed.
    EXPECT_NE(both.find(std::to_string(c.replaced) + " fichiers ont \xE9t\xE9 remplac\xE9s"),
              std::string::npos)
        << both;
    // The remainders are 25 - 20 = 5, 25 - 15 = 10 and 3 - 0 = 3.
    if (c.listedReplaced < c.replaced) {
      EXPECT_NE(both.rfind(rest), std::string::npos) << both;
    }
  }
}

// A failure that concerns no named row reads as its cause alone, and the
// system's reasons are French words, not numbers.
TEST_F(BoxTextTest, ExtractionLinesWithoutANameAndSystemReasons) {
  const std::string noRow = extractFailedText({{"", {engine::FailureKind::kNoSuchRow, "", -1, 0}}});
  EXPECT_EQ(noRow.find("\"\""), std::string::npos);
  // The cause follows the line break directly, with no quoted name or separator in front.
  EXPECT_NE(noRow.find("\n" + failureCause({engine::FailureKind::kNoSuchRow, "", -1, 0})),
            std::string::npos);
  // "erreur système" is the generic wording; each of these codes must have a reason of its own.
  for (const int error : {ENOENT, EACCES, ENOSPC, EFBIG, EISDIR, EINVAL, ENOTDIR, EROFS}) {
    EXPECT_EQ(systemReason(error).find("erreur syst\xE8me"), std::string::npos) << error;
  }
}

// Names Windows refuses are told as such, in the box that opens an archive
// and in the extraction's report: not as a missing file, nor as a file that
// is not a regular one.
TEST_F(BoxTextTest, NamesWindowsRefusesAreToldAsSuch) {
  const struct {
    int error;
    const char* says;
  } cases[] = {
      {system::kDeviceNameError, "p\xE9riph\xE9rique de Windows"},
      {system::kForbiddenNameError, "refus\xE9 par Windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string open =
        cannotOpenText({engine::FailureKind::kCannotOpen, "C:\\NUL.pak", -1, c.error});
    const std::string extract = extractFailedText(
        {{"CON", {engine::FailureKind::kCannotCreate, "C:\\out\\CON", 3, c.error}}});
    for (const std::string& text : {open, extract}) {
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
      EXPECT_EQ(text.find("introuvable"), std::string::npos) << text;
      EXPECT_EQ(text.find("fichier ordinaire"), std::string::npos) << text;
    }
  }
}

// A row whose name gives no file says why in the extraction's box, each
// reason its own words after the cause the box always gave.
TEST_F(BoxTextTest, ARowWhoseNameGivesNoFileSaysWhy) {
  using engine::NameProblem;
  const struct {
    NameProblem problem;
    const char* says;
  } cases[] = {
      {NameProblem::kWindowsDevice, "(nom r\xE9serv\xE9 \xE0 un p\xE9riph\xE9rique de Windows)"},
      {NameProblem::kWindowsReservedCharacter, "caract\xE8re refus\xE9 par Windows"},
      {NameProblem::kWindowsTrailingDotOrSpace, "un point ou un espace"},
      {NameProblem::kControlCharacter, "caract\xE8re de contr\xF4le"},
      {NameProblem::kNoFile, "(nom vide)"},
      {NameProblem::kDotDotPart, "dossier parent"},
      {NameProblem::kAbsolute, "(chemin absolu)"},
      {NameProblem::kDriveLetter, "lettre de lecteur"},
  };
  const engine::Failure unusable{engine::FailureKind::kUnusableTitle, "aux.txt", 2, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string text = extractFailedText({{"aux.txt", unusable, c.problem}});
    EXPECT_NE(text.find("\n\"aux.txt\" : " + failureCause(unusable) + " (" +
                        nameProblemReason(c.problem) + "), fichier ignor\xE9"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
  // Without a reason (a character outside Windows-1252 is its cause), the
  // line is as it always was.
  EXPECT_NE(extractFailedText({{"aux.txt", unusable}})
                .find("\n\"aux.txt\" : " + failureCause(unusable) + ", fichier ignor\xE9"),
            std::string::npos);
  EXPECT_TRUE(nameProblemReason(NameProblem::kNotWindows1252).empty());
}

// An archive or an output that may not be written says so, with its path.
TEST_F(BoxTextTest, AReadOnlyFileIsNamedAsSuch) {
  // The system error is 0 here, so the read-only wording has to come from the failure kind.
  const engine::Failure failure{engine::FailureKind::kReadOnly, "/data/a.pak", -1, 0};
  const std::string build = buildFailedText(failure, "");
  EXPECT_EQ(build.rfind("Erreur 07", 0), 0u);
  EXPECT_NE(build.find("\"/data/a.pak\""), std::string::npos);
  EXPECT_NE(build.find("le fichier est en lecture seule"), std::string::npos);
  const std::string extract =
      extractFailedText({{"a.bin", {engine::FailureKind::kReadOnly, "/out/a.bin", 0, 0}}});
  EXPECT_NE(extract.find("le fichier est en lecture seule"), std::string::npos);
}

// A build whose new archive stands but whose folder could not be synced
// says the archive was written, never that the old one was kept.
TEST_F(BoxTextTest, ABuildWrittenButNotSyncedSaysTheNewArchiveStands) {
  const engine::Failure failure{engine::FailureKind::kNotDurable, "/data/a.pak", -1, EIO};
  const std::string build = buildFailedText(failure, "");
  EXPECT_EQ(build.rfind("Erreur 07", 0), 0u);
  EXPECT_NE(build.find("a \xE9t\xE9 \xE9"
                       "crit"),
            std::string::npos)
      << build;
  EXPECT_NE(build.find("\"/data/a.pak\""), std::string::npos) << build;
  EXPECT_EQ(build.find("n'a pas \xE9t\xE9 modifi\xE9"), std::string::npos) << build;
  EXPECT_EQ(build.find("n'a pas pu \xEAtre cr\xE9\xE9"), std::string::npos) << build;
}

// The path of that box is the system's (UTF-8), shown in the window's
// character set as in every other box: "é" is one character there.
TEST_F(BoxTextTest, ABuildWrittenButNotSyncedShowsItsPathInTheWindowsCharacters) {
  const engine::Failure failure{engine::FailureKind::kNotDurable, "/data/\xC3\xA9t\xC3\xA9/a.pak",
                                -1, EIO};
  const std::string build = buildFailedText(failure, "");
  EXPECT_NE(build.find("\"/data/\xE9t\xE9/a.pak\""), std::string::npos) << build;
}

}  // namespace
}  // namespace lundrove::shell::testing
