/*
 * Holds the page layout dialog's fields as text, plus the spin position and the last accepted
 * value of each number field. The constructor loads all of them from the record and its four line
 * lengths. spun and the two leave functions update the numbers. ok runs both number checks and
 * then the layout check, and writeBack stores the accepted values and the text lines in use.
 */
#include "printer/page_layout.h"

#include <algorithm>

#include "printer/cp1252.h"
#include "resources/strings.h"

namespace printer {

PageLayoutModel::PageLayoutModel(const CDbdr& record, const std::array<uint16_t, 4>& lineLengths, bool readOnly)
    : leftPos_(record.byLeftMargin),
      linesPos_(record.byLinesPerPage),
      leftValue_(record.byLeftMargin),
      linesValue_(record.byLinesPerPage),
      readOnly_(readOnly) {
    leftMargin = std::to_string(record.byLeftMargin);
    linesPerPage = std::to_string(record.byLinesPerPage);
    // Stored terminators 1 to 4 become combo positions 0 to 3; for example, 3 becomes 2. Any other
    // value gives -1, meaning no choice.
    lineEnd = record.byLineEnd >= 1 && record.byLineEnd <= 4 ? record.byLineEnd - 1 : -1;
    auto stored = [&](int i) {
        // A stored length above kTextChars is capped, so only the record's text bytes are read.
        const size_t n = std::min<size_t>(lineLengths[i], kTextChars);
        return Cp1252ToUtf8(std::string_view(record.achTextLine[i].data(), n));
    };
    // Lines beyond the record's header and footer counts stay empty even if their bytes hold text.
    if (record.byHeaderLines >= 1) lines[kHeader1] = stored(0);
    if (record.byHeaderLines >= 2) lines[kHeader2] = stored(1);
    if (record.byFooterLines >= 1) lines[kFooter1] = stored(2);
    if (record.byFooterLines >= 2) lines[kFooter2] = stored(3);
}

std::array<std::string, 4> PageLayoutModel::lineEndNames() {
    return {res::text(10471), res::text(10472), res::text(10473), res::text(10474)};
}

void PageLayoutModel::spun(rules::Field field, int value) {
    // The value is limited to 0..255; for example, 300 becomes 255. Fields other than the two
    // number fields are ignored.
    value = std::clamp(value, 0, kSpinMax);
    if (field == rules::Field::LeftMargin) {
        leftPos_ = leftValue_ = value;
        leftMargin = std::to_string(value);
    } else if (field == rules::Field::LinesPerPage) {
        linesPos_ = linesValue_ = value;
        linesPerPage = std::to_string(value);
    }
}

rules::Verdict PageLayoutModel::leaveLeftMargin() {
    // The spin position is the fallback for an emptied field. The field is rewritten with the
    // verdict's value even when the check refuses.
    rules::Verdict v = rules::checkLeftMargin(rules::readNumber(leftMargin), leftPos_);
    leftValue_ = v.value;
    leftMargin = std::to_string(v.value);
    return v;
}

rules::Verdict PageLayoutModel::leaveLinesPerPage() {
    rules::Verdict v = rules::checkLinesPerPage(rules::readNumber(linesPerPage), linesPos_);
    linesValue_ = v.value;
    linesPerPage = std::to_string(v.value);
    return v;
}

rules::Verdict PageLayoutModel::typing(size_t length) {
    return rules::checkHeaderFooterLength(length, kTextChars);
}

// The count follows the last non-empty line. With only header 2 filled it is 2, so an empty header
// 1 is also written.
int PageLayoutModel::headerLines() const { return !lines[kHeader2].empty() ? 2 : !lines[kHeader1].empty() ? 1 : 0; }

int PageLayoutModel::footerLines() const { return !lines[kFooter2].empty() ? 2 : !lines[kFooter1].empty() ? 1 : 0; }

rules::Verdict PageLayoutModel::ok() {
    // The fields are checked in order and the first refusal is returned; the layout check uses the
    // lines-per-page value just accepted.
    if (rules::Verdict v = leaveLeftMargin(); !v.accepted) return v;
    if (rules::Verdict v = leaveLinesPerPage(); !v.accepted) return v;
    return rules::checkPageLayout(linesValue_, !lines[kHeader1].empty(), !lines[kHeader2].empty(),
                                  !lines[kFooter1].empty(), !lines[kFooter2].empty())
        .verdict;
}

void PageLayoutModel::writeBack(CDbdr& record, std::array<uint16_t, 4>& lineLengths) const {
    record.byLeftMargin = static_cast<uint8_t>(leftValue_);
    record.byLinesPerPage = static_cast<uint8_t>(linesValue_);
    // With position -1 the record keeps its stored terminator.
    if (lineEnd >= 0 && lineEnd <= 3) record.byLineEnd = static_cast<uint8_t>(lineEnd + 1);
    record.byHeaderLines = static_cast<uint8_t>(headerLines());
    record.byFooterLines = static_cast<uint8_t>(footerLines());
    lineLengths.fill(0);
    const bool inUse[4] = {headerLines() >= 1, headerLines() >= 2, footerLines() >= 1, footerLines() >= 2};
    for (int i = 0; i < 4; ++i) {
        if (!inUse[i]) continue;
        std::string bytes = Utf8ToCp1252(lines[i]);
        // The limit counts CP1252 bytes. The rest of the line is filled with blanks, and the
        // length records only the bytes used.
        if (bytes.size() > static_cast<size_t>(kTextChars)) bytes.resize(kTextChars);
        auto& line = record.achTextLine[i];
        line.fill(' ');
        std::copy(bytes.begin(), bytes.end(), line.begin());
        lineLengths[i] = static_cast<uint16_t>(bytes.size());
    }
}

}  // namespace printer
