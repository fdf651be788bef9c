#pragma once
// The enlargement of a band of source rows: what a caller that holds only some rows of a
// picture at a time (a file streamed through) runs band after band. The bands of a picture, in
// any split, write together exactly the words that Expand2x or Expand3x writes for the whole.
//
// A band is source rows [first, last) of a picture `height` rows high, plus the row after it
// where last < height: the pairs of source rows r and r + 1 for r in the band, and where the
// band ends the picture, the last row's bottom strip. The first band also writes the
// three-fold top row.

#include <cstddef>

#include "engine/pixel_plane.h"

struct ExpansionBand {
  // Row 0 is source row `first`; it holds last - first rows, and one more where last < height.
  SourcePlane source;
  // Row 0 is the band's first destination row (BandDestinationRows); as wide as the enlarged
  // picture, as high as the band's destination rows.
  DestinationPlane destination;
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t height = 0;  // of the whole source picture
};

// The destination rows [first, last) that source rows [first, last) of a picture `height`
// rows high make, `factor` 2 or 3.
struct DestinationRows {
  std::size_t first = 0;
  std::size_t last = 0;
};
DestinationRows BandDestinationRows(unsigned factor, std::size_t first, std::size_t last,
                                    std::size_t height);

// Throw EInvalidArgument where the band does not fit these rules (sizes that disagree, a band
// outside the picture, a picture narrower or lower than two pixels).
void ExpandBand2x(const ExpansionBand& band);
void ExpandBand3x(const ExpansionBand& band);
