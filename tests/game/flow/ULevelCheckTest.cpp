/*
 * Checks CheckLevels, which reads a snapshot of a GameConfig XML tree and returns every problem it
 * finds in levels, sublevels, construction fields and secret level fields, each with a Where path
 * and a Text. Fixed attribute strings supply the root play constants, the per-pass box quotas, a
 * full level and a secret field. SubLevel and Level wrap field text in elements, and Check parses
 * the assembled document and flattens each problem to its path and first text line. One overload
 * of CheckLevels also fills TSecretFieldReport entries, which SecretFieldReportText turns into
 * lines.
 */
#include "ULevelCheck.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace qm {
namespace {

// Decimal values use a comma, as every check here expects. The sublevel fields in these tests are
// at most four wide, and the five-character row "@...@" is reported as an invalid definition.
// TwoMovePuzzle's two rows of nine match the secret field counts given here.
const char* const Constants = R"(ElementFallStepDuration="0,004" ElementsSwapDuration="0,005"
    DemolitionStepDuration="0,06" SuperBonusEraseElements="20" SpecialsForSuperBonus="10" ElementFPS="20"
    DyingElementFPS="25" CellWidth="48" CellHeight="48" FieldRowCount="8" FieldColumnCount="4"
    BrickMinLifeTime="3" BrickMaxLifeTime="6" BrickRate="4" MinBricks="10" SecretFieldRowCount="2"
    SecretFieldColumnCount="9")";

// Quotas for three levels, none on the first.
const char* const Quotas =
    R"( BoxCountedPass1="0 1 1" BoxCountedPass2="0 1 1" BoxCountedPass3="0 &quot;2&quot; 1")";

// Every attribute a level needs, valid as written; one test copies it and edits the copy.
// MarbleOfMarvane="2" is the monument colour that a sublevel's Marbles must include.
const char* const LevelAttributes = R"(Title="@ULevels1" MarbleOfMarvane="2" ShuffleIncForMarvaneMarble="0,03"
    BrickIncForOtherMarble1="0,05" BrickIncForMarvaneMarble1="0,03" BrickIncForColorCell1="0,3"
    SC_BrickIncForOtherMarble1="0,07" SC_BrickIncForMarvaneMarble1="0,04" SC_BrickIncForColorCell1="0,5"
    MaxBricksPerObligatorySubLevel="16" SC_SubLevel="3" SC_PercentComlete="0,6" SmallConstructionX="80"
    SmallConstructionY="350" SmallConstructionScale="0,6" BigConstructionX="300" BigConstructionY="200"
    BigConstructionScaleY="1,5" ScaffoldsDX="-12" ScaffoldsDY="-8" CurtainsDY="30" TrashDX="200" TrashDY="250"
    CabinX="24" CabinY="452")";

// 120 s over 5 moves leaves 24 s a move, above the 20 s a move the time check asks for.
const char* const SecretAttributes = R"(SCLTimeLimit="120" PuzzleMoves="5" SecretLevelMarbles="123"
    IsBonusesCanDroppedOnPuzzle="0" IsNewElementsDropping="0")";

// Two boxes, a swap for each.
const char* const TwoMovePuzzle = "#+####+##\n1211#1211";

// A construction field of ICount 1 by JCount 2 with two cells; the three-cell copy in the first
// test is reported as invalid.
const char* const Outline =
    R"(<ConstructionField ICount="1" JCount="2" RandomCountSmallBonuses="0" RowCountForSmallBonuses="1">..</ConstructionField>)";

std::string SubLevel(const std::string& field, const std::string& attributes = "") {
    // Given attributes replace all three defaults rather than merging with them, so a case can
    // leave one out, as the ColorCellsCount case does.
    std::string all = attributes.empty() ? R"(TimeLimit="60" ColorCellsCount="1" Marbles="123")" : attributes;
    return "<SubLevel " + all + "><Field>" + field + "</Field></SubLevel>";
}

std::string Level(const std::string& body, const std::string& attributes = LevelAttributes) {
    return "<Level " + attributes + ">" + body + "</Level>";
}

// Each problem as "WHERE: the first line of its text".
std::vector<std::string> Check(const std::string& root, const std::string& body) {
    pugi::xml_document document;
    std::string xml = "<GameConfig " + root + ">" + body + "</GameConfig>";
    // Malformed XML is marked as a failure here without stopping the check.
    EXPECT_TRUE(document.load_string(xml.c_str()));
    std::vector<std::string> lines;
    for (const TLevelProblem& problem :
         CheckLevels(*CreateXMLSnapshot(document.document_element(), "G.xml"))) {
        // find returns npos for a one-line text, and substr then keeps the whole text.
        lines.push_back(problem.Where + ": " + problem.Text.substr(0, problem.Text.find('\n')));
    }
    return lines;
}

