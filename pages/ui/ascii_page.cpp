/*
 * Builds the ASCII protocol page from one layout shared by three module variants: a criterion
 * group with delay, end characters and telegram length, a character-frame column beside it, and,
 * where the variant names a send-mode field, a send pause and sender group below. The constructor
 * creates each control through the base page's bind helpers, which tie it to a record field. It
 * collects controls in a list whose order becomes the tab order. End-character pairs and
 * second-character checkboxes are kept in m_chars and m_counts, because refresh fills them after
 * the base refresh: the ASCII text of each end character, and the visibility, enabled state and
 * check of each count box. Clicking a count box sends "1" or "2" to the model and, once that is
 * accepted, moves focus to the second character.
 */
#include "pages/ui/ascii_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "pages/ui/page_layout.h"
#include "widgets/iso_editbox.h"
#include "widgets/spin_button.h"

using rules::Field;
using Refusal = rules::SheetModel::Refusal;

namespace {

// Label literals in this file contain umlauts, so they are read as UTF-8.
QString utf8(const char* text) { return QString::fromUtf8(text); }
QString qs(const std::string& text) { return QString::fromStdString(text); }


// Controls side by side in one grid cell, left-aligned.
QHBoxLayout* side(std::initializer_list<QWidget*> widgets, int spacing) {
    auto* box = new QHBoxLayout;
    box->setSpacing(spacing);
    for (QWidget* w : widgets) box->addWidget(w);
    box->addStretch(1);
    return box;
}

}  // namespace

