// "Přečíst z převodníku" on the simulated transducer: the real window, the real
// link and serial port driver, the simulator on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "configuration_console/main_window.h"
#include "e2e/console_on_simulator.h"
#include "linearization/characteristics.h"
#include "platform/number_text.h"

namespace kr3::test {
namespace {

// Presses the read button of the real window against a simulated transducer and compares what went
// over the wire, the progress positions, the messages and the fields shown. SetUp loads a base
// EEPROM image and presets the window with differing values, so a field that was replaced can be
// told from one left alone. Table rows then alter the image or inject a fault before PressRead
// clicks the button and collects the records. The last tests press a second button while an
// exchange is waiting, to show that the running sequence is not disturbed.
const std::string kNoReply = link::kNoReplyText;

// The first `n` exchanges of a complete read, then `attempts` sends of the next.
std::vector<Wire> ReadSequenceFailingAt(size_t n, bool fileLine = false, int attempts = 3) {
    const std::vector<Wire> all = ReadSequence(fileLine);
    // n is also the index of the exchange that fails, so it must be smaller than the length of the
    // list. With n = 6 the six exchanges up to 424 are answered and the read of 340 is the one
    // repeated.
    std::vector<Wire> wire(all.begin(), all.begin() + static_cast<long>(n));
    for (int i = 0; i < attempts; ++i) wire.push_back(all[n]);
    return wire;
}

// Eight steps of 12.5, with halves going to the even number: 12.5 gives 12 and 37.5 gives 38.
// Steps are not exchanges: the firmware read alone does not move the bar, the range shares a step
// with the file line, and the four note parts make up one.
const std::vector<int> kCompleteProgress{0, 12, 25, 38, 50, 62, 75, 88, 100};

// The characteristic must have a value at this temperature, since the result is dereferenced
// unchecked. Narrowing to float gives the precision the EEPROM holds, so the read has to find the
// temperature again from a rounded value.
float Sensor(int curve, long double celsius) { return static_cast<float>(*lin::SensorValue(curve, celsius)); }

// What the window shows after a read.
struct Shown {
    // The rows fill these by position, so a new or moved field changes the meaning of the brace
    // lists below. They are kept as text so that the number of digits and the decimal separator
    // are compared too.
    std::string pocatek, konec, linearizace, chybProud, tlumeni, label14, label8, label9, note;
};

// GoogleTest prints a failed comparison through this operator; without it the two sides would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.pocatek << " | " << s.konec << " | " << s.linearizace << " | " << s.chybProud << " | "
              << s.tlumeni << " | " << s.label14 << " | " << s.label8 << " | " << s.label9 << " | " << s.note << "}";
}

// A field added to Shown has to be added here as well, otherwise differences in it go unnoticed.
bool operator==(const Shown& a, const Shown& b) {
    return a.pocatek == b.pocatek && a.konec == b.konec && a.linearizace == b.linearizace &&
           a.chybProud == b.chybProud && a.tlumeni == b.tlumeni && a.label14 == b.label14 &&
           a.label8 == b.label8 && a.label9 == b.label9 && a.note == b.note;
}

// The order must follow the declaration of Shown. For the two combo boxes currentText gives the
// edit text, which is why an empty string can stand for a code the read does not know.
Shown ShownBy(console::TForm1& w) {
    return {w.Konf.Pocatek->text().toStdString(),  w.Konf.Konec->text().toStdString(),
            w.Konf.Linearizace->currentText().toStdString(), w.Konf.ChybProud->currentText().toStdString(),
            w.Konf.Tlumeni->text().toStdString(),  w.Konf.Label14->text().toStdString(),
            w.Konf.Label8->text().toStdString(),   w.Konf.Label9->text().toStdString(),
            w.Konf.EditUzPozn->text().toStdString()};
}

constexpr const char* kBaseNote = "Kotel 2, vstup A";
constexpr const char* kOldNote = "stará poznámka";
// Neither "V" nor an empty text, the two results a known input type gives, so a unit label the
// read did not touch is recognizable.
constexpr const char* kOldUnit = "?";
constexpr uint8_t kOldSource = 9;  // no source the read knows

// A voltage transducer written with "nelinearizováno"; the rows change it.
void BaseImage(ConsoleOnSimulator& rig) {
    // The first byte, 4, is what Label14 shows as "4"; the Firmware255 row puts 255 there and
    // expects "12".
    rig.sim.setEeprom(262, {0x04, 0x02});
    // The second byte selects the fault current text: 1 gives "nadproud", 3 gives "vyřazen" and 7
    // gives an empty field. The third byte ends up in InputRangeCode.
    rig.sim.setEeprom(400, {0x11, 0x01, 0x34, 0x02});
    rig.sim.setEeprom(408, {0x3A, 0x10, 0x10, 0x00});
    rig.setFloat(363, 2.0F);
    rig.sim.setEeprom(339, {0x3A});
    // The end of the range lies before its start in the EEPROM: 0.8 here is shown in Konec, and
    // the real at 344 in Pocatek.
    rig.setFloat(340, 0.8F);
    // Has more digits than the window shows: rounding to six decimals gives 0.123457, in the field
    // and in RangeStart alike.
    rig.setFloat(344, 0.1234567F);
    rig.setFloat(348, 0.1F);
    // In order: the input type, the spline curve type, the characteristic type and the
    // linearization source. Most rows change the read's course by replacing these four bytes; a
    // source of 4 adds the read of the file line.
    rig.sim.setEeprom(424, {0x3A, 16, 16, 0});
    rig.setFloat(28, 1.0F);
    rig.setNote(kBaseNote);
}

// The values BaseImage must lead to. The other tables reuse them and state only their differences,
// so a change to BaseImage has to be made here too.
const Shown kBaseShown{"0.123457", "0.8", "nelinearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote};

// The window before the read: fields and variables the read must replace or leave.
void PresetWindow(console::TForm1& w) {
    // These texts differ from kBaseShown, so a read that skipped a field would fail the
    // comparison.
    w.Konf.Pocatek->setText("0.5");
    w.Konf.Konec->setText("0.6");
    w.Konf.Tlumeni->setText("9.9");
    w.Konf.ChybProud->setEditText("podproud");
    w.Konf.Linearizace->setEditText("ze souboru");
    w.Konf.Label8->setText(kOldUnit);
    w.Konf.Label9->setText(kOldUnit);
    w.Konf.EditUzPozn->setText(QString::fromUtf8(kOldNote));
    // Set to 1 so that both outcomes are visible: the file-linearized row expects 0, the voltage
    // row expects it still 1.
    w.Entry.LinearizationFileChosen = 1;
    w.Note.NoteProgressShown = 1;
    w.workArea().LinearizationSource = kOldSource;
    // Differs from the 2.5 and -1.25 of the file-linearized row, so finding those proves that the
    // line came from the transducer.
    w.workArea().FileLineInverse = {7, 7};
    // What the entry checks last settled: the read shows values, it does not re-check them.
    w.Entry.AllowedLow = -0.25L;
    // This value, the one before it and the filter coefficient are exact in binary, so the tests
    // can compare them with plain equality.
    w.Entry.AllowedHigh = 0.75L;
    w.Config.FilterCoefficient = 0.125f;
}

class ConfigurationRead : public ::testing::Test {
protected:
    explicit ConfigurationRead(link::LinkTimings timings = ConsoleTestTimings()) : rig(std::move(timings)) {}

    // Has to stay the first member: the two references below are initialized from it, and members
    // are constructed in the order of declaration.
    ConsoleOnSimulator rig;
    console::TForm1& w = rig.form();
    lin::LinearizationWorkArea& lin = w.workArea();
    // Whether Precist, Prec_Pozn and Uloz_Pozn were enabled at each send.
    std::vector<std::vector<bool>> buttonsAtSends;

    void SetUp() override {
        rig.fixture->showMainWindow();  // as on a desktop: the window shows and paints
        BaseImage(rig);
        PresetWindow(w);
    }
    // The separator is set for the whole process, so the comma row would otherwise change the
    // texts expected by the tests after it.
    void TearDown() override { platform::ResetDecimalSeparator(); }

    void PressRead() {
        // Clears what SetUp or an earlier read in the same test recorded, so the lists describe
        // this press alone.
        rig.clearRecords();
        // A handler already installed by a test is kept; in that case buttonsAtSends stays empty.
        if (!rig.onSend) {
            rig.onSend = [this](int) {
                buttonsAtSends.push_back({w.Konf.Precist->isEnabled(), w.Konf.Prec_Pozn->isEnabled(), w.Konf.Uloz_Pozn->isEnabled()});
            };
        }
        // The click runs the read to its end before it returns. Qt ignores a click on a disabled
        // button, so a second press in one test also needs Precist to be enabled again.
        w.Konf.Precist->click();
        ProcessEvents();
    }
};

// --- The table of transducer images -----------------------------------------

struct ImageCase {
    const char* label;
    // May be null, in which case BaseImage is read unchanged.
    std::function<void(ConsoleOnSimulator&)> image;  // on top of BaseImage
    Shown shown;
    bool fileLine = false;
    std::function<void(console::TForm1&)> check;  // the variables the read set
    char separator = '.';
};
void PrintTo(const ImageCase& row, std::ostream* os) { *os << row.label; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ConfigurationReadImages : public ConfigurationRead, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ConfigurationReadImages, ShowsTheTransducersConfiguration) {
    const ImageCase& row = GetParam();
    // Must come before the press, because the read formats the fields while it runs.
    platform::SetDecimalSeparator(row.separator);
    if (row.image) row.image(rig);
    PressRead();

    EXPECT_EQ(rig.wire(), ReadSequence(row.fileLine));
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(ShownBy(w), row.shown);
    EXPECT_TRUE(rig.dialogs().events().empty()) << "no message and no file dialog";
    EXPECT_EQ(w.Konf.Label4->text(), QStringLiteral("Měřicí rozsah")) << "the linearization choice was set, not re-run";
    EXPECT_EQ(w.Entry.AllowedLow, -0.25L);
    EXPECT_EQ(w.Entry.AllowedHigh, 0.75L);
    EXPECT_EQ(w.Config.FilterCoefficient, 0.125f);
    EXPECT_EQ(rig.progress, kCompleteProgress);
    EXPECT_EQ(w.Prenos->value(), 100);
    EXPECT_EQ(w.Note.NoteProgressShown, 0);
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
    // Without this check the loop below would pass on an empty list. It also requires one record
    // for each exchange on the wire.
    ASSERT_EQ(buttonsAtSends.size(), rig.wire().size());
    // Precist is locked for the whole read, while the two note buttons stay usable. The nested
    // tests further down rely on that.
    for (const auto& at : buttonsAtSends) EXPECT_EQ(at, (std::vector<bool>{false, true, true}));
    if (row.check) row.check(w);
}

// A row gives the changes to the image and the resulting texts, then optionally the file line
// flag, a check of variables and the separator. Rows without a check still go through the common
// expectations of the test.
INSTANTIATE_TEST_SUITE_P(
    Images, ConfigurationReadImages,
    ::testing::Values(
        ImageCase{"VoltageUnlinearized", nullptr, kBaseShown, false,
                  [](console::TForm1& w) {
                      EXPECT_EQ(w.Config.InputRangeCode, 0x34);
                      EXPECT_EQ(w.Config.InputTypeCode, 0x3A);
                      EXPECT_EQ(w.workArea().SplineCurveType, 16);
                      EXPECT_EQ(w.workArea().CharacteristicType, 16);
                      EXPECT_EQ(w.workArea().LinearizationSource, 0);
                      // The variable holds the rounded value that is shown, not the stored float.
                      // The same goes for the end: 0.8F is about 0.800000012, yet exactly 0.8L is
                      // expected.
                      EXPECT_EQ(w.Config.RangeStart, 0.123457L);
                      EXPECT_EQ(w.Config.RangeEnd, 0.8L);
                      EXPECT_EQ(w.Config.DampingTime, 2.0L);
                      EXPECT_EQ(w.Entry.LinearizationFileChosen, 1);  // only a file source clears it
                  }},
        ImageCase{"CommaLocale", nullptr,
                  {"0,123457", "0,8", "nelinearizováno", "nadproud", "2,0", "4", "V", "V", kBaseNote}, false,
                  nullptr, ','},
        ImageCase{"FileLinearized",
                  [](ConsoleOnSimulator& rig) {
                      // Source 4 makes the read fetch 16 bytes at 1024, and input type 0xFB leaves
                      // both unit labels empty instead of "V".
                      rig.sim.setEeprom(424, {0xFB, 16, 14, 4});
                      rig.setFloat(340, 80.0F);
                      rig.setFloat(344, 20.5F);
                      rig.setFloat(1024, 2.5F);
                      rig.setFloat(1028, -1.25F);
                      // Completes the 16 bytes of the file line. Only the two reals before them
                      // are compared, as C and D.
                      rig.sim.setEeprom(1032, {1, 2, 3, 4, 5, 6, 7, 8});
                  },
                  {"20.5", "80", "ze souboru", "nadproud", "2.0", "4", "", "", kBaseNote}, true,
                  [](console::TForm1& w) {
                      EXPECT_EQ(w.workArea().LinearizationSource, 4);
                      EXPECT_EQ(w.workArea().CharacteristicType, 14);
                      EXPECT_EQ(w.Entry.LinearizationFileChosen, 0);
                      EXPECT_EQ(w.workArea().FileLineInverse.C, 2.5L);
                      EXPECT_EQ(w.workArea().FileLineInverse.D, -1.25L);
                      EXPECT_EQ(w.Config.RangeStart, 20.5L);
                      EXPECT_EQ(w.Config.RangeEnd, 80.0L);
                  }},
        // The range is stored as the K voltages of -20 °C and 500 °C and shown in °C.
        ImageCase{"ThermocoupleK",
                  [](ConsoleOnSimulator& rig) {
                      rig.sim.setEeprom(424, {0x3A, 16, 1, 2});
                      // Curve 1 is the characteristic type set in the line above; the two must
                      // agree, or the search would run on another curve than the one that produced
                      // the voltage.
                      rig.setFloat(340, Sensor(1, 500));
                      rig.setFloat(344, Sensor(1, -20));
                  },
                  {"-20", "500", "linearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote}, false,
                  [](console::TForm1& w) {
                      EXPECT_EQ(w.Config.RangeStart, -20);
                      EXPECT_EQ(w.Config.RangeEnd, 500);
                      EXPECT_EQ(w.workArea().LinearizationSource, 2);
                      EXPECT_EQ(w.workArea().FitCurveType, 1);
                      EXPECT_EQ(w.workArea().FitState, 2);
                      EXPECT_EQ(w.workArea().FitMode, 1);
                      EXPECT_FALSE(w.workArea().SwapAxes);
                  }},
        // A range that starts below -50 °C reads back as stored, so that the next
        // write keeps it (the search used to start at -50 and gave -50 … 500).
        ImageCase{"ThermocoupleKFromMinus100",
                  [](ConsoleOnSimulator& rig) {
                      rig.sim.setEeprom(424, {0x3A, 16, 1, 2});
                      rig.setFloat(340, Sensor(1, 500));
                      rig.setFloat(344, Sensor(1, -100));
                  },
                  {"-100", "500", "linearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote}, false,
                  [](console::TForm1& w) {
                      // Exact equality is meant here: the search has to land on the whole degree,
                      // although the stored voltage was rounded to a float.
                      EXPECT_EQ(w.Config.RangeStart, -100);
                      EXPECT_EQ(w.Config.RangeEnd, 500);
                  }},
        // A range written for 100 °C reads back as 100 (a stop test on characteristic values would give 99.759).
        ImageCase{"ThermocoupleKAt100",
                  [](ConsoleOnSimulator& rig) {
                      rig.sim.setEeprom(424, {0x3A, 16, 1, 2});
                      rig.setFloat(340, Sensor(1, 100));
                      rig.setFloat(344, Sensor(1, 0));
                  },
                  {"0", "100", "linearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote}, false, nullptr},
        ImageCase{"Pt100",
                  [](ConsoleOnSimulator& rig) {
                      rig.sim.setEeprom(424, {0xFB, 16, 9, 1});
                      // The same path with curve 9 and source 1. The start of -35.5 shows that
                      // half degrees come back exactly as well.
                      rig.setFloat(340, Sensor(9, 150));
                      rig.setFloat(344, Sensor(9, -35.5L));
                  },
                  {"-35.5", "150", "linearizováno", "nadproud", "2.0", "4", "", "", kBaseNote}, false,
                  [](console::TForm1& w) {
                      EXPECT_EQ(w.workArea().CharacteristicType, 9);
                      EXPECT_EQ(w.workArea().LinearizationSource, 1);
                      EXPECT_EQ(w.Config.RangeStart, -35.5L);
                  }},
        // Identity with another spline type: converted without change, 15 digits.
        ImageCase{"IdentityOtherSplineType",
                  [](ConsoleOnSimulator& rig) {
                      // Spline type 1 differs from characteristic type 16, and that sends the
                      // range through the conversion, even though source 0 still gives
                      // "nelinearizováno".
                      rig.sim.setEeprom(424, {0x3A, 1, 16, 0});
                      rig.setFloat(340, -0.1F);
                      rig.setFloat(344, 12345.678F);
                  },
                  {"12345.677734", "-0.1", "nelinearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote}, false,
                  [](console::TForm1& w) { EXPECT_EQ(w.workArea().FitCurveType, 16); }},
        // The same stored value with equal spline types is shown with 10 digits.
        ImageCase{"StoredAsShownTenDigits",
                  [](ConsoleOnSimulator& rig) { rig.setFloat(344, 12345.678F); },
                  {"12345.67773", "0.8", "nelinearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote}, false,
                  nullptr},
        // No search interval for the square root: the range is shown as stored.
        ImageCase{"SquareRootShownAsStored",
                  [](ConsoleOnSimulator& rig) { rig.sim.setEeprom(424, {0x3A, 16, 15, 2}); },
                  {"0.123457", "0.8", "linearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote}, false,
                  nullptr},
        ImageCase{"UnknownCurveShownAsStored",
                  [](ConsoleOnSimulator& rig) { rig.sim.setEeprom(424, {0x3A, 16, 40, 2}); },
                  {"0.123457", "0.8", "linearizováno", "nadproud", "2.0", "4", "V", "V", kBaseNote}, false,
                  nullptr},
        ImageCase{"Firmware255",
                  [](ConsoleOnSimulator& rig) { rig.sim.setEeprom(262, {0xFF, 0x07}); },
                  {"0.123457", "0.8", "nelinearizováno", "nadproud", "2.0", "12", "V", "V", kBaseNote}, false,
                  nullptr},
        ImageCase{"FaultCurrent7",
                  [](ConsoleOnSimulator& rig) { rig.sim.setEeprom(400, {0x11, 0x07, 0x34, 0x02}); },
                  {"0.123457", "0.8", "nelinearizováno", "", "2.0", "4", "V", "V", kBaseNote}, false, nullptr},
        ImageCase{"FaultCurrentVyrazenDamping100",
                  [](ConsoleOnSimulator& rig) {
                      // Fault code 3 and a damping of 100, which is shown with one decimal like
                      // the 2.0 of the base image.
                      rig.sim.setEeprom(400, {0x11, 0x03, 0x34, 0x02});
                      rig.setFloat(363, 100.0F);
                  },
                  {"0.123457", "0.8", "nelinearizováno", "vyřazen", "100.0", "4", "V", "V", kBaseNote}, false,
                  nullptr},
        // An erased EEPROM: every byte 0xFF. The reals decode to -1.7014117E38,
        // which no 64-bit rounding holds: shown as they are; the codes are
        // unknown and change nothing.
        ImageCase{"ErasedEeprom", [](ConsoleOnSimulator& rig) { rig.sim.fillEeprom(0xFF); },
                  {"-1.701411733E38", "-1.701411733E38", "", "", "-170141173319264430000000000000000000000.0", "12",
                   kOldUnit, kOldUnit,
                   [] {
                       // 0xFF is a printable code in Windows-1250, so an erased note appears as
                       // sixty dots and not as an empty field.
                       std::string dots;
                       for (int i = 0; i < 60; ++i) dots += "˙";
                       return dots;
                   }()},
                  false,
                  [](console::TForm1& w) {
                      // Source 0xFF is not taken over, so the preset one remains. No file line is
                      // requested either, as the row leaves fileLine false.
                      EXPECT_EQ(w.workArea().LinearizationSource, kOldSource);
                      EXPECT_EQ(w.Config.InputRangeCode, 0xFF);
                      // This is -(2^24 - 1) * 2^103. Four 0xFF bytes would be NaN as an IEEE
                      // float, so the stored format must be decoded as its own to get a finite
                      // number.
                      EXPECT_EQ(w.Config.RangeStart, -170141173319264429905852091742258462720.0L);
                  }}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Failures -----------------------------------------------------------------

struct FailureCase {
    const char* label;
    // Called without a null check, so a row must supply it, unlike the image of an ImageCase.
    std::function<void(ConsoleOnSimulator&)> prepare;
    std::vector<Wire> wire;
    std::vector<int> progress;
    std::vector<std::string> messages;
    Shown shown;
};
void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.label; }

// The read empties its fields and sets Label14 to "0" before the first reply arrives. The unit
// labels and the note keep their old text until their own data is there.
const Shown kNothingShown{"", "", "", "", "", "0", kOldUnit, kOldUnit, kOldNote};

class ConfigurationReadFailures : public ConfigurationRead, public ::testing::WithParamInterface<FailureCase> {};

// A modal box held open while the read waits, with the program's own timings
// (1000 ms time-out, three attempts): an answered exchange stays answered, and
// a reply that never comes is still asked for three times and reported once.
class ReadWithABoxOpen : public ConfigurationRead {
protected:
    ReadWithABoxOpen() : ConfigurationRead(link::LinkTimings{}) {}

    // Presses "Přečíst z převodníku" with a box open for 3 s during the wait
    // for the damping time's reply.
    bool PressReadWithTheBoxOpen() {
        bool held = false;
        rig.whileWaitingFor(3, [&] {
            HoldModalBox(3000);
            held = true;
        });
        PressRead();
        return held;
    }
};

TEST_F(ReadWithABoxOpen, CompletesAsWithoutTheBox) {
    ASSERT_TRUE(PressReadWithTheBoxOpen());
    EXPECT_EQ(rig.wire(), ReadSequence());
    EXPECT_EQ(ShownBy(w), kBaseShown);
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(rig.progress, kCompleteProgress);
}

TEST_F(ReadWithABoxOpen, MissingReplyIsAskedForThreeTimesAndReportedOnce) {
    rig.dropRepliesTo(363);
    ASSERT_TRUE(PressReadWithTheBoxOpen());
    EXPECT_EQ(rig.wire(), ReadSequenceFailingAt(3));
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{kNoReply});
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
}

TEST_P(ConfigurationReadFailures, StopAtTheFirstFailedExchange) {
    const FailureCase& row = GetParam();
    row.prepare(rig);
    PressRead();
    EXPECT_EQ(rig.wire(), row.wire);
    EXPECT_EQ(rig.progress, row.progress);
    // The whole list is compared: three unanswered sends still lead to a single message.
    EXPECT_EQ(rig.dialogs().messages(), row.messages);
    // Fields filled before the failure keep their new values; there is no return to the state
    // before the press.
    EXPECT_EQ(ShownBy(w), row.shown);
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
}

// Takes the struct by value, so kBaseShown itself is not changed and a row names only the fields
// that differ.
Shown With(Shown s, std::function<void(Shown&)> change) {
    change(s);
    return s;
}

// NoteExchange fails at index 10, the read of 542, after 512 and 527 were answered. The old note
// is still expected, because the text is set only once all four parts are there.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConfigurationReadFailures,
    ::testing::Values(
        FailureCase{"NoTransducer", [](ConsoleOnSimulator& rig) { rig.dropRepliesWhen([](const auto&) { return true; }); },
                    ReadSequenceFailingAt(0), {0}, {kNoReply}, kNothingShown},
        FailureCase{"PortCannotBeOpened",
                    [](ConsoleOnSimulator& rig) { rig.fixture->settings.setValue("Ports/Com1", "/dev/kr3-no-such-port"); },
                    {}, {0}, {"Není možno inicializovat COM1"}, kNothingShown},
        FailureCase{"RangeExchange", [](ConsoleOnSimulator& rig) { rig.dropRepliesTo(340); },
                    ReadSequenceFailingAt(6), {0, 12, 25, 38, 50, 62}, {kNoReply},
                    With(kBaseShown, [](Shown& s) { s.pocatek = s.konec = ""; s.note = kOldNote; })},
        FailureCase{"FileLineExchange",
                    [](ConsoleOnSimulator& rig) {
                        rig.sim.setEeprom(424, {0xFB, 16, 14, 4});
                        rig.dropRepliesTo(1024);
                    },
                    ReadSequenceFailingAt(7, true), {0, 12, 25, 38, 50, 62}, {kNoReply},
                    With(kBaseShown, [](Shown& s) {
                        // The range itself was received, but it stays empty: with a file source it
                        // is shown only after the file line has arrived too. The progress stops at
                        // 62 for the same reason.
                        s.pocatek = s.konec = "";
                        s.linearizace = "ze souboru";
                        s.label8 = s.label9 = "";
                        s.note = kOldNote;
                    })},
        FailureCase{"NoteExchange", [](ConsoleOnSimulator& rig) { rig.dropRepliesTo(542); },
                    ReadSequenceFailingAt(10), {0, 12, 25, 38, 50, 62, 75, 88}, {kNoReply},
                    With(kBaseShown, [](Shown& s) { s.note = kOldNote; })},
        // A reply rejected at its check byte is not repeated: one message and the read stops.
        FailureCase{"DampingReplyRejected",
                    [](ConsoleOnSimulator& rig) {
                        // Address 363 has index 3, so three exchanges succeed before it. The
                        // single attempt in the expected wire is what distinguishes a rejected
                        // reply from a missing one.
                        rig.sim.injectFaultWhen([](const sim::Exchange& e) { return e.address == 363; },
                                                sim::Fault::WrongCheckByte);
                    },
                    ReadSequenceFailingAt(3, false, 1), {0, 12, 25}, {link::kRejectedReplyText},
                    {"", "", "", "nadproud", "", "4", kOldUnit, kOldUnit, kOldNote}}),
    [](const auto& info) { return std::string(info.param.label); });

// An error raised inside a step (here by the operator dialog that shows the
// link's message) ends the read with Precist enabled again, and the next read
// works.
TEST_F(ConfigurationRead, AnExceptionInsideAStepLeavesPrecistEnabled) {
    rig.dropRepliesTo(400);
    // Turns the link's message into an exception, which then leaves the read from inside its
    // second exchange.
    rig.dialogs().onDialog = [](const platform::ScriptedDialogs::Event&) { throw std::runtime_error("dialog"); };
    rig.clearRecords();
    // The handler is called directly, since Qt does not support exceptions passing through its
    // signal delivery, as they would after click().
    EXPECT_THROW(w.PrecistClick(), std::runtime_error);
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
    EXPECT_EQ(rig.progress, (std::vector<int>{0}));

    // Removed so that a message in the second read would be recorded rather than thrown.
    rig.dialogs().onDialog = nullptr;
    rig.sim.clearFaults();
    PressRead();
    EXPECT_EQ(rig.wire(), ReadSequence());
    EXPECT_EQ(ShownBy(w), kBaseShown);
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
}

// --- A second sequence while the read waits -----------------------------------

struct NestedCase {
    const char* label;
    // Counted from 0 in the order of ReadSequence: 0 is the firmware at 262, 3 the damping at 363,
    // 6 the range at 340 and 9 the second note part at 527.
    int send;           // the read's exchange during whose wait the operator acts
    bool writeNote;     // "Uložit" instead of "Přečíst"
};
void PrintTo(const NestedCase& row, std::ostream* os) { *os << row.label; }

class ConfigurationReadWithNotePressed : public ConfigurationRead,
                                         public ::testing::WithParamInterface<NestedCase> {};

// The note's buttons stay live while the read waits. A press is refused by the
// link (LinkError 1, no message, nothing sent), the note sequence ends at once
// with its button enabled, and the read completes as if nothing had happened:
// the same exchanges, fields and progress positions.
TEST_P(ConfigurationReadWithNotePressed, TheReadCompletesUnharmed) {
    const NestedCase& row = GetParam();
    const std::vector<uint8_t> noteBefore = rig.sim.eeprom(512, 60);
    bool pressed = false;
    uint8_t nestedLinkError = 0;
    bool nestedButtonEnabledAfter = false;
    bool linkBusy = false;
    rig.clearRecords();
    // The callback runs inside the click below, while the read waits for its reply. It only stores
    // what it sees; the checks follow afterwards, because an ASSERT in here would leave just the
    // lambda.
    rig.whileWaitingFor(row.send, [&] {
        QPushButton* button = row.writeNote ? w.Konf.Uloz_Pozn : w.Konf.Prec_Pozn;
        linkBusy = rig.link().exchangeInProgress();
        pressed = button->isEnabled();
        // The refused write must not reach the EEPROM, and the continuing read must replace this
        // text with the stored note.
        if (row.writeNote) w.Konf.EditUzPozn->setText(QStringLiteral("přepsáno"));
        button->click();
        // Taken right after the click, before the interrupted read goes on and its later exchanges
        // can change the value.
        nestedLinkError = rig.link().LinkError;
        nestedButtonEnabledAfter = button->isEnabled();
    });
    w.Konf.Precist->click();
    ProcessEvents();

    // Fails both when the callback did not run and when the button was disabled; in either case
    // the expectations below would prove nothing.
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(linkBusy);
    EXPECT_EQ(nestedLinkError, 1);
    EXPECT_TRUE(nestedButtonEnabledAfter);
    EXPECT_EQ(rig.wire(), ReadSequence());
    EXPECT_TRUE(rig.allRequestsValid());
    // A nested note sequence that touched the shared progress bar would add positions to this
    // list.
    EXPECT_EQ(rig.progress, kCompleteProgress);
    EXPECT_EQ(ShownBy(w), kBaseShown);
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(rig.sim.eeprom(512, 60), noteBefore);
    EXPECT_EQ(w.Note.NoteProgressShown, 0);
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Nested, ConfigurationReadWithNotePressed,
                         ::testing::Values(NestedCase{"NoteReadDuringTheFirmwareRead", 0, false},
                                           NestedCase{"NoteReadDuringTheRangeRead", 6, false},
                                           NestedCase{"NoteReadDuringTheReadsOwnNoteRead", 9, false},
                                           NestedCase{"NoteWriteDuringTheDampingRead", 3, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The other way round: "Přečíst z převodníku" pressed while the note's own
// read waits leaves the configuration fields and the note's progress alone.
TEST_F(ConfigurationRead, ReadPressedWhileTheNoteReadWaits) {
    bool linkBusy = false;
    rig.clearRecords();
    // Send 1 is the second of the note's four parts, at 527, so the press falls in the middle of
    // the sequence.
    rig.whileWaitingFor(1, [&] {
        linkBusy = rig.link().exchangeInProgress();
        w.Konf.Precist->click();
    });
    w.Konf.Prec_Pozn->click();
    ProcessEvents();

    EXPECT_TRUE(linkBusy);
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{Read(512, 15), Read(527, 15), Read(542, 15), Read(557, 15)}));
    // The note's own read moves the bar by a quarter for each part. A position from the
    // configuration read, such as 12, would show that it had started.
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(w.Konf.EditUzPozn->text().toStdString(), kBaseNote);
    // The refused read must return before it empties the fields, unlike one whose first exchange
    // fails, after which Pocatek is blank.
    EXPECT_EQ(w.Konf.Pocatek->text().toStdString(), "0.5");
    EXPECT_EQ(w.Konf.Tlumeni->text().toStdString(), "9.9");
    EXPECT_TRUE(rig.dialogs().messages().empty());
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
    EXPECT_TRUE(w.Konf.Prec_Pozn->isEnabled());
}

}  // namespace
}  // namespace kr3::test
