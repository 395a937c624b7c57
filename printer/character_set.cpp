/*
 * Holds the built-in table chosen by the language letter, a user table and 256 cell texts, each a
 * hex byte, for the grid. Edits change only the cells. The user table takes the cells back when
 * the selection leaves it, and writeBack stores the cells as bytes together with the set code.
 */
#include "printer/character_set.h"

#include <cctype>

#include "pages/sheet_model.h"
#include "resources/strings.h"

namespace printer {

CharacterSetModel::CharacterSetModel(const CDbdr& record, char languageLetter, bool readOnly)
    : readOnly_(readOnly) {
    BuildCharTable(languageLetter, builtIn_);
    // Only the user code takes the record's table. For any other code the built-in table is shown
    // and the record's table is not used.
    if (record.byCharSet == kUserCode) {
        userExists_ = userSelected_ = true;
        user_ = record.abyCharTable;
        show(user_);
    } else {
        show(builtIn_);
    }
}

std::vector<CharacterSetModel::Entry> CharacterSetModel::entries() const {
    std::vector<Entry> out{{0, res::text(10475)}};
    if (userExists_) out.push_back({kUserCode, res::text(10476)});
    return out;
}

std::string CharacterSetModel::characterText(int row) { return rules::asciiDisplay(row); }

std::string CharacterSetModel::codeText(int row) { return HexByte(static_cast<uint8_t>(row)); }

CellEdit CharacterSetModel::edit(int row, std::string_view entry, const Ask& ask) {
    CellEdit out;
    // A default CellEdit is a refusal: a row out of range or more than two characters is not
    // taken.
    if (row < 0 || row >= kRows || entry.size() > 2) return out;
    std::string text;
    for (char c : entry) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return out;
        // Digits are upper-cased, so "1b" becomes "1B".
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!userSelected_) {
        // The question is asked only while the built-in set is shown. A Yes makes the user set
        // from the cells as they stand; a No returns the old cell text as taken, so the grid puts
        // it back.
        if (!ask(Notice(userExists_ ? kAskOverwrite : kAskCreate, kCaption))) {
            out.taken = true;
            out.text = cells_[row];
            return out;
        }
        userExists_ = userSelected_ = true;
    }
    // An empty cell would leave the table without a code. It is refused only now, so that
    // a Yes above has made the user set all the same, and a No has ended the entry.
    if (text.empty()) return out;
    cells_[row] = text;
    out.taken = true;
    out.text = text;
    return out;
}

void CharacterSetModel::select(int index) {
    // Any index other than 1, or 1 without a user set, means the built-in set.
    const bool user = index == 1 && userExists_;
    if (user == userSelected_) return;
    // The user set is saved from the cells before another table replaces them.
    if (userSelected_) user_ = cellsAsTable();
    userSelected_ = user;
    show(user ? user_ : builtIn_);
}

void CharacterSetModel::writeBack(CDbdr& record) const {
    record.byCharSet = userSelected_ ? kUserCode : 0;
    record.abyCharTable = cellsAsTable();
}

void CharacterSetModel::show(const std::array<uint8_t, kRows>& table) {
    for (int i = 0; i < kRows; ++i) cells_[i] = HexByte(table[i]);
}

std::array<uint8_t, CharacterSetModel::kRows> CharacterSetModel::cellsAsTable() const {
    std::array<uint8_t, kRows> t{};
    // A cell that does not read as a hex byte becomes 0.
    for (int i = 0; i < kRows; ++i) t[i] = ReadHexByte(cells_[i]).value_or(0);
    return t;
}

}  // namespace printer