CAsciiPage::CAsciiPage(rules::SheetModel& model, int index, const Variant& variant, QWidget* parent)
    : CModelPage(model, index, parent) {
    std::vector<QWidget*> tabOrder;
    // Controls that come and go with the criterion keep their place, where the sheet has them.
    auto keep = [&](const char* name, std::initializer_list<QWidget*> widgets) {
        // Without the field on this sheet nothing is kept, so controls of absent fields give up
        // their space.
        if (!model.field(name)) return;
        for (QWidget* w : widgets) pagelayout::keepPlace(w);
    };
    auto unit = [&](const char* text, const char* name) {
        auto* u = new QLabel(utf8(text), this);
        // The unit label is named "<field>Unit" and follows the field it describes.
        u->setObjectName(QString(name) + "Unit");
        follow(u, name, false);
        return u;
    };
    auto numberField = [&](const char* name, Field field, int digits) {
        CIsoEditbox* edit = bindEdit(name, field);
        pagelayout::fitDigits(edit, digits);
        tabOrder.push_back(edit);
        return edit;
    };
    auto listRow = [&](QGridLayout* grid, int row, const char* label, const char* name, const char* unitText) {
        QComboBox* list = bindList(name);
        auto* l = pagelayout::label(utf8(label), list, name);
        follow(l, name, false);
        grid->addWidget(l, row, 0);
        grid->addWidget(list, row, 1, Qt::AlignLeft);
        if (unitText) grid->addWidget(unit(unitText, name), row, 2);
        tabOrder.push_back(list);
    };
    auto spinRow = [&](QGridLayout* grid, int row, const char* label, const char* name, Field field, int digits,
                       const char* unitText) {
        CIsoEditbox* edit = numberField(name, field, digits);
        CSpinButton* spin = bindSpin(edit, name);
        auto* l = pagelayout::label(utf8(label), edit, name);
        follow(l, name, false);
        grid->addWidget(l, row, 0);
        grid->addLayout(side({edit, spin}, 0), row, 1);
        QLabel* u = unitText ? unit(unitText, name) : nullptr;
        if (u) grid->addWidget(u, row, 2);
        keep(name, {l, edit, spin});
        if (u) keep(name, {u});
    };
    auto radio = [&](QWidget* owner, const char* label, const char* name, int code, const QString& objectName) {
        // The radio is bound to the named field with its own code.
        auto* r = bindRadio(new QRadioButton(utf8(label), owner), name, code);
        r->setObjectName(objectName);
        tabOrder.push_back(r);
        return r;
    };

    // End of a receive telegram.
    auto* criterion = pagelayout::group(utf8("Endeerkennung eines Empfangstelegramms"), "criterionGroup", this);
    auto* criterionBox = new QVBoxLayout(criterion);
    const char* criteria[] = {"&Nach Ablauf der Zeichenverzugszeit", variant.endCharsRadio, variant.fixedLengthRadio};
    // Radio i carries code i + 1, so "after the delay time" stores 1 and the fixed-length radio
    // stores 3.
    for (int i = 0; i < 3; ++i)
        criterionBox->addWidget(
            radio(criterion, criteria[i], variant.criterionField, i + 1, QStringLiteral("endCriterion%1").arg(i + 1)));

    auto* receive = new QGridLayout;
    // Column 3 takes all extra width, so columns 0 to 2 stay compact.
    receive->setColumnStretch(3, 1);
    criterionBox->addLayout(receive);
    CIsoEditbox* delay = numberField("wCharDelay", Field::CharDelay, 5);
    // Kept as a member because refresh may rename it.
    m_delayLabel = pagelayout::label(utf8("&Zeichenverzugszeit:"), delay, "wCharDelay");
    follow(m_delayLabel, "wCharDelay", false);
    receive->addWidget(m_delayLabel, 0, 0);
    receive->addWidget(delay, 0, 1, Qt::AlignLeft);
    receive->addWidget(unit("ms", "wCharDelay"), 0, 2);

    // Receive grid rows: 0 delay, 1 first end character, 2 the link list, 3 second end character,
    // 4 telegram length.
    QWidget* end1 = charFields(receive, 1, "byRecvEnd1", Field::RecvEnd1);
    auto* end1Label = pagelayout::label(utf8(variant.recvEnd1Label), end1, "byRecvEnd1");
    follow(end1Label, "byRecvEnd1", false);
    keep("byRecvEnd1", {end1Label});
    receive->addWidget(end1Label, 1, 0);
    tabOrder.push_back(end1);
    if (variant.endLink) {
        QComboBox* link = bindList("byEndLink830");
        keep("byEndLink830", {link});
        receive->addWidget(link, 2, 1, 1, 2, Qt::AlignLeft);
        tabOrder.push_back(link);
    }
    // The second character's checkbox acts as its label in column 0, with the hex and ASCII fields
    // in the same row.
    QCheckBox* second = secondCharBox(utf8(variant.recvEnd2Label), "byRecvEndCount");
    keep("byRecvEndCount", {second});
    receive->addWidget(second, 3, 0);
    tabOrder.push_back(second);
    tabOrder.push_back(charFields(receive, 3, "byRecvEnd2", Field::RecvEnd2));
    spinRow(receive, 4, "&Telegrammlänge:", "wTelegramLen", Field::TelegramLen, 4, "Bytes");

    // The character frame beside it.
    auto* frame = new QGridLayout;
    frame->setColumnStretch(3, 1);
    listRow(frame, 0, "&Baudrate:", "byBaud", "Bits/s");
    spinRow(frame, 1, "&Datenbits:", "byDataBits", Field::DataBits, 1, nullptr);
    spinRow(frame, 2, variant.stopBitsLabel, "byStopBits", Field::StopBits, 1, nullptr);
    listRow(frame, 3, variant.parityLabel, "byParity", nullptr);
    auto* right = new QVBoxLayout;
    right->addLayout(frame);
    if (variant.breakMonitoring) {
        // The record stores "BREAK off"; the checkbox says "monitoring on".
        auto* box = bindCheck(new QCheckBox(utf8("BREAK Überwachung akti&vieren"), this), "byBreakOff", true);
        right->addWidget(box);
        tabOrder.push_back(box);
    }
    right->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(criterion, 0, Qt::AlignTop);
    // Two average character widths separate the criterion group from the frame column.
    top->addSpacing(fontMetrics().averageCharWidth() * 2);
    top->addLayout(right);
    top->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);

    // How the sender ends its telegrams.
    if (variant.sendModeField) {
        auto* pause = bindCheck(
            new QCheckBox(utf8("Sendepause z&wischen den Telegrammen in Höhe der Zeichenverzugszeit"), this),
            "sendPause");
        keep("sendPause", {pause});
        page->addWidget(pause);
        tabOrder.push_back(pause);

        auto* sender = pagelayout::group(utf8("Senden mit Endezeichen"), "senderGroup", this);
        follow(sender, variant.sendModeField, false);
        auto* senderBox = new QVBoxLayout(sender);
        const char* modes[] = {
            "&Senden bis einschließlich Endezeichen",
            "Senden bis zur am &FB parametrierten Länge",
            "Senden bis zur am FB parametrierten &Länge und automatisches Anhängen der/des Endezeichens",
        };
        for (int i = 0; i < 3; ++i)
            senderBox->addWidget(radio(sender, modes[i], variant.sendModeField, variant.sendModes[i],
                                       QStringLiteral("sendMode%1").arg(i + 1)));
        auto* ends = new QGridLayout;
        ends->setColumnStretch(3, 1);
        senderBox->addLayout(ends);
        QWidget* send1 = charFields(ends, 0, "bySendEnd1", Field::SendEnd1);
        auto* send1Label = pagelayout::label(utf8("1. Endezei&chen Sender:"), send1, "bySendEnd1");
        follow(send1Label, "bySendEnd1", false);
        keep("bySendEnd1", {send1Label});
        ends->addWidget(send1Label, 0, 0);
        tabOrder.push_back(send1);
        QCheckBox* sendSecond = secondCharBox(utf8("2. Endezeic&hen Sender:"), "bySendEndCount");
        keep("bySendEndCount", {sendSecond});
        ends->addWidget(sendSecond, 1, 0);
        tabOrder.push_back(sendSecond);
        tabOrder.push_back(charFields(ends, 1, "bySendEnd2", Field::SendEnd2));
        page->addWidget(sender);
    }
    page->addStretch(1);

    // Chains each control to the next in collection order.
    for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Returns the hex edit so the caller can use it as label buddy and tab stop; the ASCII field is
