// The user note: 60 Windows-1250 characters in the transducer's EEPROM, shown
// in EditUzPozn, written in three pieces of 20 and read in four of 15.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <stdexcept>

#include "configuration_console/main_window.h"
#include "configuration_console/sequence_guard.h"
#include "configuration_console/user_note_text.h"
#include "platform/text_1250.h"
#include "transducer_link/memory_map.h"

namespace kr3::console {

namespace {

namespace ee = link::eeprom;

constexpr std::array<int, ee::kUserNoteWriteFrames> kWriteProgress{33, 67, 100};
constexpr std::array<int, ee::kUserNoteReadFrames> kReadProgress{25, 50, 75, 100};

constexpr const char* kNoteTooLongText = "Poznámku nelze uložit: je delší než 60 znaků.";

// A note button's own transfer moves the progress bar from 0. While another
// sequence waits for the transducer the link refuses this one's exchanges
// anyway, and the bar and the flag stay with the sequence that is waiting.
void BeginNoteTransfer(TForm1& form) {
    if (form.transducerBusy()) return;
    form.Prenos->setValue(0);
    form.Note.NoteProgressShown = 1;
}

}  // namespace

uint8_t TForm1::str1ToZnak(const std::string& oneCharacter) {
    const std::optional<std::string> code = platform::EncodeWindows1250(oneCharacter);
    // The write checks every character before it sends anything; a character
    // without a code reaching this point would be a fault of the caller.
    if (!code || code->size() != 1) throw std::invalid_argument("no Windows-1250 code for '" + oneCharacter + "'");
    return static_cast<uint8_t>((*code)[0]);
}

void TForm1::zapis_uz_pozn() {
    if (!Form2) return;
    link::TransducerLink& transducer = *Form2;
    const link::SequenceOnOnePort onePort(transducer);
    // TxData belongs to the exchange that is waiting, if any: the link would
    // refuse this request, so the note does not fill it either.
    if (transducer.exchangeInProgress()) {
        transducer.LinkError = 1;
        return;
    }

    // Refused as a whole before anything is written: a replaced character
    // would reach the transducer as something the operator never typed.
    // Composed first: an accent pasted as a combining mark belongs to its letter,
    // which has a code of its own.
    const std::string text = Konf.EditUzPozn->text().normalized(QString::NormalizationForm_C).toStdString();
    if (const std::optional<std::string> refused = FirstCharacterWithoutCode(text)) {
        dialogs_.showMessage(NoteCharacterRefusedText(*refused));
        transducer.LinkError = 1;
        return;
    }
    const std::optional<std::vector<std::string>> characters = NoteCharactersToWrite(text);
    if (!characters) {
        dialogs_.showMessage(kNoteTooLongText);
        transducer.LinkError = 1;
        return;
    }

    for (int piece = 0; piece < ee::kUserNoteWriteFrames; ++piece) {
        const link::Frame frame = ee::UserNoteWrite(piece);
        for (int j = 0; j < frame.length; ++j) {
            const size_t character = static_cast<size_t>(piece) * frame.length + static_cast<size_t>(j);
            transducer.TxData[static_cast<size_t>(1 + j)] = str1ToZnak((*characters)[character]);
        }
        if (!link::WriteBlock(transducer, frame)) return;
        if (Note.NoteProgressShown == 1) Prenos->setValue(kWriteProgress[static_cast<size_t>(piece)]);
    }
}

void TForm1::cteni_uz_pozn() {
    if (!Form2) return;
    link::TransducerLink& transducer = *Form2;
    const link::SequenceOnOnePort onePort(transducer);
    std::string bytes;
    for (int piece = 0; piece < ee::kUserNoteReadFrames; ++piece) {
        const link::Frame frame = ee::UserNoteRead(piece);
        // The field keeps its text until the whole note has arrived.
        if (!link::ReadBlock(transducer, frame)) return;
        if (Note.NoteProgressShown == 1) Prenos->setValue(kReadProgress[static_cast<size_t>(piece)]);
        const auto first = transducer.RxData.begin() + link::ReplyPosition(0);
        bytes.append(first, first + frame.length);
    }
    Konf.EditUzPozn->setText(QString::fromStdString(NoteTextFromBytes(bytes)));
}

void TForm1::Uloz_PoznClick() {
    const ButtonDisabledWhileRunning running(Konf.Uloz_Pozn);
    BeginNoteTransfer(*this);
    zapis_uz_pozn();
}

void TForm1::Prec_PoznClick() {
    const ButtonDisabledWhileRunning running(Konf.Prec_Pozn);
    BeginNoteTransfer(*this);
    cteni_uz_pozn();
}

}  // namespace kr3::console