TEST(LevelCheckTest, EveryBrokenFieldIsReportedInOneRun) {
    // Level 1 is sound and yields no lines. Level 2 holds four faults and level 3 is empty, and
    // the pool field's three rows of one cell are reported as an invalid definition. All seven
    // problems come back from one call, in document order.
    std::string body =
        Level(SubLevel("....\n....\n.a..") + Outline + "<SecretLevelField " + SecretAttributes + "><Field>" +
              TwoMovePuzzle + "</Field></SecretLevelField>") +
        Level(SubLevel("@...@") + "<SubLevel TimeLimit=\"60\" ColorCellsCount=\"0\" Marbles=\"123\"/>" +
              SubLevel("@i..\n...p\n....") +
              "<ConstructionField ICount=\"1\" JCount=\"2\" RandomCountSmallBonuses=\"0\" "
              "RowCountForSmallBonuses=\"1\">...</ConstructionField>") +
        Level("") + "<SecretLevelField " + SecretAttributes + R"( MaxPoints="2000")" +
        "><Field>.\n.\n.</Field></SecretLevelField>";
    EXPECT_EQ(
        Check(std::string(Constants) + Quotas, body),
        (std::vector<std::string>{
            "Level[2]/SubLevel[1]/Field: LoadSublevelData: Inalid sublevel definition. ",
            "Level[2]/SubLevel[2]: has no Field",
            "Level[2]/SubLevel[3]/Field: TGameManager.SpecialKindClass (special \"i\" at row 1, column 2)",
            "Level[2]/ConstructionField: TPlayer.FillConstructionCellsFromXML: Inalid sublevel definition. "
            "Level 2",
            "Level[3]: has no SubLevel",
            "Level[3]: has no ConstructionField",
            "SecretLevelField[1]/Field: LoadSublevelData: Inalid sublevel definition. ",
        }));
}

TEST(LevelCheckTest, WithoutThePlayConstantsNoFieldIsRead) {
    // Without the root constants only their absence is reported: no level, sublevel or field is
    // read, even though the body holds them.
    EXPECT_EQ(Check("", Level(SubLevel("...")) + Outline),
              (std::vector<std::string>{"GameConfig: Attribute \"ElementFallStepDuration\" not found "
                                        "(element GameConfig in \"G.xml\")"}));
}

// One sublevel of the second level (quota 1, or 2 in the third pass; monument colour 2) with
// one fault each.
TEST(LevelCheckTest, SublevelsThatCannotBeWonAreNamed) {
    struct TCase {
        const char* Attributes;
        const char* Field;
        std::vector<std::string> Problems;
    };
    const std::string where = "Level[2]/SubLevel[1]";
    // Eight rows of four; its cases meet the 90 s limit for 60 brick layers, where the three-row
    // field counts 12 layers and needs 60 s.
    const char* const TwoLayerField = "@@@@\n^^^^\n^^^^\n^^^^\n^^^^\n^^^^\n^^^^\n^^^^";
    // Each expected list is the whole report. A box on a hole also leaves the field short of
    // boxes, so that case yields two lines. "89,5" is read as 89.5 and quoted with a dot, while
    // "90.5" is refused as it stands.
    const std::vector<TCase> cases = {
        {"", "@@@@\n....\n....", {}},
        {"",
         "#.@#\n.+..\n....",
         {where + "/Field: the box-drop point at row 2, column 2 is not the top cell of its column"}},
        {"",
         "....\n..+.\n....",
         {where + "/Field: the box-drop point at row 2, column 3 is not the top cell of its column"}},
        {"", "....\n....\n....", {where + "/Field: no box-drop point and 0 box(es) for a quota of 2"}},
        {"",
         "$...\n....\n....",
         {where + "/Field: a box on a hole at row 1, column 1 never appears",
          where + "/Field: no box-drop point and 0 box(es) for a quota of 2"}},
        {"",
         "@@@@\n##.#\n##..",
         {where + "/Field: no line of three reaches the brick cell at row 3, column 4"}},
        {"",
         "@a@3\n...2\n.#.1",
         {where + "/Field: the preset at row 1, column 2 falls to the foot of its column at the first fill"}},
        {R"(TimeLimit="59" ColorCellsCount="0" Marbles="123")",
         "@@@@\n....\n....",
         {where + ": \"TimeLimit\" 59 s is below 60 s (12 brick layers)"}},
        {R"(TimeLimit="89,5" ColorCellsCount="0" Marbles="123")",
         TwoLayerField,
         {where + ": \"TimeLimit\" 89.5 s is below 90 s (60 brick layers)"}},
        {R"(TimeLimit="90" ColorCellsCount="0" Marbles="123")", TwoLayerField, {}},
        {R"(TimeLimit="90.5" ColorCellsCount="0" Marbles="123")",
         "@@@@\n....\n....",
         {where + ": Attribute \"TimeLimit\" is \"90.5\", not a number with a decimal comma"}},
        {R"(TimeLimit="60" Marbles="123")",
         "@@@@\n....\n....",
         {where + ": Attribute \"ColorCellsCount\" not found"}},
        {R"(TimeLimit="60" ColorCellsCount="0" Marbles="1290")",
         "@@@@\n....\n....",
         {where + ": \"Marbles\" holds \"9\", which is no marble colour 1..8"}},
        {R"(TimeLimit="60" ColorCellsCount="0" Marbles="2212")",
         "@@@@\n....\n....",
         {where + ": \"Marbles\" is \"2212\": fewer than 3 colours"}},
        {R"(TimeLimit="60" ColorCellsCount="0" Marbles="1345")",
         "@@@@\n....\n....",
         {where + ": \"Marbles\" is \"1345\" without the monument colour 2"}},
    };
    for (const TCase& c : cases) {
        // Level 1 has quota 0 and level 3's field has no fault, so every reported line belongs to
        // the case's sublevel in level 2.
        std::string body = Level(SubLevel("....\n....\n....") + Outline) +
                           Level(SubLevel(c.Field, c.Attributes) + Outline) +
                           Level(SubLevel("@@@@") + Outline);
        EXPECT_EQ(Check(std::string(Constants) + Quotas, body), c.Problems) << c.Field << " " << c.Attributes;
    }
}

