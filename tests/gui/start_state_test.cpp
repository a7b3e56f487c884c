// The program as the operator finds it after start-up.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/radio_group.h"
#include "support/program_fixture.h"
#include "support/scripted_serial_port.h"

namespace kr3::test {
namespace {

// Checks the state in which a freshly started program meets the operator, before any input:
// window, captions, lists, file dialogs, accessible names, tab order and accelerators. The
// StartState tests share a fixture that starts the program on a scripted port and shows the main
// window; widgets are then reached through the window's members or by object name. The port choice
// restored from the settings has its own parameterised test, because there the stored value must
// be in place before the start. Both routes also check that starting alone raises no dialog and
// makes no call on the port.
QStringList items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// Each test gets its own program and port, so a focus change or page switch in one test cannot
// leak into the next.
class StartState : public ::testing::Test {
protected:
    void SetUp() override {
        app.start(port);
        // A fatal failure in SetUp keeps the test body from running, so the visibility and focus
        // checks never work on a window that was not shown.
        ASSERT_TRUE(app.showMainWindow());
    }

    // Looks a widget up by object name and type. A miss is recorded as a non-fatal failure and
    // returned as null, so a caller that goes on after a miss must test the pointer before using
    // it.
    template <class T>
    T* child(const char* name) {
        T* found = FindChild<T>(&app.form1(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The port is declared before the program that is started on it. Members are destroyed in
    // reverse order, so the port outlives the program; swapping the two lines would turn that
    // round.
    ScriptedSerialPort port;
    ProgramFixture app;
};

TEST_F(StartState, WindowTabsAndBrand) {
    console::TForm1& w = app.form1();
    EXPECT_EQ(w.objectName(), "Form1");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovládací program VELNOR - KR3"));
    EXPECT_EQ(w.size(), QSize(768, 568));

    QTabWidget* tabs = child<QTabWidget>("PageControl1");
    ASSERT_NE(tabs, nullptr);
    // Fatal, because the loop below indexes both the pages and the table with 0 to 3.
    ASSERT_EQ(tabs->count(), 4);
    const std::vector<std::pair<const char*, QString>> pages{
        {"TabSheet1", QStringLiteral("Konfigurace")},
        {"TabSheet2", QStringLiteral("Kalibrace")},
        {"TabSheet3", QStringLiteral("Komunikace")},
        {"TabSheet4", QStringLiteral("Relé")},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), pages[i].first);
        EXPECT_EQ(tabs->tabText(i), pages[i].second);
    }
    // The first page has to be in front for the visibility checks further down: Qt reports a
    // widget as visible only when its ancestors are shown too, and a page behind another one is
    // hidden.
    EXPECT_EQ(tabs->currentWidget(), w.TabSheet1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tabs->tabBar()->isTabVisible(i)) << i;
    // "Relé" is built but out of reach.
    EXPECT_FALSE(tabs->tabBar()->isTabVisible(3));
    // Hidden and disabled are separate states in Qt, for the tab as well as for the page widget,
    // so each is checked on its own.
    EXPECT_FALSE(tabs->isTabEnabled(3));
    EXPECT_FALSE(w.TabSheet4->isEnabled());

    EXPECT_TRUE(w.Konf.IMAGE1->isVisible());
    ASSERT_FALSE(w.Konf.IMAGE1->pixmap().isNull());
    EXPECT_EQ(w.Konf.IMAGE1->size(), QSize(105, 33));
    EXPECT_TRUE(w.Konf.Label5->isVisible());
    EXPECT_FALSE(w.Konf.Label5->text().isEmpty());
    EXPECT_TRUE(w.Konf.Label23->isVisible());
    EXPECT_FALSE(w.Konf.Firma->isVisible());
    for (QPushButton* brand : {w.Konf.ButtonVL, w.Konf.ButtonQK}) {
        EXPECT_FALSE(brand->isVisible()) << brand->objectName().toStdString();
        EXPECT_FALSE(brand->isEnabled()) << brand->objectName().toStdString();
    }
    for (QLabel* firmware : {w.Konf.Label13, w.Konf.Label14}) {
        EXPECT_FALSE(firmware->isVisible());
        EXPECT_FALSE(firmware->isEnabled());
    }

    // Both limits have an exact binary representation, so comparing them for equality needs no
    // tolerance.
    EXPECT_EQ(w.Entry.AllowedLow, -0.5L);
    EXPECT_EQ(w.Entry.AllowedHigh, 1.0L);
    EXPECT_EQ(w.BrandVL, 1);
    EXPECT_EQ(w.BrandQK, 0);
}

// Every caption and start text of the visible tabs and of the relay tab.
TEST_F(StartState, CaptionsAndStartTexts) {
    // The texts are compared character by character, including missing accents and the "&" that
    // marks an accelerator. A QString() row means the widget must show nothing, as Qt treats a
    // null and an empty string as equal.
    const std::vector<std::pair<const char*, QString>> texts{
        {"Konfigurace", QStringLiteral("Konfigurace")},
        {"Label2", QStringLiteral("Vstup")},
        {"Label3", QStringLiteral("Napětí (max. rozsah -0.5 ... +1 V)")},
        {"Label15", QStringLiteral("Linearizace")},
        {"Label4", QStringLiteral("Měřicí rozsah")},
        {"Label6", QStringLiteral("Počátek")},
        {"Label8", QStringLiteral("V")},
        {"Label7", QStringLiteral("Konec")},
        {"Label9", QStringLiteral("V")},
        {"Label16", QStringLiteral("Tlumení")},
        {"Label17", QStringLiteral("s")},
        {"Label1", QStringLiteral("Chybový proud")},
        {"Poslat", QStringLiteral("&Uložit vše do převodníku")},
        {"Precist", QStringLiteral("&Přečíst z převodníku")},
        {"Label12", QStringLiteral("Konfigurace ze souboru")},
        {"Ulosoub", QStringLiteral("Uložit")},
        {"ctisoub", QStringLiteral("Přečíst")},
        {"Label10", QStringLiteral("Naměřená hodnota")},
        {"Label11", QStringLiteral("V")},
        {"ButMeas", QStringLiteral("Změřit")},
        {"Label43", QStringLiteral("Uživatelská poznámka")},
        {"Prec_Pozn", QStringLiteral("Přečíst")},
        {"Uloz_Pozn", QStringLiteral("Uložit")},
        {"Label13", QStringLiteral("č. firmware")},
        {"Label14", QStringLiteral("0")},
        {"Firma", QStringLiteral("QUORVEL")},
        {"Label23", QStringLiteral("verze 4.2")},
        {"ButtonVL", QStringLiteral("VL")},
        {"ButtonQK", QStringLiteral("QK")},
        {"Pocatek", QString()},
        {"Konec", QString()},
        {"Tlumeni", QStringLiteral("1")},
        {"ZoZmHodn", QString()},
        {"EditUzPozn", QString()},
        // "Kalibrace"
        {"Kalibrace", QStringLiteral("Kalibrace")},
        {"EdCalLow", QStringLiteral("4.01")},
        {"EdCalHigh", QStringLiteral("7")},
        {"EdMeasLowVal", QString()},
        {"EdMeasHighVal", QString()},
        {"EdLowLim", QStringLiteral("0")},
        {"EdHighLim", QStringLiteral("14")},
        {"EdLowLimV", QString()},
        {"EdHighLimV", QString()},
        {"ButMeasLowCal", QStringLiteral("Změřit dolní bod")},
        {"ButMeasHighCal", QStringLiteral("Změřit horní bod")},
        {"ButAcount", QStringLiteral("Přepočítat dolní a horní mez")},
        {"Button1", QStringLiteral("Uložit do převodníku")},
        {"LabelCalLow", QStringLiteral("Dolni bod kalibrace")},
        {"LabelCalHigh", QStringLiteral("Horni bod kalibrace")},
        {"LabelCalLowExample", QStringLiteral("(např. 4.01)")},
        {"LabelCalHighExample", QStringLiteral("(např. 7)")},
        {"LabelMeasLowExample", QStringLiteral("(např. 0.171)")},
        {"LabelMeasHighExample", QStringLiteral("(např. -0.01)")},
        {"LabelLowLimV", QStringLiteral("Dolní mez")},
        {"LabelHighLimVHint", QStringLiteral("(přepočítáno)")},
        // "Relé"
        {"PovolKompar1", QStringLiteral("Povolení mezního komparátoru 1")},
        {"PovolKompar2", QStringLiteral("Povolení mezního komparátoru 2")},
        {"EMezsep1", QString()},
        {"EMezroz1", QString()},
        {"EZpoSep1", QStringLiteral("0")},
        {"EZpoRoz1", QStringLiteral("0")},
        {"EMezsep2", QString()},
        {"EMezroz2", QString()},
        {"Ezposep2", QStringLiteral("0")},
        {"Ezporoz2", QStringLiteral("0")},
        {"Preckomp1", QStringLiteral("Přečíst")},
        {"Ulozkomp1", QStringLiteral("Uložit")},
        {"Preckomp2", QStringLiteral("Přečíst")},
        {"Ulozkomp2", QStringLiteral("Uložit")},
        {"LabelRezim1", QStringLiteral("Režim relé 1")},
        {"LabelRezim2", QStringLiteral("Režim relé 2")},
    };
    for (const auto& [name, text] : texts) {
        QWidget* w = child<QWidget>(name);
        // The lookup has already recorded the failure, so skipping the row lets the remaining
        // captions still be checked.
        if (!w) continue;
        QString shown;
        // QWidget itself has no text, so the widget is tried as label, edit and button in turn.
        // The last branch must fail explicitly: for any other type the text stays empty, and a row
        // that expects an empty text would otherwise pass.
        if (auto* label = qobject_cast<QLabel*>(w)) shown = label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) shown = edit->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) shown = button->text();
        else ADD_FAILURE() << name << " is no label, edit or button";
        EXPECT_EQ(shown, text) << name;
    }
    EXPECT_EQ(app.form1().Kal.CalPointsGroup->title(), QStringLiteral("Kalibrační body"));
    EXPECT_EQ(app.form1().Kal.CalRangeGroup->title(), QStringLiteral("Měřicí rozsah"));
    EXPECT_EQ(app.form1().Rele.Komparator1->title(), QStringLiteral("Mezní komparátor 1"));
    EXPECT_EQ(app.form1().Rele.Komparator2->title(), QStringLiteral("Mezní komparátor 2"));
    EXPECT_EQ(app.form1().Konf.EditUzPozn->maxLength(), 60);
    // Only the Tab bit of the policy is tested. The display field may still accept focus by a
    // click, but Tab must pass over it.
    EXPECT_EQ(app.form1().Konf.ZoZmHodn->focusPolicy() & Qt::TabFocus, 0);
}

TEST_F(StartState, ComboBoxes) {
    // The shown text is listed apart from the items because an editable box can show a text that
    // is not in its list: the first row shows nothing although two items are on offer. A
    // visibleItems of -1 means that the list height is not checked for that box.
    const struct {
        const char* name;
        QString text;
        QStringList items;
        int visibleItems;
    } combos[] = {
        {"Linearizace", QString(), {QStringLiteral("nelinearizováno"), QStringLiteral("ze souboru")}, 4},
        {"ChybProud", QStringLiteral("nadproud"),
         {QStringLiteral("nadproud"), QStringLiteral("podproud"), QStringLiteral("vyřazen")}, 3},
        {"RezimRele1", QStringLiteral("HYSTEREZE"), {QStringLiteral("HYSTEREZE"), QStringLiteral("OKNO")}, -1},
        {"RezimRele2", QStringLiteral("HYSTEREZE"), {QStringLiteral("HYSTEREZE"), QStringLiteral("OKNO")}, -1},
    };
    for (const auto& c : combos) {
        auto* combo = child<QComboBox>(c.name);
        if (!combo) continue;
        EXPECT_EQ(combo->currentText(), c.text) << c.name;
        EXPECT_EQ(items(combo), c.items) << c.name;
        EXPECT_TRUE(combo->isEditable()) << c.name;
        if (c.visibleItems > 0) {
            // This is an upper limit on the rows of the opened list, not the number of items, so 4
            // is valid for a box with two items.
            EXPECT_EQ(combo->maxVisibleItems(), c.visibleItems) << c.name;
        }
    }
}

TEST_F(StartState, PortChoiceProgressBarsAndTransferLabels) {
    console::TForm1& w = app.form1();
    EXPECT_EQ(w.Kom.SetCom->title(), QStringLiteral("Nast.  COM"));
    ASSERT_EQ(w.Kom.SetCom->count(), 8);
    // Indexes count from 0 and port names from 1: button 0 reads "COM1" and button 7 reads "COM8".
    for (int i = 0; i < 8; ++i) EXPECT_EQ(w.Kom.SetCom->button(i)->text(), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(w.Kom.SetCom->itemIndex(), 0);
    EXPECT_EQ(w.Kom.SetCom->parentWidget(), w.TabSheet3);

    for (QProgressBar* bar : {w.Prenos, w.Transfer1}) {
        // As children of the window rather than of a page, the bars stay in view whichever tab is
        // in front.
        EXPECT_EQ(bar->parentWidget(), &w) << "outside the tabs";
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(bar->isVisible());
    }
    // The small bar lies on the page strip just right of each "Přenos" label.
    for (QLabel* label : {w.Konf.LabelPrenos1, w.Kal.LabelPrenos2, w.Rele.LabelPrenos4}) EXPECT_EQ(label->text(), QStringLiteral("Přenos"));
    EXPECT_EQ(w.Konf.LabelPrenos1->parentWidget(), w.TabSheet1);
    EXPECT_EQ(w.Kal.LabelPrenos2->parentWidget(), w.TabSheet2);
    EXPECT_EQ(w.Rele.LabelPrenos4->parentWidget(), w.TabSheet4);
    // The label's position is relative to its page, while the bars' geometry is relative to the
    // window. Mapping the label into window coordinates makes the rectangles comparable.
    const QRect label(w.Konf.LabelPrenos1->mapTo(&w, QPoint(0, 0)), w.Konf.LabelPrenos1->size());
    // QRect::right() is the last column inside the rectangle, left + width - 1. A label at 100
    // with a width of 40 ends at 139, so the bar must start at 140 or later.
    EXPECT_GT(w.Transfer1->geometry().left(), label.right());
    EXPECT_LT(w.Prenos->geometry().right(), label.left());
    // The rectangle covers the full window width at the label's height, so the test is for
    // vertical overlap alone; the horizontal position was settled by the two lines above.
    EXPECT_TRUE(w.Transfer1->geometry().intersects(QRect(0, label.top(), w.width(), label.height())));
}

TEST_F(StartState, FileDialogsStartInTheBrandsFolders) {
    console::TForm1& w = app.form1();
    EXPECT_EQ(w.OpenDialog1.title, "Linearizační soubor");
    EXPECT_EQ(w.OpenDialog1.filter, "*.txt|*.txt|*.*|*.*");
    EXPECT_EQ(w.OpenDialog2.title, "");
    EXPECT_EQ(w.OpenDialog2.filter, "");
    EXPECT_EQ(w.SaveDialog1.filter, "*.txt|*.txt|*.*|*.*");
    EXPECT_EQ(w.SaveDialog1.defaultExtension, "txt");
    EXPECT_FALSE(w.SaveDialog1.confirmOverwrite);
    // The expected folders are built from the home directory at run time, so the test does not
    // depend on the account it runs under.
    const std::string home = QDir::homePath().toStdString();
    EXPECT_EQ(w.OpenDialog1.initialFolder, home + "/velnor_kr3/linearizace");
    EXPECT_EQ(w.OpenDialog2.initialFolder, home + "/velnor_kr3/konfigurace");
    EXPECT_EQ(w.SaveDialog1.initialFolder, home + "/velnor_kr3/konfigurace");
}

TEST_F(StartState, OtherWindowsHiddenNothingAskedNothingOpened) {
    // Lets work queued during the start run first; a window or question that appears only from the
    // event loop would otherwise be missed.
    ProcessEvents();
    EXPECT_FALSE(app.form5().isVisible());
    EXPECT_EQ(app.form5().windowTitle(), QStringLiteral("Informace"));
    EXPECT_FALSE(app.form4().isVisible());
    EXPECT_TRUE(app.dialogs.events().empty());
    EXPECT_TRUE(port.calls().empty()) << "no port is opened at start";
    EXPECT_EQ(app.form2().PortOpen, 0);
    EXPECT_EQ(app.form2().PortChanged, 0);
    // Compares addresses: the main window must refer to the very windows the fixture hands out,
    // not to other instances.
    EXPECT_EQ(app.form1().Form2, &app.form2());
    EXPECT_EQ(app.form1().Form5, &app.form5());
}

// Assistive technology names each field by its label.
TEST_F(StartState, FieldsAreNamedByTheirLabels) {
    // The names need not be unique: both measured-voltage edits carry the same one.
    const std::vector<std::pair<const char*, QString>> fields{
        {"Pocatek", QStringLiteral("Počátek")},
        {"Konec", QStringLiteral("Konec")},
        {"Tlumeni", QStringLiteral("Tlumení")},
        {"ChybProud", QStringLiteral("Chybový proud")},
        {"Linearizace", QStringLiteral("Linearizace")},
        {"EditUzPozn", QStringLiteral("Uživatelská poznámka")},
        {"ZoZmHodn", QStringLiteral("Naměřená hodnota")},
        {"EdCalLow", QStringLiteral("Dolni bod kalibrace")},
        {"EdCalHigh", QStringLiteral("Horni bod kalibrace")},
        {"EdMeasLowVal", QStringLiteral("Změřené napětí")},
        {"EdMeasHighVal", QStringLiteral("Změřené napětí")},
        {"EdLowLim", QStringLiteral("Dolní mez rozsahu")},
        {"EdHighLim", QStringLiteral("Horní mez rozsahu")},
        {"EdLowLimV", QStringLiteral("Dolní mez")},
        {"EdHighLimV", QStringLiteral("Horní mez")},
        {"EMezsep1", QStringLiteral("Mez sepnutí")},
        {"EZpoRoz1", QStringLiteral("rozepnutí")},
        {"RezimRele2", QStringLiteral("Režim relé 2")},
    };
    for (const auto& [name, label] : fields) {
        QWidget* field = child<QWidget>(name);
        if (!field) continue;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(access, nullptr) << name;
        QStringList labelledBy;
        // The relation filter returns the objects that label this field, each paired with its
        // relation flags. Only their names are collected, in the order Qt reports them, which the
        // check of the first entry relies on.
        for (const auto& [other, relation] : access->relations(QAccessible::Label))
            labelledBy << other->text(QAccessible::Name);
        // The field's own label first; a group box may label it as well.
        ASSERT_FALSE(labelledBy.isEmpty()) << name;
        EXPECT_EQ(labelledBy.front(), label) << name;
        // Every control is named by its label: a choice box too, which
        // assistive technology would otherwise call by the item it shows
        // ("nadproud" instead of "Chybový proud").
        EXPECT_EQ(access->text(QAccessible::Name), label) << name;
    }
}

// Tab walks the "Konfigurace" tab in the order of its layout, passing the
// display field by.
TEST_F(StartState, TabOrderFollowsTheLayout) {
    console::TForm1& w = app.form1();
    const std::vector<QWidget*> konfigurace{w.Konf.Linearizace, w.Konf.Pocatek, w.Konf.Konec,  w.Konf.Tlumeni,    w.Konf.ChybProud,
                                            w.Konf.Precist,     w.Konf.Poslat,  w.Konf.Ulosoub, w.Konf.ctisoub,   w.Konf.ButMeas,
                                            w.Konf.EditUzPozn,  w.Konf.Prec_Pozn, w.Konf.Uloz_Pozn};
    // Gives the walk a known starting point. Each Tab then continues from wherever the focus
    // really is, so one field out of order usually makes the later steps fail as well; the first
    // failure is the one to read.
    ASSERT_TRUE(ClickInto(konfigurace.front()));
    for (size_t i = 1; i < konfigurace.size(); ++i) {
        // Leaving a field with an exit handler runs that handler on the untouched start text. One
        // that put the focus back would stop the walk here, so the start texts, empty ones
        // included, have to let the operator pass.
        PressTab();
        EXPECT_EQ(QApplication::focusWidget(), konfigurace[i])
            << "after " << konfigurace[i - 1]->objectName().toStdString();
    }

    // The second page must be in front, with its events handled, before its first field can be
    // clicked.
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    ProcessEvents();
    const std::vector<QWidget*> kalibrace{w.Kal.EdCalLow,  w.Kal.EdMeasLowVal, w.Kal.ButMeasLowCal, w.Kal.EdCalHigh,
                                          w.Kal.EdMeasHighVal, w.Kal.ButMeasHighCal, w.Kal.EdLowLim,  w.Kal.EdHighLim,
                                          w.Kal.ButAcount, w.Kal.EdLowLimV, w.Kal.EdHighLimV, w.Kal.Button1};
    ASSERT_TRUE(ClickInto(kalibrace.front()));
    for (size_t i = 1; i < kalibrace.size(); ++i) {
        PressTab();
        EXPECT_EQ(QApplication::focusWidget(), kalibrace[i])
            << "after " << kalibrace[i - 1]->objectName().toStdString();
    }
}

TEST_F(StartState, AcceleratorsOfTheTransducerButtons) {
    console::TForm1& w = app.form1();
    // Qt derives Alt plus the marked letter from the "&" in a caption, so rewording "&Přečíst z
    // převodníku" or "&Uložit vše do převodníku" can change these keys.
    EXPECT_EQ(w.Konf.Precist->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
    EXPECT_EQ(w.Konf.Poslat->shortcut(), QKeySequence(Qt::ALT | Qt::Key_U));
    // The keys reach the buttons as they reach them from the keyboard (a button
    // shows itself pressed and clicks a moment later).
    ASSERT_TRUE(ClickInto(w.Konf.Pocatek));
    for (QPushButton* button : {w.Konf.Precist, w.Konf.Poslat}) {
        // Shows that the pressed state seen after the shortcut was caused by it and was not there
        // before.
        ASSERT_FALSE(button->isDown());
        PressShortcut(w, button->shortcut());
        EXPECT_TRUE(button->isDown()) << button->objectName().toStdString();
        button->setDown(false);
    }
    // No other control of the tab claims either key.
    for (QAbstractButton* b : w.TabSheet1->findChildren<QAbstractButton*>()) {
        if (b == w.Konf.Precist || b == w.Konf.Poslat) continue;
        // Two controls sharing a key make the shortcut ambiguous, and Qt then does not click
        // either button. Buttons without a shortcut have an empty key sequence, which differs from
        // both.
        EXPECT_NE(b->shortcut(), w.Konf.Precist->shortcut()) << b->objectName().toStdString();
        EXPECT_NE(b->shortcut(), w.Konf.Poslat->shortcut()) << b->objectName().toStdString();
    }
}

// The registry value "ComPort" at start: only the exact names select a port;
// it is read, never written.
struct KeptPort {
    // No value means that the entry is missing from the settings, which is a different case from
    // an entry holding an empty string.
    std::optional<std::string> value;
    // Expected position in the port choice, counted from 0: "Com5" gives 4. A missing or
    // unrecognised value gives 0, the same as "Com1".
    int index;
};

// Not built on StartState, whose SetUp has already started the program by the time a test body
// could store a value.
class KeptPortAtStart : public ::testing::TestWithParam<KeptPort> {};

TEST_P(KeptPortAtStart, SelectsThePortChoice) {
    ScriptedSerialPort port;
    ProgramFixture app;
    if (GetParam().value) app.settings.setValue("ComPort", *GetParam().value);
    // Taken after the test's own setValue, so that only writes made by the program's start are
    // counted.
    const int writesBefore = app.settings.writeCount();
    app.start(port);
    EXPECT_EQ(app.form1().Kom.SetCom->itemIndex(), GetParam().index);
    EXPECT_EQ(app.form1().selectedPortIndex(), GetParam().index);
    EXPECT_EQ(app.settings.writeCount(), writesBefore) << "read only";
    // With the entry missing at first, this also shows that the start does not store a default in
    // its place.
    EXPECT_EQ(app.settings.value("ComPort"), GetParam().value);
    EXPECT_EQ(app.form2().PortChanged, 0) << "a choice made at start is not the operator's";
    EXPECT_TRUE(app.dialogs.events().empty());
    EXPECT_TRUE(port.calls().empty());
}

// "Com1" cannot be told from the fallback by its result, so "Com5" and "Com8" are the cases that
// prove a stored name is used. The others differ in case, by a trailing space, or lie just outside
// 1 to 8.
INSTANTIATE_TEST_SUITE_P(Values, KeptPortAtStart,
                         ::testing::Values(KeptPort{"Com5", 4}, KeptPort{"Com1", 0}, KeptPort{"Com8", 7},
                                           KeptPort{"com5", 0}, KeptPort{"COM5", 0}, KeptPort{"Com9", 0},
                                           KeptPort{"Com0", 0}, KeptPort{"Com5 ", 0}, KeptPort{"", 0},
                                           KeptPort{std::nullopt, 0}),
                         [](const ::testing::TestParamInfo<KeptPort>& info) {
                             // The missing case must return before the value is dereferenced
                             // below.
                             if (!info.param.value) return std::string("missing");
                             if (info.param.value->empty()) return std::string("empty");
                             std::string name;
                             // Test names may hold only letters, digits and underscores and must
                             // be unique. "Com5 " becomes "Com5__0", which stays apart from
                             // "Com5_4". The cast is needed because isalnum is undefined for
                             // negative char values.
                             for (char c : *info.param.value) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace kr3::test
