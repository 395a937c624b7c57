#pragma once
// The page arithmetic of a print job: lines a page, pages, the lines of one page, and which
// instance of the page-layout object serves which paper orientation. Pure functions, shared by
// the core and the renderer on the paint device.
#include <cstddef>

namespace printout {

// Lines that fit a page whose drawing area is `areaHeight` high, at `lineHeight` per line
// (character height + external leading): one line is kept free; at least one line a page.
int LinesPerPage(int areaHeight, int lineHeight);

// Pages needed for `lineCount` lines at `linesPerPage` a page; an empty printout is one page.
int PageCount(size_t lineCount, int linesPerPage);

// The index range [first, end) of the lines printed on page `page` (from 1).
struct PageRange {
    size_t first = 0, end = 0;
};
PageRange LinesOfPage(int page, int linesPerPage, size_t lineCount);

}  // namespace printout

namespace pagelayout {

// Portrait pages use the odd instances of the page-layout object, landscape pages the even ones:
// the instance for that orientation next to `instance` (an even one one lower for portrait, an
// odd one one higher for landscape; an instance of the right kind stays).
long InstanceFor(long instance, bool portrait);
// The same for a drawing area of `width` x `height`: narrower than high is portrait.
long InstanceForArea(long instance, long width, long height);
bool IsPortraitInstance(long instance);

}  // namespace pagelayout
