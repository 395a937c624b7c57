/*
 * Implements the page arithmetic with integer division and the odd/even rule for page-layout
 * instances.
 */
#include "view/print_pages.h"

#include <algorithm>

namespace printout {

int LinesPerPage(int areaHeight, int lineHeight) {
    if (lineHeight <= 0) return 1;
    // Example: an area 1000 high at 50 a line fits 20 lines, one is kept free, so 19; an area
    // under two lines gives 1.
    return std::max(1, areaHeight / lineHeight - 1);
}

int PageCount(size_t lineCount, int linesPerPage) {
    const size_t per = static_cast<size_t>(std::max(1, linesPerPage));
    // This is a ceiling division: 45 lines at 19 a page give 3 pages, and 0 lines give 1.
    return static_cast<int>(std::max<size_t>(1, (lineCount + per - 1) / per));
}

PageRange LinesOfPage(int page, int linesPerPage, size_t lineCount) {
    const size_t per = static_cast<size_t>(std::max(1, linesPerPage));
    // A page below 1 reads as page 1, and a page past the end gives an empty range at lineCount;
    // for example, page 3 at 19 of 45 lines is [38, 45).
    const size_t first = std::min(lineCount, static_cast<size_t>(std::max(1, page) - 1) * per);
    return {first, std::min(lineCount, first + per)};
}

}  // namespace printout

namespace pagelayout {

long InstanceFor(long instance, bool portrait) {
    const bool even = instance % 2 == 0;
    // Example: 4 for portrait gives 3, and 3 for landscape gives 4.
    if (portrait) return even ? instance - 1 : instance;
    return even ? instance : instance + 1;
}

long InstanceForArea(long instance, long width, long height) { return InstanceFor(instance, width < height); }

bool IsPortraitInstance(long instance) { return instance % 2 != 0; }

}  // namespace pagelayout
