#pragma once
// The host's page-layout object: its six texts, the page number and the drawing rectangle (the
// instance of each paper orientation: view/print_pages.h). A print job or the page setup reads
// an instance once, works on the copy held here, and writes back only what changed, in one
// transaction: every write to the project costs several disk syncs, so a job of many pages must
// not write page by page.
#include <array>
#include <optional>
#include <string>

#include "host/project.h"
#include "view/print_pages.h"

namespace pagelayout {

// Attributes of the page-layout object.
enum Attribute : long {
    kAttrText1 = 50,  // the six texts: 50 to 55
    kAttrPage = 65,   // the page being printed
    kAttrLeft = 200,  // the drawing rectangle: 200 to 203 (left, top, right, bottom)
};
constexpr int kTextCount = 6;
using Texts = std::array<std::string, kTextCount>;

// A drawing rectangle as the object holds it: right and bottom lie just outside.
struct Rect {
    long left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

// One instance of the page-layout object of the current project, read once when opened.
// Setters change the copy here; Commit writes what differs from what the project held.
// Without a project, or a project without the object's first instance, the object lives only
// here: printing never depends on the project.
class LayoutObject {
public:
    static LayoutObject Open(long instance);
    LayoutObject() = default;

    // The project's object; 0 while it lives only here (a missing instance is made on Commit).
    host::ObjectHandle handle() const { return m_handle; }
    long instance() const { return m_instance; }

    void setText(int index, const std::string& text);
    std::string text(int index) const;
    void setTexts(const Texts& texts) { m_texts = texts; }
    const Texts& texts() const { return m_texts; }
    void setPage(long page) { m_page = page; }
    long page() const { return m_page; }
    void setRect(const Rect& rect) { m_rect = rect; }
    const Rect& rect() const { return m_rect; }

    // Writes the attributes that differ from what the project holds, in one transaction, and
    // makes a missing instance beside instance 1 first (same environment and name). Nothing to
    // write is no transaction at all. False (the project's lastError) when the write failed;
    // the project then holds what it held before.
    bool Commit();

private:
    host::ObjectHandle m_handle = 0;
    long m_instance = 1;
    Texts m_texts;
    long m_page = 0;
    Rect m_rect;
    // What the project held when opened or last committed (nothing where an attribute is absent).
    struct Stored {
        std::array<std::optional<std::string>, kTextCount> texts;
        std::optional<long> page;
        std::array<std::optional<long>, 4> rect;
    } m_stored;
};

}  // namespace pagelayout