// A level with no box quota needs no box at all; the quota lists must reach every level.
TEST(LevelCheckTest, BoxQuotasComeFromEveryPass) {
    const std::string noBoxes = Level(SubLevel("....\n....\n....") + Outline);
    // Level 1 gets quota 0 from every pass, so a field with no box and no drop point passes.
    EXPECT_EQ(Check(std::string(Constants) + Quotas, noBoxes), std::vector<std::string>{});
    EXPECT_EQ(
        Check(std::string(Constants) + R"( BoxCountedPass1="0" BoxCountedPass3="1 x")", noBoxes + noBoxes),
        (std::vector<std::string>{
            "GameConfig: \"BoxCountedPass1\" gives 1 box quota(s) for 2 level(s)",
            "GameConfig: Attribute \"BoxCountedPass2\" not found",
            "GameConfig: \"BoxCountedPass3\": \"x\" is not a box count",
            "GameConfig: \"BoxCountedPass3\" gives 1 box quota(s) for 2 level(s)",
            "Level[1]/SubLevel[1]/Field: no box-drop point and 0 box(es) for a quota of 1",
        }));
}

// A level's own secret level needs its time and moves; one of the random pool also its points.
TEST(LevelCheckTest, SecretLevelsCarryTheirTimeMovesAndPoints) {
    const std::string field = std::string("<Field>") + TwoMovePuzzle + "</Field></SecretLevelField>";
    // The level's own secret field must give SCLTimeLimit as a whole number, so "2,5" is refused,
    // although sublevel times take a decimal comma. The pool field after the level also needs
    // MaxPoints, which SecretAttributes leaves out.
    const std::string body =
        Level(SubLevel("....") + Outline + R"(<SecretLevelField SCLTimeLimit="2,5" PuzzleMoves="5"
            SecretLevelMarbles="123" IsBonusesCanDroppedOnPuzzle="0" IsNewElementsDropping="0">)" +
              field) +
        "<SecretLevelField " + SecretAttributes + ">" + field;
    EXPECT_EQ(Check(std::string(Constants) + Quotas, body),
              (std::vector<std::string>{
                  "Level[1]/SecretLevelField[1]: Attribute \"SCLTimeLimit\" is \"2,5\", not a whole number",
                  "SecretLevelField[1]: Attribute \"MaxPoints\" not found",
              }));
}