// not in the tab order.
CIsoEditbox* CAsciiPage::charFields(QGridLayout* grid, int row, const char* name, Field field) {
    CIsoEditbox* hex = bindEdit(name, field);
    pagelayout::fitDigits(hex, 2);
    QLineEdit* ascii = pagelayout::asciiField(this, name);
    follow(ascii, name);
    // As in keep, space is reserved only for fields this sheet has.
    if (model().field(name)) {
        pagelayout::keepPlace(hex);
        pagelayout::keepPlace(ascii);
    }
    // The pair spans columns 1 and 2, with one average character width between hex and ASCII
    // field.
    grid->addLayout(side({hex, ascii}, hex->fontMetrics().averageCharWidth()), row, 1, 1, 2);
    // Recorded so refresh can fill the ASCII text from the model.
    m_chars.push_back({hex, ascii, name});
    return hex;
}

QCheckBox* CAsciiPage::secondCharBox(const QString& text, const char* countName) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(countName);
    // The lambda captures its own std::string copy of the field name.
    connect(box, &QCheckBox::clicked, this, [this, name = std::string(countName)](bool on) {
        // Checked sends "2" and unchecked "1", and the result goes to changed either way.
        const auto r = model().set(name, on ? "2" : "1");
        changed(r);
        // Focus moves only when the box was checked and the model raised no refusal.
        if (!on || r.why != Refusal::None) return;
        // The second character is typed next.
        const std::string charName = name == "byRecvEndCount" ? "byRecvEnd2" : "bySendEnd2";
        for (const auto& c : m_chars)
            if (c.name == charName) {
                c.hex->setFocus();
                c.hex->selectAll();
            }
    });
    m_counts.push_back({box, countName});
    return box;
}

void CAsciiPage::refresh() {
    CModelPage::refresh();
    for (const auto& c : m_chars)
        if (auto f = model().field(c.name)) c.ascii->setText(qs(f->ascii));
    for (const auto& c : m_counts) {
        // The blocker keeps these programmatic updates from emitting the box's signals.
        QSignalBlocker block(c.box);
        const auto f = model().field(c.name);
        // A field missing from the model hides, disables and unchecks the box; the box is checked
        // only when the field text is "2".
        c.box->setVisible(f && f->visible);
        c.box->setEnabled(f && f->enabled);
        c.box->setChecked(f && f->text == "2");
    }
    // CP 830 names the delay time after what it watches under the chosen criterion.
    if (auto f = model().field("wCharDelay"); f && f->label) m_delayLabel->setText(qs(*f->label));
}

// Overrides labels and accelerators and turns on the BREAK checkbox; no sendModeField is given, so
// this page has no sender group.
CPASC_P1::CPASC_P1(rules::SheetModel& model, int index, QWidget* parent)
    : CAsciiPage(model, index,
                 {.endCharsRadio = "N&ach Empfang der/des Endezeichen(s)",
                  .fixedLengthRadio = "Na&ch Empfang einer festen Zeichenanzahl",
                  .recvEnd1Label = "&1. Endezeichen:",
                  .recvEnd2Label = "&2. Endezeichen:",
                  .stopBitsLabel = "&Stopbits:",
                  .parityLabel = "&Parität:",
                  .breakMonitoring = true},
                 parent) {}

// Binds the criterion radios to endCriterion and the sender radios to byEndCrit830, whose first
// two radios store 0x21 and 0x20 in that order, and adds the link list.
C830_ASCII_P1::C830_ASCII_P1(rules::SheetModel& model, int index, QWidget* parent)
    : CAsciiPage(model, index,
                 {.criterionField = "endCriterion",
                  .endLink = true,
                  .sendModeField = "byEndCrit830",
                  .sendModes = {0x21, 0x20, 0x22}},
                 parent) {}

// Uses the default labels and the send-mode codes 0x21 to 0x23, bound to bySendMode.
CKASC_P1::CKASC_P1(rules::SheetModel& model, int index, QWidget* parent)
    : CAsciiPage(model, index, {.sendModeField = "bySendMode"}, parent) {}