// Every secret field is played out: it must be won within its moves and time, and not in one.
TEST(LevelCheckTest, SecretFieldsMustBeWonWithinTheirMoves) {
    struct TCase {
        const char* Attributes;
        const char* Field;
        std::vector<std::string> Problems;
        std::vector<std::string> Solutions;
    };
    const std::string where = "Level[1]/SecretLevelField[1]";
    // Problems here keep their full text, and solutions come from the reports. Where the field
    // cannot be read or proven (a random first fill, an unknown special, bonuses that can drop),
    // no report is made, but a field that changes before its first move is still solved.
    const TCase cases[] = {
        {SecretAttributes,
         TwoMovePuzzle,
         {},
         {where + ": 2 of 5 moves: (2,1)-(2,2) (2,6)-(2,7); 2 of 2 first swaps win, the hint among them"}},
        {R"(SCLTimeLimit="120" PuzzleMoves="1" SecretLevelMarbles="123" IsBonusesCanDroppedOnPuzzle="0"
            IsNewElementsDropping="0")",
         TwoMovePuzzle,
         {where + ": cannot be won within its 1 move(s)"},
         {where + ": no solution within 1 move(s)"}},
        {SecretAttributes,
         "#+##\n1211",
         {where + ": is won in 1 move(s): no puzzle"},
         {where + ": 1 of 5 moves: (2,1)-(2,2); 1 of 1 first swaps win, the hint among them"}},
        {SecretAttributes,
         ".+##\n1211",
         {where + "/Field: SecretBoardFromRecords: the cell at row 1, column 1 has no preset marble or box, "
                  "so the first fill puts a random marble there"},
         {}},
        {SecretAttributes,
         "#+#222+##\n1211#1211",
         {where + "/Field: the board changes before the first move: a line clears or a box is collected"},
         {where + ": 2 of 5 moves: (2,1)-(2,2) (2,6)-(2,7); 2 of 2 first swaps win, the hint among them"}},
        // The solver has no clock: the time limit must leave each allowed move its share.
        {R"(SCLTimeLimit="60" PuzzleMoves="5" SecretLevelMarbles="123" IsBonusesCanDroppedOnPuzzle="0"
            IsNewElementsDropping="0")",
         TwoMovePuzzle,
         {where + ": \"SCLTimeLimit\" 60 s is below 100 s (20 s for each of its 5 move(s))"},
         {where + ": 2 of 5 moves: (2,1)-(2,2) (2,6)-(2,7); 2 of 2 first swaps win, the hint among them"}},
        // Nor does it know chameleons, which only a preset special could put there.
        {SecretAttributes,
         "#+####+##\n1211#12i1",
         {where + "/Field: TGameManager.SpecialKindClass (special \"i\" at row 2, column 8)"},
         {}},
        {R"(SCLTimeLimit="120" PuzzleMoves="5" SecretLevelMarbles="123" IsBonusesCanDroppedOnPuzzle="1"
            IsNewElementsDropping="0")",
         TwoMovePuzzle,
         {where + ": \"IsBonusesCanDroppedOnPuzzle\" is set: the board is not known in advance, so the field "
                  "cannot be proven solvable"},
         {}},
    };
    for (const TCase& c : cases) {
        const std::string body = Level(SubLevel("....") + Outline + "<SecretLevelField " + c.Attributes +
                                       "><Field>" + c.Field + "</Field></SecretLevelField>");
        pugi::xml_document document;
        const std::string xml =
            "<GameConfig " + std::string(Constants) + Quotas + ">" + body + "</GameConfig>";
        ASSERT_TRUE(document.load_string(xml.c_str()));
        std::vector<TSecretFieldReport> reports;
        std::vector<std::string> problems;
        for (const TLevelProblem& problem :
             CheckLevels(*CreateXMLSnapshot(document.document_element(), "G.xml"), reports)) {
            problems.push_back(problem.Where + ": " + problem.Text);
        }
        std::vector<std::string> solutions;
        for (const TSecretFieldReport& report : reports) {
            solutions.push_back(SecretFieldReportText(report));
        }
        EXPECT_EQ(problems, c.Problems) << c.Field;
        EXPECT_EQ(solutions, c.Solutions) << c.Field;
    }
}

TEST(LevelCheckTest, LevelAttributesMustBePresentAndReadAsTheGameReadsThem) {
    std::string attributes = LevelAttributes;
    auto replace = [&](const std::string& from, const std::string& to) {
        // find returns npos when the fragment is missing, and replace then throws
        // std::out_of_range, which fails the test.
        attributes.replace(attributes.find(from), from.size(), to);
    };
    replace(R"(MarbleOfMarvane="2")", R"(MarbleOfMarvane="9")");
    replace(R"(SC_PercentComlete="0,6")", R"(SC_PercentComlete="0.6")");
    replace(R"(CabinY="452")", R"(CabinY="45 px")");
    // Removing Title and adding BonusBarIncForBrick, which the base list lacks, shows two things.
    // A missing attribute is named, and an extra one is still read as a number with a decimal
    // comma.
    replace(R"(Title="@ULevels1")", "");
    attributes += R"( BonusBarIncForBrick="0.1")";
    EXPECT_EQ(
        Check(std::string(Constants) + Quotas, Level(SubLevel("....\n....\n....") + Outline, attributes)),
        (std::vector<std::string>{
            "Level[1]: Attribute \"Title\" not found",
            "Level[1]: Attribute \"MarbleOfMarvane\" is \"9\", not a marble colour 1..8",
            "Level[1]: Attribute \"SC_PercentComlete\" is \"0.6\", not a number with a decimal comma",
            "Level[1]: Attribute \"CabinY\" is \"45 px\", not a whole number",
            "Level[1]: Attribute \"BonusBarIncForBrick\" is \"0.1\", not a number with a decimal comma",
        }));
}

} // namespace
} // namespace qm
